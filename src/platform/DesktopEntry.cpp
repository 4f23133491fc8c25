/*
 * Reads desktop entry files and turns their Exec lines into argument lists. ReadDesktopEntry scans
 * only the [Desktop Entry] group, picks the Name that best fits the locale variables and rejects
 * hidden, non-application or uninstalled entries. SplitCommandLine splits with double quotes and
 * backslashes, and ExpandExec replaces field codes with the path, its URI or entry fields, adding
 * the path when no file code was present.
 */
#include "platform/DesktopEntry.h"

#include <cstdlib>
#include <fstream>

#include "platform/Launcher.h"
#include "platform/PercentEncoding.h"

namespace kf {

namespace {

// Leading spaces and tabs are cut, and at the end a carriage return too; an all-blank string gives
// empty.
std::string Trim(const std::string &s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return {};
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// The escapes of a desktop entry's string values.
std::string Unescape(const std::string &v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        // A backslash at the very end is kept as is.
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        switch (v[++i]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        // An unknown escape keeps its backslash: \q stays \q.
        default:
            out += '\\';
            out += v[i];
        }
    }
    return out;
}

// Splits at ';' and drops empty items: "text/plain;;image/png;" gives two types.
std::vector<std::string> SplitList(const std::string &v) {
    std::vector<std::string> out;
    std::string item;
    for (const char c : v) {
        if (c == ';') {
            if (!item.empty())
                out.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    if (!item.empty())
        out.push_back(item);
    return out;
}

// The user's language as the locale variables give it, in the order a localised key is
// looked for: lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang.
std::vector<std::string> LocaleKeys() {
    std::string locale;
    // The first set, non-empty variable wins, in this order.
    for (const char *var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *v = std::getenv(var);
        if (v && *v) {
            locale = v;
            break;
        }
    }
    if (locale.empty() || locale == "C" || locale == "POSIX")
        return {};
    std::string modifier;
    // E.g. de_DE.UTF-8@euro gives de_DE@euro, de_DE, de@euro, de; a plain "de" gives only de.
    const size_t at = locale.find('@');
    if (at != std::string::npos) {
        modifier = locale.substr(at);
        locale.erase(at);
    }
    const size_t dot = locale.find('.');
    if (dot != std::string::npos)
        locale.erase(dot);
    const size_t under = locale.find('_');
    const std::string lang = locale.substr(0, under);
    std::vector<std::string> keys;
    if (under != std::string::npos && !modifier.empty())
        keys.push_back(locale + modifier);
    if (under != std::string::npos)
        keys.push_back(locale);
    if (!modifier.empty())
        keys.push_back(lang + modifier);
    keys.push_back(lang);
    return keys;
}

} // namespace

// Returns false for a file it cannot open without touching entry; once the file is open, entry is
// reset and filled, so a rejected entry comes back partly filled.
bool ReadDesktopEntry(const std::string &file, const std::string &id, TDesktopEntry &entry, bool *hidden) {
    if (hidden)
        *hidden = false;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    entry = {};
    entry.sId = id;
    entry.sFile = file;
    const std::vector<std::string> locales = LocaleKeys();
    size_t nameRank = locales.size() + 1; // lower is better; locales.size() is the plain Name
    std::string type, tryExec, line;
    bool inEntry = false, isHidden = false;
    while (std::getline(in, line)) {
        // Lines of a file with CRLF endings lose the carriage return.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // Any other group header ends the entry's keys until [Desktop Entry] comes again.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry)
            continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        std::string locale;
        const size_t bracket = key.find('[');
        // Name[de_DE]=x splits into the key Name and the locale de_DE.
        if (bracket != std::string::npos && key.back() == ']') {
            locale = key.substr(bracket + 1, key.size() - bracket - 2);
            key.erase(bracket);
        }
        if (key == "Name") {
            // With locales de_DE, de (size 2), a plain Name ranks 2, Name[de] 1 and Name[de_DE] 0,
            // while other locales keep the current rank and never win; of equal ranks the first
            // Name stays.
            size_t rank = locales.size();
            if (!locale.empty()) {
                rank = nameRank;
                for (size_t i = 0; i < locales.size(); ++i)
                    if (locales[i] == locale)
                        rank = i;
            }
            if (rank < nameRank) {
                nameRank = rank;
                entry.sName = Unescape(value);
            }
            continue;
        }
        // Localised forms of any other key are ignored.
        if (!locale.empty())
            continue;
        if (key == "Type")
            type = value;
        else if (key == "Exec")
            entry.sExec = Unescape(value);
        else if (key == "TryExec")
            tryExec = Unescape(value);
        else if (key == "Icon")
            entry.sIcon = Unescape(value);
        else if (key == "Path")
            entry.sWorkDir = Unescape(value);
        else if (key == "Terminal")
            entry.bTerminal = value == "true";
        else if (key == "NoDisplay")
            entry.bNoDisplay = value == "true";
        else if (key == "Hidden")
            isHidden = value == "true";
        else if (key == "MimeType")
            entry.MimeTypes = SplitList(value);
    }
    // Hidden=true rejects the entry whatever else it has, and tells the caller through *hidden.
    if (isHidden) {
        if (hidden)
            *hidden = true;
        return false;
    }
    if (type != "Application" || entry.sExec.empty())
        return false;
    // A TryExec program that FindProgram cannot find rejects the entry.
    if (!tryExec.empty() && FindProgram(tryExec).empty())
        return false;
    // Without any usable Name, the id names the entry.
    if (entry.sName.empty())
        entry.sName = id;
    return true;
}

// Outside quotes, spaces, tabs and newlines split words and a backslash is kept literally; inside
// double quotes, a backslash takes the next character as is. E.g. a "b c" "" gives a, b c and an
// empty word, since a quote alone starts a word.
bool SplitCommandLine(const std::string &line, std::vector<std::string> &args, std::string &error) {
    args.clear();
    std::string current;
    bool inArg = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '\\' && i + 1 < line.size()) {
                current += line[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                current += c;
            }
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inArg)
                args.push_back(current);
            current.clear();
            inArg = false;
            continue;
        }
        inArg = true;
        if (c == '"')
            quoted = true;
        else
            current += c;
    }
    // An unclosed quote fails, and args keeps the words before it.
    if (quoted) {
        error = "a quote is not closed in the command line " + line;
        return false;
    }
    if (inArg)
        args.push_back(current);
    return true;
}

