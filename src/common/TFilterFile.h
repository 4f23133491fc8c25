#pragma once
// "filters.dat", the custom type definitions: one type per line, its name, "|", its masks.
//
// A line is cut at its first "|": the text before is the name, everything after (further
// bars included) the masks. Nothing is trimmed; a line without "|" is skipped; lines end with
// CR LF; LF or CR alone is read as a line end too. The text is UTF-8; a file that is not valid
// UTF-8 (an old 8-bit one) is read byte by byte as Latin-1, so nothing turns into replacement
// marks, and is written back as UTF-8.
//
// Two copies: the user's own in the configuration folder, which every write goes to, and the
// one installed beside the executable, read only while the user has none. A write replaces the
// user's copy in one step, so a failure or a crash leaves the old one whole.

#include <vector>

#include <QByteArray>
#include <QString>

#include "common/TCustTypeInfo.h"

namespace kf {

class TFilterFile {
public:
    enum class TRead { Read, Missing, Unreadable };

    // The largest file Read reads: the shipped list is a few hundred bytes.
    static constexpr size_t kMaxBytes = 4u << 20;

    // Empty texts mean the default places: TSettingsStore::ConfigFolder() and
    // ExecutableFolder(), each followed by "filters.dat".
    explicit TFilterFile(QString userPath = {}, QString installedPath = {});

    [[nodiscard]] const QString &UserPath() const { return mUserPath; }
    [[nodiscard]] const QString &InstalledPath() const { return mInstalledPath; }
    // The copy a read takes: the user's when it exists, else the installed one, else empty.
    [[nodiscard]] QString ReadPath() const;

    // Replaces `list` by the types of the file (`list` is left empty on failure). Only a
    // regular file of at most kMaxBytes is read; anything else is Unreadable.
    [[nodiscard]] TRead Read(std::vector<TCustTypeInfo> &list);
    // Writes `list` to the user's copy. Refuses (false, nothing written) a name holding "|"
    // or a line break, or masks holding a line break: they would not read back as written.
    [[nodiscard]] bool Write(const std::vector<TCustTypeInfo> &list);
    [[nodiscard]] const QString &ErrorText() const { return mError; }

    [[nodiscard]] static std::vector<TCustTypeInfo> Parse(const QByteArray &bytes);
    [[nodiscard]] static QByteArray Format(const std::vector<TCustTypeInfo> &list);

    // The process-wide list.
    [[nodiscard]] TRead Read() { return Read(CustTypeList()); }
    [[nodiscard]] bool Write() { return Write(CustTypeList()); }

private:
    QString mUserPath;
    QString mInstalledPath;
    QString mError;
};

} // namespace kf
