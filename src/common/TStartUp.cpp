/*
 * Runs the start in a fixed order, the custom types from the filters file first and then the
 * settings, because the settings read takes six masks from CustTypeList(). The save methods
 * forward to the matching writes and copy their error text to the caller.
 */
#include "common/TStartUp.h"

namespace kf {

TStartUp::TStartUp(const TStartUpPlaces &places)
    : mFilters(places.sUserFilters, places.sInstalledFilters), mSettings(places.sSettingsFile)
{
}

TStartUpResult TStartUp::Run()
{
    TStartUpResult result;
    if (mFilters.Read() != TFilterFile::TRead::Read) {
        // Missing or unreadable: either way the program has no types to work with.
        result.sCaption = kStartErrorCaption;
        result.sMessage = kFiltersMissingText;
        result.sDetail = mFilters.ErrorText();
        return result;
    }
    if (!mSettings.Read()) {
        // A settings failure empties the type list, so a failed start leaves no custom types
        // behind.
        CustTypeList().clear();
        result.sCaption = kStartErrorCaption;
        result.sMessage = kNotInstalledText;
        result.sDetail = mSettings.ErrorText();
        return result;
    }
    result.bOk = true;
    // Passed on with a successful start, e.g. when the first-start defaults could not be saved.
    result.sWarning = mSettings.Warning();
    return result;
}

bool TStartUp::SaveCustTypes(QString &error)
{
    if (mFilters.Write())
        return true;
    error = mFilters.ErrorText();
    return false;
}

bool TStartUp::SaveSettings(QString &error)
{
    if (mSettings.Write())
        return true;
    error = mSettings.ErrorText();
    return false;
}

} // namespace kf