bool ExpandExec(const TDesktopEntry &entry, const std::string &path, std::vector<std::string> &argv,
                std::string &error) {
    std::vector<std::string> words;
    if (!SplitCommandLine(entry.sExec, words, error)) {
        error = "the application entry \"" + entry.sFile + "\" cannot be used: " + error;
        return false;
    }
    argv.clear();
    bool gotFile = false;
    for (const std::string &word : words) {
        // A %F, %f, %U or %u that is the whole word becomes exactly one argument, even when the
        // path holds spaces.
        if (word == "%F" || word == "%f") {
            argv.push_back(path);
            gotFile = true;
            continue;
        }
        if (word == "%U" || word == "%u") {
            argv.push_back(FileUri(path));
            gotFile = true;
            continue;
        }
        // A lone %i becomes two words, --icon and the icon, or none when there is no icon.
        if (word == "%i") {
            if (!entry.sIcon.empty()) {
                argv.emplace_back("--icon");
                argv.push_back(entry.sIcon);
            }
            continue;
        }
        std::string out;
        // Tracks whether a word held only deprecated codes: "%d" disappears, "--dir=%d" stays as
        // "--dir=", and an empty quoted word stays as an empty argument.
        bool onlyDropped = !word.empty();
        for (size_t i = 0; i < word.size(); ++i) {
            // A '%' at the end of a word is kept literally.
            if (word[i] != '%' || i + 1 == word.size()) {
                out += word[i];
                onlyDropped = false;
                continue;
            }
            const char code = word[++i];
            switch (code) {
            case '%':
                out += '%';
                onlyDropped = false;
                break;
            case 'f':
            case 'F':
                out += path;
                gotFile = true;
                onlyDropped = false;
                break;
            case 'u':
            case 'U':
                out += FileUri(path);
                gotFile = true;
                onlyDropped = false;
                break;
            case 'c':
                out += entry.sName;
                onlyDropped = false;
                break;
            case 'k':
                out += entry.sFile;
                onlyDropped = false;
                break;
            case 'i':
                out += entry.sIcon;
                onlyDropped = false;
                break;
            case 'd':
            case 'D':
            case 'n':
            case 'N':
            case 'v':
            case 'm':
                break; // deprecated: they stand for nothing
            // Any other code fails the whole expansion.
            default:
                error = "the application entry \"" + entry.sFile + "\" has an unknown code %" +
                        std::string(1, code) + " in its command line";
                return false;
            }
        }
        if (!onlyDropped)
            argv.push_back(out);
    }
    if (argv.empty()) {
        error = "the application entry \"" + entry.sFile + "\" has an empty command line";
        return false;
    }
    // With no file code anywhere, the path goes last, e.g. Exec=viewer --new gives viewer, --new,
    // path.
    if (!gotFile)
        argv.push_back(path);
    return true;
}

} // namespace kf
