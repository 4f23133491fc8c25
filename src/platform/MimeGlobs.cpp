#include "platform/MimeGlobs.h"

#include <fnmatch.h>

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace kf {

namespace {

std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The pattern in lower case with every bracket class (closed or not) and every backslash made
// a plain wildcard, so that it matches at least every name the database's own reading of the
// pattern matches, whatever that reading does with classes, ranges and escapes.
std::string Widened(std::string_view pattern)
{
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\') {
            out += '*';
        } else if (c == '[') {
            size_t end = i + 1;
            if (end < pattern.size() && (pattern[end] == '!' || pattern[end] == '^'))
                ++end;
            if (end < pattern.size() && pattern[end] == ']')
                ++end;
            end = pattern.find(']', end);
            if (end == std::string_view::npos) {
                out += '*'; // unclosed: whatever the rest may mean
                break;
            }
            out += '?';
            i = end;
        } else {
            out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    return out;
}

} // namespace

const TMimeGlobs &TMimeGlobs::System()
{
    static const TMimeGlobs table = [] {
        // The folders the database reads, highest priority first. When none of them holds the
        // freedesktop.org package, Qt falls back to a copy of its own that no globs2 describes.
        const QStringList dirs = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("mime"),
                                                           QStandardPaths::LocateDirectory);
        bool usable = !dirs.isEmpty();
        bool fdo = false;
        std::vector<std::string> texts;
        for (const QString &dir : dirs) {
            fdo = fdo || QFileInfo::exists(dir + QStringLiteral("/packages/freedesktop.org.xml"));
            QFile file(dir + QStringLiteral("/globs2"));
            if (!file.open(QIODevice::ReadOnly)) {
                usable = false; // a folder whose patterns only the database knows
                break;
            }
            texts.push_back(file.readAll().toStdString());
        }
        return TMimeGlobs(texts, usable && fdo);
    }();
    return table;
}

TMimeGlobs::TMimeGlobs(const std::vector<std::string> &globs2Texts, bool usable) : mUsable(usable)
{
    if (!mUsable)
        return;
    for (const std::string &text : globs2Texts) {
        Parse(text);
        if (!mUsable)
            break;
    }
    for (const auto &[key, patterns] : mSuffixes)
        if (key.empty() || key.front() != '.')
            mOtherSuffixLengths.insert(key.size());
    // A case-sensitive pattern is written twice, with the flag and once more without it for
    // readers that know no flags: the copy is the same pattern.
    for (Index *index : {&mLiterals, &mSuffixes}) {
        for (auto &[key, patterns] : *index) {
            for (Pattern &p : patterns) {
                if (p.caseSensitive)
                    continue;
                for (const Pattern &q : patterns)
                    if (q.caseSensitive && q.type == p.type && q.text == p.text)
                        p.caseSensitive = true;
            }
        }
    }
    if (!mUsable) {
        mLiterals.clear();
        mSuffixes.clear();
        mComplex.clear();
    }
}

uint32_t TMimeGlobs::TypeIndex(std::string_view mime)
{
    const auto [it, added] = mTypeIndex.emplace(std::string(mime), static_cast<uint32_t>(mTypes.size()));
    if (added) {
        mTypes.emplace_back(mime);
        mUncertain.push_back(false);
    }
    return it->second;
}

