// The Options dialog: every control read from and written back to the settings, the refusals
// with their messages, the custom types, and the main window following a Save at once.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeView>
#include <QTreeWidget>

#include "UiFixture.h"
#include "common/MaskMatch.h"
#include "common/TCustTypeInfo.h"
#include "common/TFilterFile.h"
#include "common/TSettingsStore.h"
#include "ui/dialogs/TShBrowse.h"
#include "ui/dialogs/TfrmAddReports.h"
#include "ui/dialogs/TfrmOptions.h"
#include "ui/main/TFolderContentsModel.h"
#include "ui/main/TSummaryPage.h"
#include "ui/main/TThemes.h"

namespace kf::test {

namespace {

using Page = ui::TfrmOptions::TPage;

// The settings record's stored part, to compare and to restore.
struct Snapshot {
    // The fields the tests change in the global Options(). The fixtures take a Snapshot before
    // each test and restore it after, so no test sees another's settings.
    TReginfo r;
    QString sizeType, ftSizeType, sbSizeType;
    int theme = 0, hardLinks = 0, oneFs = 0, minTile = 0;
    std::vector<TCustTypeInfo> types;

    // The braced list follows the order the fields are declared in, so adding a field means
    // changing both Take and Restore.
    static Snapshot Take() {
        const TOptions &o = Options();
        return {o.registry,       o.sSizeType,      o.sFTSizeType,     o.sSBSizeType, o.iTheme,
                o.iHardLinksOnce, o.iOneFileSystem, o.iTreemapMinTile, CustTypeList()};
    }
    void Restore() const {
        TOptions &o = Options();
        o.registry = r;
        o.sSizeType = sizeType;
        o.sFTSizeType = ftSizeType;
        o.sSBSizeType = sbSizeType;
        o.iTheme = theme;
        o.iHardLinksOnce = hardLinks;
        o.iOneFileSystem = oneFs;
        o.iTreemapMinTile = minTile;
        CustTypeList() = types;
    }
};

// Settings as the installation writes them, with the types of the shipped filters file.
void InstallDefaults() {
    // Copies the install defaults for the keys listed below only, and ignores any other name. The
    // four integer settings are set directly. The custom types are then read from the shipped
    // filters.dat, and FillTypeMasks fills the registry's type masks from that list.
    TOptions &o = Options();
    for (const auto &[name, value] : TSettingsStore::InstallDefaults()) {
        // Each default pair is checked against every key, and a field is set only when its key
        // matches the name.
        auto set = [&](const char *key, QString &field) {
            if (name == QLatin1String(key))
                field = value;
        };
        TReginfo &r = o.registry;
        set("Decimals", r.sDecimals);
        set("ShowTips", r.sShowTips);
        set("QuickHelp", r.sQuickHelp);
        set("SizeType", o.sSizeType);
        set("FTSizeType", o.sFTSizeType);
        set("SBSizeType", o.sSBSizeType);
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
        set("ColVisible", r.sColVisible);
        set("VColVisible", r.sVColVisible);
        set("AFColVisible", r.sAFColVisible);
        set("DefExpPath", r.sDefExpPath);
    }
    o.iTheme = 0;
    o.iHardLinksOnce = 1;
    o.iOneFileSystem = 0;
    o.iTreemapMinTile = 4;
    TFilterFile filters(QString(), QStringLiteral(KF_SOURCE_DIR "/data/filters.dat"));
    // ASSERT in a void function returns only from InstallDefaults, so a failed read is reported
    // but the test goes on.
    ASSERT_EQ(filters.Read(CustTypeList()), TFilterFile::TRead::Read);
    FillTypeMasks(o.registry, CustTypeList());
}

QStringList Texts(const QListWidget *list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QString Checks(const QListWidget *list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << (list->item(i)->checkState() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
    return out.join(QLatin1Char(','));
}

// Sets the check state of every item whose text equals `entry`. When no item matches, nothing
// changes.
void Check(QListWidget *list, const QString &entry, bool on) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == entry)
            list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

} // namespace

class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The snapshot is taken before the defaults are written, so TearDown brings back the state
        // from before the test rather than the defaults.
        saved = Snapshot::Take();
        InstallDefaults();
    }
    void TearDown() override { saved.Restore(); }

