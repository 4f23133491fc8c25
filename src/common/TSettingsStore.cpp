/*
 * Loads and saves the options record and the two path lists through one TIniFile, written under
 * kSection. Read loads the file, and on the first start writes the installation defaults, then
 * checks each value: numbers must match a decimal form and lie in their range, or IntValue,
 * WholeNumberText and SizeLimitText fall back to kInstallDefaults, and a few blank texts take
 * fixed read defaults. Write loads the existing file again so that names it does not set survive,
 * overwrites every known name with SetValue and saves. Both calls clear mError and mWarning first,
 * so these describe the last call only.
 */
#include "common/TSettingsStore.h"

#include <optional>

#include <QRegularExpression>
#include <QStandardPaths>

#include "common/TIniFile.h"
#include "common/TextHelpers.h"

namespace kf {

namespace {
// Save writes this as the section line; reading skips section lines, so an existing file under
// another section name still loads.
const QString kSection = QStringLiteral("Kestrafold30");

// The layouts below follow the design widths of the lists; the short-name columns are hidden
// because Linux has no short names.
const std::vector<std::pair<QString, QString>> kInstallDefaults = {
    {QStringLiteral("Decimals"), QStringLiteral("2")},
    {QStringLiteral("ShowTips"), QStringLiteral("1")},
    {QStringLiteral("QuickHelp"), QStringLiteral("1")},
    {QStringLiteral("SizeType"), QStringLiteral("GEN")},
    // "GEN" is not offered for the tree prefixes by the options dialog.
    {QStringLiteral("FTSizeType"), QStringLiteral("MB")},
    {QStringLiteral("SBSizeType"), QStringLiteral("GEN")},
    {QStringLiteral("TreeFilter"), QStringLiteral("0")},
    {QStringLiteral("TreeSort"), QStringLiteral("0")},
    {QStringLiteral("BigFileSize"), QStringLiteral("100")},
    {QStringLiteral("BigFileUnit"), QStringLiteral("MB")},
    {QStringLiteral("OldFilesDType"), QStringLiteral("Modified")},
    {QStringLiteral("OldFilesTime"), QStringLiteral("6")},
    {QStringLiteral("OldFilesUnit"), QStringLiteral("Months")},
    {QStringLiteral("ExPaths"), QString()},
    {QStringLiteral("ExFiles"), QString()},
    {QStringLiteral("SIcons"), QStringLiteral("0")},
    {QStringLiteral("FontName"), QStringLiteral("Tahoma")},
    {QStringLiteral("FontSize"), QStringLiteral("8")},
    {QStringLiteral("CSVSep"), QStringLiteral(",")},
    {QStringLiteral("ColWidths"), QStringLiteral("150,75,100,100,60,60,120,130,70,90,130,130")},
    {QStringLiteral("VColWidths"), QStringLiteral("150,300,150,100,100,160,70,160,160,130")},
    {QStringLiteral("AFColWidths"), QStringLiteral("150,300,80,100,100,50,50,130")},
    {QStringLiteral("ColVisible"), QStringLiteral("1,1,1,1,1,1,1,1,1,1,1,0")},
    {QStringLiteral("VColVisible"), QStringLiteral("1,1,1,1,1,1,1,1,1,0")},
    {QStringLiteral("AFColVisible"), QStringLiteral("1,1,1,1,1,1,1,1")},
    {QStringLiteral("HistoryPaths"), QString()},
    {QStringLiteral("CustPaths"), QString()},
    // Biggest first: the size column, descending.
    {QStringLiteral("LVSort1"), QStringLiteral("2")},
    {QStringLiteral("LVSort2"), QStringLiteral("2")},
    {QStringLiteral("LVSort8"), QStringLiteral("2")},
    {QStringLiteral("LVSort9"), QStringLiteral("2")},
    {QStringLiteral("LVSortOrder1"), QStringLiteral("1")},
    {QStringLiteral("LVSortOrder2"), QStringLiteral("1")},
    {QStringLiteral("LVSortOrder8"), QStringLiteral("1")},
    {QStringLiteral("LVSortOrder9"), QStringLiteral("1")},
    {QStringLiteral("VSort"), QStringLiteral("3")},
    {QStringLiteral("VSortOrder"), QStringLiteral("1")},
    {QStringLiteral("Theme"), QStringLiteral("0")},
    {QStringLiteral("DefExpPath"), QString()},
    {QStringLiteral("TreemapShown"), QStringLiteral("1")},
    {QStringLiteral("TreemapHeight"), QStringLiteral("260")},
    {QStringLiteral("TreemapMinTile"), QStringLiteral("4")},
    {QStringLiteral("HardLinksOnce"), QStringLiteral("1")},
    {QStringLiteral("OneFileSystem"), QStringLiteral("0")},
};

// Only these indices of iLVSort and iLVSortOrder are read and written, as names like "LVSort8";
// kInstallDefaults holds a default for exactly these four, and the other entries keep whatever the
// record holds.
constexpr int kStoredSorts[] = {1, 2, 8, 9};

// Whitespace counts as blank, so a FontName of "  " takes the fixed default just as an empty one
// does.
bool IsBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// A decimal integer, optionally signed, with blanks around it allowed.
std::optional<int64_t> WholeNumber(const QString &text)
{
    // At most 18 digits, so every match fits int64 and toLongLong cannot overflow; a 20-digit text
    // fails the form and gives nullopt.
    static const QRegularExpression form(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    // Trimmed before matching: " 7 " reads as 7, while "7x", "1.5" and "" give nullopt.
    const QString t = text.trimmed();
    if (!form.match(t).hasMatch())
        return std::nullopt;
    return t.toLongLong();
}

// The stored integer, or the installation default when it is not a number within the range.
int32_t IntValue(const TIniFile &ini, const QString &name, int64_t low = INT32_MIN, int64_t high = INT32_MAX)
{
    // A missing name reads as empty text, which WholeNumber rejects, so a missing value also falls
    // back to the default.
    const auto n = WholeNumber(ini.Value(name));
    if (n && *n >= low && *n <= high)
        return static_cast<int32_t>(*n);
    // TreemapHeight "10" is below 40, so this returns "260".toInt(), which is 260; a name with no
    // installation default gives empty text, so 0.
    return TSettingsStore::InstallDefault(name).toInt();
}

// A number text that must hold a whole number within the range: kept when it does (without
// the blanks around it), else the installation default.
QString WholeNumberText(const QString &text, const QString &name, int64_t low, int64_t high)
{
    const auto n = WholeNumber(text);
    // The trimmed text is kept as written, not rebuilt from the number: " 12 " becomes "12" and
    // "+7" stays "+7", while "-3" for OldFilesTime falls back to "6".
    if (n && *n >= low && *n <= high)
        return text.trimmed();
    return TSettingsStore::InstallDefault(name);
}

// The big-file limit may carry decimals ("1.5" GB), with either decimal separator.
QString SizeLimitText(const QString &text)
{
    // Digits with at most one fraction after "." or ",", 15 digits per side, no sign or exponent:
    // "1,5" is kept as written, while "-1" or "1.5.2" becomes "100".
    static const QRegularExpression form(QStringLiteral("^[0-9]{1,15}([.,][0-9]{1,15})?$"));
    const QString t = text.trimmed();
    return form.match(t).hasMatch() ? t : TSettingsStore::InstallDefault(QStringLiteral("BigFileSize"));
}

// Each path is followed by ';', so an empty list gives empty text and the paths "/a" and "/b" give
// "/a;/b;", the form Read splits on ";" again.
QString Joined(const QStringList &paths)
{
    QString text;
    for (const QString &p : paths)
        text += p + QLatin1Char(';');
    return text;
}
} // namespace

// The path is chosen once here; ConfigFolder reads the environment at each call, but a store keeps
// the place it was built with.
TSettingsStore::TSettingsStore(QString filePath)
    : mFilePath(filePath.isEmpty() ? DefaultFilePath() : std::move(filePath))
{
}

QString TSettingsStore::ConfigFolder()
{
    // The trailing slash lets DefaultFilePath append the file name directly.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1String("/Kestrafold30/");
}

QString TSettingsStore::DefaultFilePath()
{
    return ConfigFolder() + QLatin1String("settings.ini");
}

const std::vector<std::pair<QString, QString>> &TSettingsStore::InstallDefaults()
{
    return kInstallDefaults;
}

// Linear search, first match wins; an unknown name gives empty text, which callers that use toInt
// read as 0.
QString TSettingsStore::InstallDefault(const QString &name)
{
    for (const auto &[n, v] : kInstallDefaults)
        if (n == name)
            return v;
    return {};
}

void FillTypeMasks(TReginfo &r, const std::vector<TCustTypeInfo> &custTypes)
{
    // Pairs each type name with the field that receives its masks.
    const std::pair<const char *, QString *> named[] = {
        {"Compressed Files", &r.sCFilter}, {"Junk Files", &r.sJFilter},  {"Temporary Files", &r.sTFilter},
        {"Image Files", &r.sIFilter},      {"Audio Files", &r.sAFilter}, {"Video Files", &r.sVFilter},
    };
    for (const auto &[name, field] : named) {
        // Cleared first, so a type that custTypes lacks leaves its field empty rather than holding
        // a mask from an earlier call.
        field->clear();
        (void)FindCustTypeMasks(custTypes, QString::fromLatin1(name), *field);
    }
}

bool TSettingsStore::Read(TOptions &o, QStringList &historyPaths, QStringList &custPaths,
                          const std::vector<TCustTypeInfo> &custTypes)
{
    mError.clear();
    mWarning.clear();
    TIniFile ini;
    QString why;
    // Load replaces whatever ini held; on Missing it holds nothing, so the defaults below are the
    // only values.
    switch (ini.Load(mFilePath, why)) {
    case TIniFile::TLoad::Unreadable:
        mError = why;
        return false;
    // The defaults stay in ini even when Save fails, so this read uses them and only mWarning
    // records the failure.
    case TIniFile::TLoad::Missing:
        // The first start: the store begins with the installation defaults.
        for (const auto &[name, value] : kInstallDefaults)
            ini.SetValue(name, value);
        if (!ini.Save(mFilePath, kSection, why))
            mWarning = QStringLiteral("The settings cannot be kept (%1); the defaults are used.").arg(why);
        break;
    case TIniFile::TLoad::Loaded:
        break;
    }

    // Reached only when a load succeeded; on Unreadable the caller's lists were returned
    // untouched.
    historyPaths.clear();
    custPaths.clear();
    TReginfo &r = o.registry;
    // A name the file lacks gives empty text, which the checks below turn into a default.
    auto value = [&ini](const char *name) { return ini.Value(QString::fromLatin1(name)); };

    r.sDecimals = value("Decimals");
    r.sShowTips = value("ShowTips");
    r.sQuickHelp = value("QuickHelp");
    o.sSizeType = value("SizeType");
    o.sFTSizeType = value("FTSizeType");
    o.sSBSizeType = value("SBSizeType");
    // Out of range, e.g. "9", gives the installation default "0".
    o.iTreeFilter = IntValue(ini, QStringLiteral("TreeFilter"), 0, 5);
    o.iTreeSort = IntValue(ini, QStringLiteral("TreeSort"), 0, 2);
    r.sBigFileSize = SizeLimitText(value("BigFileSize"));
    r.sBigFileUnit = value("BigFileUnit");
    r.sOldFilesDType = value("OldFilesDType");
    r.sOldFilesTime = WholeNumberText(value("OldFilesTime"), QStringLiteral("OldFilesTime"), 0, INT32_MAX);
    r.sOldFilesUnit = value("OldFilesUnit");
    // No range is checked here: any int32 is accepted as a sort column or direction.
    for (int i : kStoredSorts) {
        o.iLVSort[i] = IntValue(ini, QStringLiteral("LVSort%1").arg(i));
        o.iLVSortOrder[i] = IntValue(ini, QStringLiteral("LVSortOrder%1").arg(i));
    }
    o.iVSort = IntValue(ini, QStringLiteral("VSort"), 0, 9); // the viewer's ten columns
    o.iVSortOrder = IntValue(ini, QStringLiteral("VSortOrder"), 0, 1);

    // A blank text takes "2" directly; a non-number or a value above 20 takes the installation
    // default, which is also "2".
    r.sDecimals = IsBlank(r.sDecimals) ? QStringLiteral("2")
                                       : WholeNumberText(r.sDecimals, QStringLiteral("Decimals"), 0, 20);
    if (IsBlank(r.sShowTips))
        r.sShowTips = QStringLiteral("1");

    // The masks come from the custom type list, not from the file, so the types must be loaded
    // before Read.
    FillTypeMasks(r, custTypes);

    r.sExPaths = value("ExPaths").trimmed();
    r.sExFiles = value("ExFiles").trimmed();
    r.sColWidths = value("ColWidths");
    r.sVColWidths = value("VColWidths");
    r.sAFColWidths = value("AFColWidths");
    r.sColVisible = value("ColVisible");
    r.sVColVisible = value("VColVisible");
    r.sAFColVisible = value("AFColVisible");
    r.sDefExpPath = value("DefExpPath");
    r.sSIcons = value("SIcons").trimmed();

    const QString fontName = value("FontName");
    r.sFontName = IsBlank(fontName) ? QStringLiteral("Tahoma") : fontName;
    const QString fontSize = value("FontSize");
    r.sFontSize = IsBlank(fontSize) ? QStringLiteral("8")
                                    : WholeNumberText(fontSize, QStringLiteral("FontSize"), 1, 200);
    const QString sep = value("CSVSep");
    // Only empty text takes ","; since unquoted values lose their blanks on reading, a separator
    // of blanks survives only when stored quoted.
    r.sCSVSep = sep.isEmpty() ? QStringLiteral(",") : sep;
    r.sHistoryPaths = value("HistoryPaths");
    r.sCustPaths = value("CustPaths");
    // An empty value gives 0 without a lookup; any other text goes through the 0 to 6 check, where
    // "7" also ends as the default 0.
    o.iTheme = value("Theme").isEmpty() ? 0 : IntValue(ini, QStringLiteral("Theme"), 0, 6);
    o.iTreemapShown = IntValue(ini, QStringLiteral("TreemapShown"), 0, 1);
    o.iTreemapHeight = IntValue(ini, QStringLiteral("TreemapHeight"), 40, 4000);
    o.iTreemapMinTile = IntValue(ini, QStringLiteral("TreemapMinTile"), 1, 64);
    o.iHardLinksOnce = IntValue(ini, QStringLiteral("HardLinksOnce"), 0, 1);
    o.iOneFileSystem = IntValue(ini, QStringLiteral("OneFileSystem"), 0, 1);

    // The lists are split from the stored texts, so they and sHistoryPaths and sCustPaths agree
    // after a read.
    historyPaths = SplitList(r.sHistoryPaths, QStringLiteral(";"), false);
    custPaths = SplitList(r.sCustPaths, QStringLiteral(";"), false);
    // True even when saving the defaults failed; the caller learns that only from Warning().
    return true;
}

bool TSettingsStore::Write(TOptions &o, const QStringList &historyPaths, const QStringList &custPaths)
{
    mError.clear();
    mWarning.clear();
    TIniFile ini;
    QString why;
    // Missing is fine: ini starts empty and Save creates the file; on Loaded every value is kept,
    // including names this program does not write.
    if (ini.Load(mFilePath, why) == TIniFile::TLoad::Unreadable) {
        // Whatever the file holds is not ours to replace unseen.
        mError = why;
        return false;
    }
    TReginfo &r = o.registry;
    // Write changes the record too: both texts are rebuilt from the lists, which is why the
    // options are passed as non-const.
    r.sHistoryPaths = Joined(historyPaths);
    r.sCustPaths = Joined(custPaths);
    auto set = [&ini](const char *name, const QString &value) {
        ini.SetValue(QString::fromLatin1(name), value);
    };
    auto number = [](int32_t n) { return QString::number(n); };

    set("Decimals", r.sDecimals);
    set("ShowTips", r.sShowTips);
    set("QuickHelp", r.sQuickHelp);
    set("SizeType", o.sSizeType);
    set("FTSizeType", o.sFTSizeType);
    set("SBSizeType", o.sSBSizeType);
    set("TreeFilter", number(o.iTreeFilter));
    set("TreeSort", number(o.iTreeSort));
    set("BigFileSize", r.sBigFileSize);
    set("BigFileUnit", r.sBigFileUnit);
    set("OldFilesDType", r.sOldFilesDType);
    set("OldFilesTime", r.sOldFilesTime);
    set("OldFilesUnit", r.sOldFilesUnit);
    set("ExPaths", r.sExPaths);
    set("ExFiles", r.sExFiles);
    set("SIcons", r.sSIcons);
    set("FontName", r.sFontName);
    set("FontSize", r.sFontSize);
    set("CSVSep", r.sCSVSep);
    set("ColWidths", r.sColWidths);
    set("VColWidths", r.sVColWidths);
    set("AFColWidths", r.sAFColWidths);
    set("ColVisible", r.sColVisible);
    set("VColVisible", r.sVColVisible);
    set("AFColVisible", r.sAFColVisible);
    set("HistoryPaths", r.sHistoryPaths);
    set("CustPaths", r.sCustPaths);
    // In a new file all LVSort names come before the LVSortOrder names; in an existing file
    // SetValue leaves each name where it stands.
    for (int i : kStoredSorts)
        ini.SetValue(QStringLiteral("LVSort%1").arg(i), number(o.iLVSort[i]));
    for (int i : kStoredSorts)
        ini.SetValue(QStringLiteral("LVSortOrder%1").arg(i), number(o.iLVSortOrder[i]));
    set("VSort", number(o.iVSort));
    set("VSortOrder", number(o.iVSortOrder));
    set("Theme", number(o.iTheme));
    set("DefExpPath", r.sDefExpPath);
    set("TreemapShown", number(o.iTreemapShown));
    set("TreemapHeight", number(o.iTreemapHeight));
    set("TreemapMinTile", number(o.iTreemapMinTile));
    set("HardLinksOnce", number(o.iHardLinksOnce));
    set("OneFileSystem", number(o.iOneFileSystem));

    // Save replaces the file only once it is complete, so on failure the previous store remains.
    if (!ini.Save(mFilePath, kSection, why)) {
        mError = why;
        return false;
    }
    return true;
}

} // namespace kf
