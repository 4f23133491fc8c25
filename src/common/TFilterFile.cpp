/*
 * Reads and writes the custom type definitions file. Read takes the user's copy when it exists,
 * else the installed one, and reads it with a size cap. It decodes the bytes as UTF-8, or as
 * Latin-1 when they are not valid UTF-8, and Parse splits each line into name and masks. Write
 * first checks every entry, so that Format's output parses back the same, and then replaces the
 * user's copy atomically. Each call clears mError first, so ErrorText speaks only of the latest
 * Read or Write.
 */
#include "common/TFilterFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "common/TSettingsStore.h"
#include "platform/AtomicWrite.h"
#include "platform/ExecutableFolder.h"
#include "platform/SmallFile.h"

namespace kf {

namespace {
const QString kFileName = QStringLiteral("filters.dat");

bool Exists(const QString &path)
{
    const QFileInfo info(path);
    // A dangling symlink counts as existing: ReadPath then picks it and Read tries it, rather than
    // falling back to the installed copy.
    return !path.isEmpty() && (info.exists() || info.isSymLink());
}

QString Decoded(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // One invalid sequence sends the whole file to Latin-1, where each byte becomes exactly one
    // character, so no byte is lost.
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}
} // namespace

TFilterFile::TFilterFile(QString userPath, QString installedPath)
    : mUserPath(userPath.isEmpty() ? TSettingsStore::ConfigFolder() + kFileName : std::move(userPath)),
      mInstalledPath(installedPath.isEmpty() ? ExecutableFolder() + kFileName : std::move(installedPath))
{
}

QString TFilterFile::ReadPath() const
{
    if (Exists(mUserPath))
        return mUserPath;
    if (Exists(mInstalledPath))
        return mInstalledPath;
    return {};
}

std::vector<TCustTypeInfo> TFilterFile::Parse(const QByteArray &bytes)
{
    std::vector<TCustTypeInfo> list;
    const QString text = Decoded(bytes);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
            ++end;
        const QStringView line = QStringView(text).mid(start, end - start);
        const qsizetype bar = line.indexOf(QLatin1Char('|'));
        if (bar >= 0)
            list.push_back({line.left(bar).toString(), line.mid(bar + 1).toString()});
        start = end + 1;
        // Only CR followed by LF is one line end. Otherwise each CR or LF ends its own line, so
        // "a|x\r\rb|y" yields an empty middle line, which is skipped because it has no "|".
        if (end + 1 < text.size() && text[end] == QLatin1Char('\r') && text[end + 1] == QLatin1Char('\n'))
            ++start;
    }
    return list;
}

QByteArray TFilterFile::Format(const std::vector<TCustTypeInfo> &list)
{
    QString text;
    for (const TCustTypeInfo &t : list)
        text += t.sName + QLatin1Char('|') + t.sTypes + QLatin1String("\r\n");
    return text.toUtf8();
}

TFilterFile::TRead TFilterFile::Read(std::vector<TCustTypeInfo> &list)
{
    list.clear();
    mError.clear();
    const QString path = ReadPath();
    if (path.isEmpty()) {
        // Reached only when neither copy exists (a dangling link counts as existing), so both
        // paths are named.
        mError = QStringLiteral("neither \"%1\" nor \"%2\" exists").arg(mUserPath, mInstalledPath);
        return TRead::Missing;
    }
    std::string bytes, cause;
    if (!ReadSmallFile(QFile::encodeName(path).toStdString(), kMaxBytes, bytes, cause)) {
        mError = QStringLiteral("cannot read \"%1\": %2").arg(path, QString::fromLocal8Bit(cause));
        return TRead::Unreadable;
    }
    // Parse never fails: at worst it returns an empty list for a file with no "|" at all.
    list = Parse(QByteArray::fromStdString(bytes));
    return TRead::Read;
}

bool TFilterFile::Write(const std::vector<TCustTypeInfo> &list)
{
    mError.clear();
    auto breaksLine = [](const QString &s) {
        return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
    };
    for (const TCustTypeInfo &t : list) {
        // A bar in the masks is allowed because Parse cuts at the first "|". The masks of
        // "A|*.x|*.y" read back as "*.x|*.y".
        if (t.sName.contains(QLatin1Char('|')) || breaksLine(t.sName) || breaksLine(t.sTypes)) {
            mError = QStringLiteral(
                         "the custom type \"%1\" cannot be written: a name may not hold \"|\" or a line "
                         "break, nor its types a line break")
                         .arg(t.sName);
            return false;
        }
    }
    return WriteFileAtomically(mUserPath, Format(list), mError);
}

} // namespace kf