    // A dialog whose messages and folder picks are the test's.
    std::unique_ptr<ui::TfrmOptions> Open() {
        auto dialog = std::make_unique<ui::TfrmOptions>();
        // Messages go to the fixture's list instead of a message box.
        dialog->messageSink = [this](const QString &text) { messages << text; };
        // Records each picker's title. An empty `picked` means cancel. Otherwise the picker starts
        // at `picked` and is accepted, so the dialog receives that folder.
        dialog->folderPicker = [this](ui::TShBrowse &picker) {
            pickerTitles << picker.windowTitle();
            if (picked.empty())
                return false;
            picker.SetInitFolder(picked);
            picker.show();
            picker.accept();
            return picker.result() == QDialog::Accepted;
        };
        return dialog;
    }

    Snapshot saved;
    QStringList messages, pickerTitles;
    std::string picked;
    TempTree tree;
};

TEST_F(OptionsTest, EveryControlGoesToItsSettingAndComesBack) {
    tree.Dir("excluded one");
    tree.Dir("reports");
    {
        auto d = Open();
        // The navigation tree reaches every page, the two pages the program sends users to
        // included.
        for (int i = 0; i < ui::TfrmOptions::kPages; ++i) {
            d->ShowPage(static_cast<Page>(i));
            EXPECT_EQ(d->CurrentPage(), static_cast<Page>(i));
        }
        EXPECT_EQ(ui::TfrmOptions::PageCaption(Page::Filters), QStringLiteral("Custom Types / Filters"));
        EXPECT_EQ(ui::TfrmOptions::PageCaption(Page::Export), QStringLiteral("Export Report"));

        d->cbSIcons->setChecked(true);
        d->chkQHelp->setChecked(false);
        d->cbHardLinksOnce->setChecked(false);
        d->cbOneFileSystem->setChecked(true);
        d->edMinTile->setValue(12);
        d->cbUnitFF->setCurrentText(QStringLiteral("Bytes"));
        d->cbUnitSB->setCurrentText(QStringLiteral("KB"));
        d->cbUnitFT->setCurrentText(QStringLiteral("GB"));
        d->edDec->setValue(4);
        picked = tree.Path("excluded one");
        d->AddExcludedPath();
        d->edExFiles->setText(QStringLiteral("*.tmp"));
        d->AddExcludedFile();
        d->edExFiles->setText(QStringLiteral("??a.txt"));
        d->AddExcludedFile();
        d->edBFilesSize->setValue(1.5);
        d->cbBFilesUnit->setCurrentText(QStringLiteral("GB"));
        d->cbOFilesDType->setCurrentText(QStringLiteral("Accessed"));
        d->edOFilesTime->setValue(30);
        d->cbOFilesUnit->setCurrentText(QStringLiteral("Days"));
        Check(d->cbColumns, QStringLiteral("Type"), false);
        Check(d->cbColumns, QStringLiteral("DOS Name"), true);
        Check(d->cbVColumns, QStringLiteral("Path"), false);
        Check(d->cbAllFold, QStringLiteral("Last Modified"), false);
        d->rbSepOther->setChecked(true);
        d->edSep->setText(QStringLiteral("||"));
        d->edDefPath->setText(QString::fromStdString(tree.Path("reports")));
        d->lbFontName->setCurrentIndex(1);
        d->lbFontSize->setValue(11);
        d->cbTheme->setCurrentIndex(6);
        // The dialog lives only inside this block, so the checks below read what Save wrote, not a
        // dialog that is still open.
        ASSERT_TRUE(d->Save()) << messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_EQ(pickerTitles, QStringList{QStringLiteral("Browse Folder List")});
    }
    const TOptions &o = Options();
    const TReginfo &r = o.registry;
    EXPECT_EQ(r.sSIcons, "1");
    EXPECT_EQ(r.sQuickHelp, "0");
    // ShowTips is never touched in the dialog, yet it is expected as "0"; the next test shows Save
    // always writes it that way.
    EXPECT_EQ(r.sShowTips, "0");
    EXPECT_EQ(o.iHardLinksOnce, 0);
    EXPECT_EQ(o.iOneFileSystem, 1);
    EXPECT_EQ(o.iTreemapMinTile, 12);
    EXPECT_EQ(o.sSizeType, "B");
    EXPECT_EQ(o.sSBSizeType, "KB");
    EXPECT_EQ(o.sFTSizeType, "GB");
    EXPECT_EQ(r.sDecimals, "4");
    // A saved path gets a trailing slash, and each path is followed by "|".
    EXPECT_EQ(r.sExPaths, QString::fromStdString(tree.Path("excluded one/") + "|"));
    // Each file mask is followed by "|", including the last one.
    EXPECT_EQ(r.sExFiles, "*.tmp|??a.txt|");
    EXPECT_EQ(r.sBigFileSize, "1.5");
    EXPECT_EQ(r.sBigFileUnit, "GB");
    EXPECT_EQ(r.sOldFilesDType, "Accessed");
    EXPECT_EQ(r.sOldFilesTime, "30");
    EXPECT_EQ(r.sOldFilesUnit, "Days");
    EXPECT_EQ(r.sColVisible, "1,1,1,1,1,1,0,1,1,1,1,1");
    EXPECT_EQ(r.sVColVisible, "1,0,1,1,1,1,1,1,1,0");
    EXPECT_EQ(r.sAFColVisible, "1,1,1,1,1,1,1,0");
    EXPECT_EQ(r.sCSVSep, "||");
    EXPECT_EQ(r.sDefExpPath, QString::fromStdString(tree.Path("reports")));
    EXPECT_NE(r.sFontName, "Tahoma");
    EXPECT_EQ(r.sFontSize, "11");
    EXPECT_EQ(o.iTheme, 6);

    // Reopened, the dialog shows what was saved.
    const QString font = r.sFontName;
    auto d = Open();
    EXPECT_TRUE(d->cbSIcons->isChecked());
    EXPECT_FALSE(d->chkQHelp->isChecked());
    EXPECT_FALSE(d->cbHardLinksOnce->isChecked());
    EXPECT_TRUE(d->cbOneFileSystem->isChecked());
    EXPECT_EQ(d->edMinTile->value(), 12);
    EXPECT_EQ(d->cbUnitFF->currentText(), "Bytes");
    EXPECT_EQ(d->cbUnitSB->currentText(), "KB");
    EXPECT_EQ(d->cbUnitFT->currentText(), "GB");
    EXPECT_EQ(d->edDec->value(), 4);
    EXPECT_EQ(Texts(d->lbExPaths), QStringList{QString::fromStdString(tree.Path("excluded one/"))});
    EXPECT_EQ(Texts(d->lbExFiles), (QStringList{"*.tmp", "??a.txt"}));
    EXPECT_DOUBLE_EQ(d->edBFilesSize->value(), 1.5);
    EXPECT_EQ(d->cbBFilesUnit->currentText(), "GB");
    EXPECT_EQ(d->cbOFilesDType->currentText(), "Accessed");
    EXPECT_EQ(d->edOFilesTime->value(), 30);
    EXPECT_EQ(d->cbOFilesUnit->currentText(), "Days");
    EXPECT_EQ(Checks(d->cbColumns), r.sColVisible);
    EXPECT_EQ(Checks(d->cbVColumns), r.sVColVisible);
    EXPECT_EQ(Checks(d->cbAllFold), r.sAFColVisible);
    EXPECT_TRUE(d->rbSepOther->isChecked());
    EXPECT_EQ(d->edSep->text(), "||");
    EXPECT_EQ(d->edDefPath->text(), QString::fromStdString(tree.Path("reports")));
    EXPECT_EQ(d->lbFontName->currentData().toString(), font);
    EXPECT_EQ(d->lbFontSize->value(), 11);
    EXPECT_EQ(d->cbTheme->currentIndex(), 6);
    ui::SetTheme(0);
}

