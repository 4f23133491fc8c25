#pragma once
// The settings store: the options record and the two path lists, kept as named string values
// in one INI file (TIniFile) in the user's configuration folder, "Kestrafold30/settings.ini"
// below $XDG_CONFIG_HOME (~/.config when unset).
//
// Every value is text, the numbers decimal text. Reading fills TOptions, its TReginfo and the
// two path lists; the six custom type masks (sJFilter ...) come from the custom type list,
// which is therefore read first. A value the file lacks reads as empty text and then takes
// its read default where it has one. A value that does not read as what it encodes (a number
// that is not one, or out of its range) takes its default instead, so a hand-edited file
// never stops the program.

#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "common/TCustTypeInfo.h"
#include "common/TOptions.h"

namespace kf {

class TSettingsStore {
public:
    // The store in the file `filePath`; an empty text means the default place.
    explicit TSettingsStore(QString filePath = {});

    // "<XDG config folder>/Kestrafold30/", read from the environment at each call.
    [[nodiscard]] static QString ConfigFolder();
    [[nodiscard]] static QString DefaultFilePath();
    [[nodiscard]] const QString &FilePath() const { return mFilePath; }

    // The values a new store starts with, in the order they are written.
    [[nodiscard]] static const std::vector<std::pair<QString, QString>> &InstallDefaults();
    [[nodiscard]] static QString InstallDefault(const QString &name);

    // Fills the record, the path lists (emptied first) and the six masks. A store that does
    // not exist yet is first written with the installation defaults; when that fails the
    // defaults are used in memory and Warning() says so. False, with ErrorText(), when the
    // store exists but cannot be read: the program must not start then.
    [[nodiscard]] bool Read(TOptions &options, QStringList &historyPaths, QStringList &custPaths,
                            const std::vector<TCustTypeInfo> &custTypes);
    // Rebuilds sHistoryPaths and sCustPaths from the lists and writes every stored value.
    // Values of the file that this program does not know are kept. The file is replaced in
    // one step: on failure (false, ErrorText()) the old store is unchanged.
    [[nodiscard]] bool Write(TOptions &options, const QStringList &historyPaths,
                             const QStringList &custPaths);

    [[nodiscard]] const QString &ErrorText() const { return mError; }
    [[nodiscard]] const QString &Warning() const { return mWarning; }

    // The process-wide record, lists and custom types.
    [[nodiscard]] bool Read() { return Read(Options(), HistoryPaths(), CustPaths(), CustTypeList()); }
    [[nodiscard]] bool Write() { return Write(Options(), HistoryPaths(), CustPaths()); }

private:
    QString mFilePath;
    QString mError;
    QString mWarning;
};

// The masks of the six types the predefined filters use, from `custTypes` by exact name;
// empty where no type has that name.
void FillTypeMasks(TReginfo &registry, const std::vector<TCustTypeInfo> &custTypes);

} // namespace kf
