/*
 * Holds the name=value pairs of one section in file order and moves them to and from disk. Load
 * reads a size-capped file, and Parse keeps the first value of each name, skipping comments,
 * section headers and lines without "=". Save writes the pairs under a single section header
 * through Format and replaces the file atomically. Values that would not survive that round trip
 * are quoted and escaped by EncodeValue and restored by DecodeValue. Has, Value and SetValue
 * search the pairs one by one.
 */
#include "common/TIniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "platform/AtomicWrite.h"
#include "platform/SmallFile.h"

namespace kf {

namespace {
bool IsControl(QChar c)
{
    // Tab, CR and LF fall in this range too, so any value holding them is quoted.
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}
bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Only spaces and tabs are trimmed, unlike QString::trimmed, so other whitespace at the ends of a
// value is kept.
QString TrimBlanks(const QString &text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && IsBlank(text[from]))
        ++from;
    while (to > from && IsBlank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}
} // namespace

QString TIniFile::EncodeValue(const QString &value)
{
    // A value is written bare unless it starts with a quote, begins or ends with a blank, or holds
    // a control character. "a b" stays bare; " a" is written as "\" a\"" so that its blank
    // survives the trimming in DecodeValue.
    bool plain = !(value.startsWith(QLatin1Char('"')) ||
                   (!value.isEmpty() && (IsBlank(value.front()) || IsBlank(value.back()))));
    for (qsizetype i = 0; plain && i < value.size(); ++i)
        plain = !IsControl(value[i]);
    if (plain)
        return value;
    QString out = QStringLiteral("\"");
    for (QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            // Each remaining control character is below 0x20 or is 0x7f, so two hex digits always
            // suffice: 0x01 is written as \x01.
            if (IsControl(c))
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

QString TIniFile::DecodeValue(const QString &written)
{
    const QString text = TrimBlanks(written);
    // A value not wrapped in quotes comes back only trimmed. A lone quote character (size 1) is
    // also kept as it is.
    if (text.size() < 2 || !text.startsWith(QLatin1Char('"')) || !text.endsWith(QLatin1Char('"')))
        return text;
    QString out;
    const qsizetype end = text.size() - 1;
    for (qsizetype i = 1; i < end; ++i) {
        const QChar c = text[i];
        // A backslash just before the closing quote has nothing to escape and stays literal.
        if (c != QLatin1Char('\\') || i + 1 >= end) {
            out += c;
            continue;
        }
        const QChar e = text[i + 1];
        switch (e.unicode()) {
        case '\\':
            out += QLatin1Char('\\');
            ++i;
            break;
        case '"':
            out += QLatin1Char('"');
            ++i;
            break;
        case 't':
            out += QLatin1Char('\t');
            ++i;
            break;
        case 'n':
            out += QLatin1Char('\n');
            ++i;
            break;
        case 'r':
            out += QLatin1Char('\r');
            ++i;
            break;
        case 'x':
            // \x needs two hex digits before the closing quote; otherwise it falls through and the
            // backslash is kept as written.
            if (i + 3 < end && HexDigit(text[i + 2]) >= 0 && HexDigit(text[i + 3]) >= 0) {
                out += QChar(char16_t(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3])));
                i += 3;
                break;
            }
            [[fallthrough]];
        default:
            // Not an escape of ours (a hand-edited value): keep the backslash as it stands.
            out += c;
        }
    }
    return out;
}

void TIniFile::Parse(const QByteArray &bytes)
{
    mValues.clear();
    QSet<QString> seen;
    QString text = QString::fromUtf8(bytes);
    // fromUtf8 keeps a leading BOM as U+FEFF; without this removal the first name would carry it
    // and never match.
    if (text.startsWith(QChar(0xfeff))) // an editor's byte order mark
        text.remove(0, 1);
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = TrimBlanks(line.toString());
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) ||
            trimmed.startsWith(QLatin1Char('#')) || trimmed.startsWith(QLatin1Char('[')))
            continue;
        // The name is cut at the first "=", so a value may itself contain "=".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = TrimBlanks(line.left(eq).toString());
        // Later duplicates are ignored, so the first value of a name wins, matching what Value and
        // SetValue find.
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        mValues.emplace_back(name, DecodeValue(line.mid(eq + 1).toString()));
    }
}

QByteArray TIniFile::Format(const QString &section) const
{
    // Section headers read by Parse are dropped, so every pair comes out under this one section.
    QString text = QLatin1Char('[') + section + QLatin1String("]\n");
    for (const auto &[name, value] : mValues)
        text += name + QLatin1Char('=') + EncodeValue(value) + QLatin1Char('\n');
    return text.toUtf8();
}

TIniFile::TLoad TIniFile::Load(const QString &path, QString &error)
{
    mValues.clear();
    const QFileInfo info(path);
    // As in TFilterFile, a dangling symlink is not Missing; it goes on to the read and is reported
    // from there.
    if (!info.exists() && !info.isSymLink()) {
        error = QStringLiteral("\"%1\" does not exist").arg(path);
        return TLoad::Missing;
    }
    std::string bytes, cause;
    if (!ReadSmallFile(QFile::encodeName(path).toStdString(), kMaxBytes, bytes, cause)) {
        error = QStringLiteral("cannot read \"%1\": %2").arg(path, QString::fromLocal8Bit(cause));
        return TLoad::Unreadable;
    }
    // Parse clears mValues again and cannot fail, so a readable file always gives Loaded, even
    // with no pairs in it.
    Parse(QByteArray::fromStdString(bytes));
    return TLoad::Loaded;
}

bool TIniFile::Save(const QString &path, const QString &section, QString &error) const
{
    return WriteFileAtomically(path, Format(section), error);
}

bool TIniFile::Has(const QString &name) const
{
    for (const auto &v : mValues)
        if (v.first == name)
            return true;
    return false;
}

QString TIniFile::Value(const QString &name) const
{
    for (const auto &v : mValues)
        if (v.first == name)
            return v.second;
    return {};
}

void TIniFile::SetValue(const QString &name, const QString &value)
{
    for (auto &v : mValues) {
        if (v.first == name) {
            v.second = value;
            return;
        }
    }
    // A new name goes at the end, so Format writes it after the names that were loaded.
    mValues.emplace_back(name, value);
}

} // namespace kf