// Each case starts from the install defaults with ShowTips at "1", applies one change, and saves
// an untouched dialog. Only ShowTips, which turns "0", and an export folder that does not exist,
// which turns empty, may differ afterwards.
TEST_F(OptionsTest, SavingUnchangedKeepsEverySettingButShowTipsAndAVanishedExportFolder) {
    struct Case {
        const char *name;
        std::function<void()> given;
    };
    const Case cases[] = {
        {"installation defaults", [] {}},
        {"FTSizeType B, others in capitals", [] { Options().sFTSizeType = "B"; }},
        {"separator Tab, size in KB",
         [] {
             Options().registry.sCSVSep = "Tab";
             Options().sSizeType = "KB";
         }},
        {"separator of two characters", [] { Options().registry.sCSVSep = ";;"; }},
        {"three excluded names", [] { Options().registry.sExFiles = "1.txt|file1.txt|x|"; }},
        {"a font this machine lacks",
         [] {
             Options().registry.sFontName = "No Such Family";
             Options().registry.sFontSize = "12";
         }},
        {"a vanished export folder", [] { Options().registry.sDefExpPath = "/no/such/folder"; }},
    };
    for (const Case &c : cases) {
        InstallDefaults();
        Options().registry.sShowTips = "1";
        c.given();
        const Snapshot before = Snapshot::Take();
        auto d = Open();
        if (std::string(c.name) == "three excluded names") {
            // "1.txt|file1.txt|x|" becomes three entries: the trailing "|" adds no empty one.
            EXPECT_EQ(Texts(d->lbExFiles), (QStringList{"1.txt", "file1.txt", "x"}));
        }
        ASSERT_TRUE(d->Save()) << c.name;
        const Snapshot after = Snapshot::Take();
        EXPECT_EQ(after.r.sShowTips, "0") << c.name;
        EXPECT_EQ(after.r.sDefExpPath,
                  std::string(c.name) == "a vanished export folder" ? QString() : before.r.sDefExpPath)
            << c.name;
        // Compares each string field through a member pointer, and prints its earlier value when
        // the check fails.
        for (auto field :
             {&TReginfo::sDecimals, &TReginfo::sQuickHelp, &TReginfo::sBigFileSize, &TReginfo::sBigFileUnit,
              &TReginfo::sOldFilesDType, &TReginfo::sOldFilesTime, &TReginfo::sOldFilesUnit,
              &TReginfo::sSIcons, &TReginfo::sExPaths, &TReginfo::sExFiles, &TReginfo::sFontName,
              &TReginfo::sFontSize, &TReginfo::sCSVSep, &TReginfo::sColVisible, &TReginfo::sVColVisible,
              &TReginfo::sAFColVisible, &TReginfo::sJFilter, &TReginfo::sCFilter})
            EXPECT_EQ(after.r.*field, before.r.*field) << c.name << ": " << (before.r.*field).toStdString();
        EXPECT_EQ(after.sizeType, before.sizeType) << c.name;
        EXPECT_EQ(after.ftSizeType, before.ftSizeType) << c.name;
        EXPECT_EQ(after.sbSizeType, before.sbSizeType) << c.name;
        EXPECT_EQ(after.theme, before.theme) << c.name;
        EXPECT_EQ(after.hardLinks, before.hardLinks) << c.name;
        EXPECT_EQ(after.oneFs, before.oneFs) << c.name;
        EXPECT_EQ(after.minTile, before.minTile) << c.name;
        // Custom types must keep both their count and each name and mask list, in order.
        ASSERT_EQ(after.types.size(), before.types.size()) << c.name;
        for (size_t i = 0; i < after.types.size(); ++i) {
            EXPECT_EQ(after.types[i].sName, before.types[i].sName);
            EXPECT_EQ(after.types[i].sTypes, before.types[i].sTypes);
        }
    }
}

