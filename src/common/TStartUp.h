#pragma once
// The start of the program before any window: the custom types, then the settings (the
// settings take six mask texts from the types). The window and the command line both run it
// and differ only in how they show its messages. The matching writes for the end of a run
// are here too.

#include <QString>

#include "common/TFilterFile.h"
#include "common/TSettingsStore.h"

namespace kf {

inline const QString kFiltersMissingText =
    QStringLiteral("Kestrafold Pro is not installed properly, Filters file missing !");
inline const QString kNotInstalledText =
    QStringLiteral("Kestrafold is not installed properly, please reinstall !");
inline const QString kStartErrorCaption = QStringLiteral("Error");

// Where the start looks; an empty text means the default place (see TSettingsStore,
// TFilterFile).
struct TStartUpPlaces {
    QString sSettingsFile;
    QString sUserFilters;
    QString sInstalledFilters;
};

struct TStartUpResult {
    bool bOk = false;
    QString sCaption; // of the box, on failure
    QString sMessage; // the text of the box: the program ends after showing it
    QString sDetail;  // which file and why, for a second line or a log
    QString sWarning; // the program started, but the user should hear this (settings not kept)
};

class TStartUp {
public:
    explicit TStartUp(const TStartUpPlaces &places = {});

    // Fills CustTypeList(), Options() and the two path lists. On failure the custom type
    // list is left empty and the program must end after showing the message.
    [[nodiscard]] TStartUpResult Run();

    // When the main window closes: the custom type list back to the user's filters file.
    [[nodiscard]] bool SaveCustTypes(QString &error);
    // When the main window is destroyed: the settings back to the store.
    [[nodiscard]] bool SaveSettings(QString &error);

    [[nodiscard]] TFilterFile &Filters() { return mFilters; }
    [[nodiscard]] TSettingsStore &Settings() { return mSettings; }

private:
    TFilterFile mFilters;
    TSettingsStore mSettings;
};

} // namespace kf