void TMimeGlobs::Parse(const std::string &text)
{
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        // weight:type:pattern[:flags]
        const size_t a = line.find(':');
        const size_t b = a == std::string_view::npos ? a : line.find(':', a + 1);
        if (b == std::string_view::npos) {
            mUsable = false; // a line this table cannot read: it vouches for nothing
            return;
        }
        const std::string_view mime = line.substr(a + 1, b - a - 1);
        std::string_view pattern = line.substr(b + 1);
        std::string_view flags;
        if (const size_t c = pattern.find(':'); c != std::string_view::npos) {
            flags = pattern.substr(c + 1);
            pattern = pattern.substr(0, c);
        }
        if (mime.empty() || pattern.empty()) {
            mUsable = false;
            return;
        }
        bool caseSensitive = false;
        while (!flags.empty()) {
            const size_t comma = flags.find(',');
            const std::string_view flag = flags.substr(0, comma);
            if (flag == "cs")
                caseSensitive = true;
            flags = comma == std::string_view::npos ? std::string_view() : flags.substr(comma + 1);
        }
        const uint32_t type = TypeIndex(mime);
        if (pattern == "__NOGLOBS__") {
            mUncertain[type] = true;
            continue;
        }
        const size_t wild = pattern.find_first_of("*?[");
        if (wild == std::string_view::npos) {
            mLiterals[Lower(pattern)].push_back({type, caseSensitive, std::string(pattern)});
        } else if (wild == 0 && pattern.find_first_of("*?[\\", 1) == std::string_view::npos) {
            mSuffixes[Lower(pattern.substr(1))].push_back({type, caseSensitive, std::string(pattern.substr(1))});
        } else {
            Complex complex{type, Widened(pattern), {}, {}};
            const std::string &w = complex.widened;
            const size_t first = w.find_first_of("*?");
            const size_t last = w.find_last_of("*?");
            complex.head = w.substr(0, first == std::string::npos ? w.size() : first);
            complex.tail = last == std::string::npos ? std::string() : w.substr(last + 1);
            mComplex.push_back(std::move(complex));
        }
    }
}

TMimeGlobs::TVerdict TMimeGlobs::Match(std::string_view ext, std::string &mime) const
{
    if (!mUsable || ext.empty())
        return TVerdict::Ask;
    // Letters beyond ASCII change case by rules this table does not follow.
    for (const char c : ext)
        if (static_cast<unsigned char>(c) >= 0x80 || c == 0)
            return TVerdict::Ask;
    // "x" and the extension, as written and in lower case, on the stack: a scan asks this for
    // every file whose extension the database does not know.
    char nameBuffer[260], lowerBuffer[260];
    if (ext.size() + 2 > sizeof nameBuffer)
        return TVerdict::Ask;
    nameBuffer[0] = lowerBuffer[0] = 'x';
    for (size_t i = 0; i < ext.size(); ++i) {
        const char c = ext[i];
        nameBuffer[i + 1] = c;
        lowerBuffer[i + 1] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    nameBuffer[ext.size() + 1] = lowerBuffer[ext.size() + 1] = 0;
    const std::string_view name(nameBuffer, ext.size() + 1);
    const std::string_view lower(lowerBuffer, ext.size() + 1);

    bool seen = false, several = false, sure = false, uncertain = false;
    uint32_t only = 0;
    auto consider = [&](uint32_t type, bool matches) {
        if (!seen) {
            seen = true;
            only = type;
        } else if (type != only) {
            several = true;
        }
        sure = sure || matches;
        uncertain = uncertain || mUncertain[type];
    };
    if (const auto it = mLiterals.find(lower); it != mLiterals.end())
        for (const Pattern &p : it->second)
            consider(p.type, !p.caseSensitive || p.text == name);
    auto suffix = [&](size_t at) {
        const auto it = mSuffixes.find(lower.substr(at));
        if (it == mSuffixes.end())
            return;
        for (const Pattern &p : it->second)
            consider(p.type, !p.caseSensitive || name.substr(at) == p.text);
    };
    // Nearly every suffix pattern starts with a dot: only the suffixes from a dot can match
    // those; the few others are tried by their lengths.
    for (size_t i = 0; i < lower.size(); ++i)
        if (lower[i] == '.')
            suffix(i);
    for (const size_t length : mOtherSuffixLengths)
        if (length <= lower.size() && (length == 0 || lower[lower.size() - length] != '.'))
            suffix(lower.size() - length);
    for (const Complex &c : mComplex) {
        if (lower.size() < c.head.size() + c.tail.size() || lower.compare(0, c.head.size(), c.head) != 0 ||
            lower.compare(lower.size() - c.tail.size(), c.tail.size(), c.tail) != 0)
            continue;
        if (fnmatch(c.widened.c_str(), lowerBuffer, FNM_NOESCAPE) == 0)
            return TVerdict::Ask; // what the pattern really matches is the database's to say
    }
    if (!seen)
        return TVerdict::None;
    // Several types compete by weight and length, and a case-sensitive pattern of the other
    // case does not match at all: the database decides those.
    if (several || uncertain || !sure)
        return TVerdict::Ask;
    mime = mTypes[only];
    return TVerdict::Type;
}

} // namespace kf