// Each case combines one bad value with one valid change. Save must refuse, show one message,
// switch to the page holding the bad control, and keep even the valid change out of the settings.
TEST_F(OptionsTest, RefusalsSayWhyKeepTheDialogOpenAndChangeNothing) {
    struct Case {
        const char *name;
        std::function<void(ui::TfrmOptions &)> enter;
        const char *message;
        Page page;
    };
    const Case cases[] = {
        {"big size 0", [](ui::TfrmOptions &d) { d.edBFilesSize->setValue(0); },
         "Big File Size must be greater than zero", Page::MiscFilters},
        {"old duration 0", [](ui::TfrmOptions &d) { d.edOFilesTime->setValue(0); },
         "Old File Duration must be greater than zero", Page::MiscFilters},
        {"other separator empty",
         [](ui::TfrmOptions &d) {
             d.rbSepOther->setChecked(true);
             // Two blanks count as an empty separator.
             d.edSep->setText(QStringLiteral("  "));
         },
         "Please enter seperator !", Page::Export},
    };
    for (const Case &c : cases) {
        messages.clear();
        const Snapshot before = Snapshot::Take();
        auto d = Open();
        // Decimals 5 is a valid change; it proves that a refused Save stores nothing at all.
        d->edDec->setValue(5); // a change that must not be kept
        c.enter(*d);
        EXPECT_FALSE(d->Save()) << c.name;
        EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message)}) << c.name;
        EXPECT_EQ(d->CurrentPage(), c.page) << c.name;
        EXPECT_NE(d->result(), QDialog::Accepted) << c.name;
        EXPECT_EQ(Options().registry.sDecimals, before.r.sDecimals) << c.name;
        EXPECT_EQ(Options().registry.sShowTips, before.r.sShowTips) << c.name;
    }
}

TEST_F(OptionsTest, ExclusionListsTakeOnlyWhatScansCanUse) {
    tree.Dir("Temp");
    tree.Dir("caf\xe9");
    auto d = Open();
    // The root folder is refused with the message below.
    picked = "/";
    d->AddExcludedPath();
    EXPECT_EQ(messages.takeFirst(),
              "Please select a sub folder to exclude, root folders cannot be excluded.");
    picked = tree.Path("Temp");
    d->AddExcludedPath();
    // Picking the same folder twice still leaves only one entry.
    d->AddExcludedPath(); // the same folder once
    picked = tree.Path("caf\xe9");
    // This folder is refused with a message that its path cannot be kept in the settings, and it
    // is not added to the list.
    d->AddExcludedPath();
    EXPECT_TRUE(messages.takeFirst().startsWith("The path of this folder cannot be kept in the settings"));
    picked.clear();
    // A cancelled pick adds nothing and gives no message. Otherwise the next takeFirst would meet
    // the wrong text.
    d->AddExcludedPath(); // cancelled
    EXPECT_EQ(Texts(d->lbExPaths), QStringList{QString::fromStdString(tree.Path("Temp/"))});

    struct Typed {
        const char *text;
        const char *message; // empty: taken
    };
    const Typed typed[] = {{"", "Please enter valid filter !"},
                           {"   ", "Please enter valid filter !"},
                           {"[a-", "\"[a-\" is not a valid file name mask: "},
                           {"a|b", "A file name to exclude cannot hold \"|\"."},
                           {"*.bak", ""},
                           {"*.bak", ""}, // kept twice, as typed
                           {"Thumbs.db", ""}};
    for (const Typed &t : typed) {
        d->edExFiles->setText(QString::fromUtf8(t.text));
        d->AddExcludedFile();
        if (*t.message)
            EXPECT_TRUE(!messages.isEmpty() && messages.takeFirst().startsWith(QString::fromUtf8(t.message)))
                << t.text;
        else
            EXPECT_TRUE(messages.isEmpty()) << t.text;
    }
    EXPECT_EQ(Texts(d->lbExFiles), (QStringList{"*.bak", "*.bak", "Thumbs.db"}));
    // Removing row 1 takes out one of the two "*.bak" entries.
    d->lbExFiles->setCurrentRow(1);
    d->RemoveExcludedFile();
    EXPECT_EQ(Texts(d->lbExFiles), (QStringList{"*.bak", "Thumbs.db"}));
    ASSERT_TRUE(d->Save());
    EXPECT_EQ(Options().registry.sExFiles, "*.bak|Thumbs.db|");
    EXPECT_EQ(Options().registry.sExPaths, QString::fromStdString(tree.Path("Temp/") + "|"));

    auto again = Open();
    // Clearing the file list and removing the only path makes Save store both settings as empty
    // strings.
    again->btClearEF->click();
    again->lbExPaths->setCurrentRow(0);
    again->RemoveExcludedPath();
    ASSERT_TRUE(again->Save());
    EXPECT_EQ(Options().registry.sExFiles, "");
    EXPECT_EQ(Options().registry.sExPaths, "");
}

TEST_F(OptionsTest, CustomTypesAreEditedAndThePredefinedListsFollowAtOnce) {
    auto d = Open();
    QTreeWidget *list = d->lvwTypes;
    ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(CustTypeList().size()));
    const int shipped = list->topLevelItemCount();

    // Each refusal, in the order a user may meet them.
    d->SaveType();
    d->EditType();
    list->clearSelection();
    d->DeleteType();
    d->NewType();
    d->SaveType();
    d->edFilter->setText(QStringLiteral("Mine"));
    d->SaveType();
    d->edFilter->setText(QStringLiteral("a|b"));
    d->edFilterType->setText(QStringLiteral("*.x"));
    d->SaveType();
    d->edFilter->setText(QStringLiteral("Mine"));
    d->edFilterType->setText(QStringLiteral("*.[x"));
    d->SaveType();
    EXPECT_EQ(messages.join(QLatin1Char('\n')).toStdString(),
              "Please click \"New Filter\" or select existing one first of all !\n"
              "Please select a filter first of all !\n"
              "Please select a filter to remove from the list !\n"
              "Please enter a filter name\n"
              "Please enter file types (space separated extensions) e.g. *.LOG *.TXT *.MDB\n"
              "A filter name cannot hold \"|\".\n"
              "\"*.[x\" is not a valid file name mask: " +
                  MaskError(std::string("*.[x")).toStdString());
    messages.clear();
    // None of the refused saves added a row.
    EXPECT_EQ(list->topLevelItemCount(), shipped);

    // A new type is stored as the lists read masks: capitals, each followed by a blank.
    d->edFilterType->setText(QStringLiteral(" *.foo   *.Bar "));
    d->SaveType();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    ASSERT_EQ(list->topLevelItemCount(), shipped + 1);
    EXPECT_EQ(list->topLevelItem(shipped)->text(0), "Mine");
    EXPECT_EQ(list->topLevelItem(shipped)->text(1), "*.FOO *.BAR ");
    // After a save the name field is disabled until the next new type or edit.
    EXPECT_FALSE(d->edFilter->isEnabled());

    // A shipped type keeps its name; its masks change.
    int junk = -1;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == "Junk Files")
            junk = i;
    ASSERT_GE(junk, 0);
    // Junk Files is among the first kDefaultTypes rows, which are the shipped types.
    ASSERT_LT(junk, ui::TfrmOptions::kDefaultTypes);
    list->setCurrentItem(list->topLevelItem(junk));
    d->EditType();
    EXPECT_FALSE(d->edFilter->isEnabled());
    d->edFilter->setText(QStringLiteral("Renamed"));
    d->edFilterType->setText(QStringLiteral("*.old *.zzz"));
    d->SaveType();
    EXPECT_EQ(list->topLevelItem(junk)->text(0), "Junk Files");
    EXPECT_EQ(list->topLevelItem(junk)->text(1), "*.OLD *.ZZZ ");

    list->setCurrentItem(list->topLevelItem(junk));
    // Deleting a shipped type is refused, and the row count stays the same.
    d->DeleteType();
    EXPECT_EQ(messages, QStringList{"Default filters cannot be removed, but you can add your own !"});
    EXPECT_EQ(list->topLevelItemCount(), shipped + 1);

    ASSERT_TRUE(d->Save());
    ASSERT_EQ(CustTypeList().size(), static_cast<size_t>(shipped + 1));
    EXPECT_EQ(CustTypeList().back().sName, "Mine");
    // Once saved, the junk mask setting takes the edited masks of Junk Files.
    EXPECT_EQ(Options().registry.sJFilter, "*.OLD *.ZZZ "); // the junk list follows now

    // The user's own type can go again.
    auto again = Open();
    // The user's own type sits after the shipped ones, at index `shipped`, and can be deleted.
    again->lvwTypes->setCurrentItem(again->lvwTypes->topLevelItem(shipped));
    again->DeleteType();
    ASSERT_TRUE(again->Save());
    EXPECT_EQ(CustTypeList().size(), static_cast<size_t>(shipped));
}

TEST_F(OptionsTest, TheCustomTypePickerOpensOptionsAndListsTheTypesAgain) {
    ui::TfrmAddReports picker(nullptr);
    // The types button stays hidden until an opener is set.
    EXPECT_FALSE(picker.TypesButton()->isVisibleTo(&picker));
    picker.SetCustomTypesOpener([] { CustTypeList().push_back({"Added There", "*.ADD "}); });
    EXPECT_TRUE(picker.TypesButton()->isVisibleTo(&picker));
    // The click runs the opener and then lists the types again, so the type the opener appended
    // shows up last.
    picker.TypesButton()->click();
    QListWidget *types = picker.Types();
    ASSERT_GT(types->count(), 0);
    EXPECT_EQ(types->item(types->count() - 1)->text(), "Added There");
}

class OptionsWindowTest : public MainWindowTest {
protected:
    // Snapshot and defaults are set before the main window fixture runs, so the window starts from
    // the install defaults. They are restored only after the window is gone.
    void SetUp() override {
        saved = Snapshot::Take();
        InstallDefaults();
        MainWindowTest::SetUp();
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        saved.Restore();
        ui::SetTheme(0);
    }
    // Returns the given column of the first row whose name matches, or an empty string when no row
    // does.
    QString Cell(const QString &name, int column) const {
        auto *model = window->ListModel();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, ui::colName).data().toString() == name)
                return model->index(r, column).data().toString();
        return {};
    }
    Snapshot saved;
};

TEST_F(OptionsWindowTest, TheWindowFollowsUnitsDecimalsAndColumnsAtOnceAndWritesTheSettings) {
    tree.File("data.bin", 1234567);
    tree.File("sub/x", 10);
    ScanThroughStart(tree.Root());
    EXPECT_TRUE(window->Actions().actOptions->isEnabled());
    // 1234567 / 1048576 is about 1.177, which shows as 1.18 MB under automatic units and the
    // default decimals.
    EXPECT_EQ(Cell("data.bin", ui::colSize), "1.18 MB");
    int writes = 0;
    // Counts the writes instead of storing them: Cancel must cause none, and each Save exactly
    // one.
    window->settingsWriter = [&writes](QString &) {
        ++writes;
        return true;
    };

    // Cancel changes nothing and writes nothing.
    window->optionsRunner = [](ui::TfrmOptions &d) {
        d.cbUnitFF->setCurrentText(QStringLiteral("Bytes"));
        d.btnCancel->click();
    };
    window->Actions().actOptions->trigger();
    EXPECT_EQ(Cell("data.bin", ui::colSize), "1.18 MB");
    EXPECT_EQ(writes, 0);

    window->optionsRunner = [](ui::TfrmOptions &d) {
        EXPECT_EQ(d.CurrentPage(), Page::General);
        d.cbUnitFF->setCurrentText(QStringLiteral("Bytes"));
        Check(d.cbColumns, QStringLiteral("Type"), false);
        Check(d.cbAllFold, QStringLiteral("Path"), false);
        d.btnSave->click();
    };
    window->Actions().actOptions->trigger();
    EXPECT_EQ(Cell("data.bin", ui::colSize), "1234567 bytes");
    EXPECT_TRUE(window->Actions().actBytes->isChecked());
    EXPECT_TRUE(window->List()->isColumnHidden(ui::colType));
    // Unchecking "Path" in the all-folders list hides column 1 of summary page 7.
    EXPECT_TRUE(window->SummaryPage(7)->List()->isColumnHidden(1));
    EXPECT_EQ(writes, 1);

    window->optionsRunner = [](ui::TfrmOptions &d) {
        // The reopened dialog shows the "Type" column unchecked, as it was last saved.
        EXPECT_FALSE(d.cbColumns->item(ui::colType)->checkState() == Qt::Checked);
        d.cbUnitFF->setCurrentText(QStringLiteral("KB"));
        d.edDec->setValue(0);
        Check(d.cbColumns, QStringLiteral("Type"), true);
        d.btnSave->click();
    };
    window->Actions().actOptions->trigger();
    // 1234567 / 1024 is about 1205.6, which rounds to 1206 with 0 decimals.
    EXPECT_EQ(Cell("data.bin", ui::colSize), "1206 KB");
    EXPECT_FALSE(window->List()->isColumnHidden(ui::colType));
    // A positive width means the column comes back usable, not just unhidden at zero width.
    EXPECT_GT(window->List()->columnWidth(ui::colType), 0);

    // A failed write is said.
    window->settingsWriter = [](QString &error) {
        error = QStringLiteral("disk full");
        return false;
    };
    window->optionsRunner = [](ui::TfrmOptions &d) { d.btnSave->click(); };
    messages.clear();
    window->Actions().actOptions->trigger();
    EXPECT_EQ(messages, QStringList{"The settings could not be saved: disk full"});
}

} // namespace kf::test

namespace kf::test {

TEST_F(OptionsWindowTest, FontAndThemeApplyToTheOpenWindowAndBack) {
    QString family;
    window->optionsRunner = [&family](ui::TfrmOptions &d) {
        d.lbFontName->setCurrentIndex(1);
        family = d.lbFontName->currentData().toString();
        d.lbFontSize->setValue(13);
        d.cbTheme->setCurrentIndex(6); // "Sapphire"
        d.btnSave->click();
    };
    window->Actions().actOptions->trigger();
    EXPECT_EQ(window->font().family(), family);
    EXPECT_EQ(window->font().pointSize(), 13);
    EXPECT_EQ(window->List()->font().family(), family);
    EXPECT_TRUE(window->Actions().actTheme[6]->isChecked());
    // Theme 6 changes the application palette itself, not only the checked menu entry.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x1f2a3a));

    window->optionsRunner = [](ui::TfrmOptions &d) {
        EXPECT_EQ(d.cbTheme->currentIndex(), 6);
        // Index 0 goes back to the desktop font, which is stored as "Tahoma" and leaves the window
        // on the application font.
        d.lbFontName->setCurrentIndex(0); // the desktop's font again
        d.cbTheme->setCurrentIndex(0);
        d.btnSave->click();
    };
    window->Actions().actOptions->trigger();
    EXPECT_EQ(window->font(), QApplication::font());
    EXPECT_EQ(Options().registry.sFontName, "Tahoma");
    EXPECT_TRUE(window->Actions().actTheme[0]->isChecked());
}

} // namespace kf::test
