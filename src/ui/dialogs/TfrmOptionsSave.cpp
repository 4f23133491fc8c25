// What the Options dialog shows of the settings, the checks of its buttons, and Save.

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "common/MaskMatch.h"
#include "common/TOptions.h"
#include "common/TSettingsStore.h"
#include "common/TextHelpers.h"
#include "platform/SubFolders.h"
#include "ui/dialogs/TShBrowse.h"
#include "ui/dialogs/TfrmOptions.h"
#include "ui/main/TThemes.h"

namespace kf::ui {

namespace {

// "1" / "0" flags separated by ","; a flag is on when it reads as a number other than zero.
// An empty text: every entry on but `offByDefault`.
void SetChecks(QListWidget *list, const QString &flags, int offByDefault) {
    // Example for a four-entry list with flags "1,0,x": entry 0 is on, entry 1 is off, entry 2 is
    // off because "x" is not a number, and entry 3 is off because it has no part. With
    // offByDefault at -1 and an empty text, every entry is on.
    const QStringList parts = flags.split(QLatin1Char(','));
    for (int i = 0; i < list->count(); ++i) {
        bool on = false;
        if (flags.trimmed().isEmpty()) {
            on = i != offByDefault;
        } else if (i < parts.size()) {
            bool ok = false;
            const double n = parts[i].trimmed().toDouble(&ok);
            on = ok && n != 0;
        }
        list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

// This is the reverse of SetChecks: one "1" or "0" per entry, in list order, such as "1,0,1".
QString Checks(const QListWidget *list) {
    QStringList flags;
    for (int i = 0; i < list->count(); ++i)
        flags << (list->item(i)->checkState() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
    return flags.join(QLatin1Char(','));
}

// Each entry is followed by "|", so ["/a/", "/b/"] becomes "/a/|/b/|" and an empty list becomes
// "". Entries reads it back.
QString Joined(const QListWidget *list) {
    QString text;
    for (int i = 0; i < list->count(); ++i)
        text += list->item(i)->text() + QLatin1Char('|');
    return text;
}

// The entries of a stored "a|b|" list, each trimmed, blanks left out.
QStringList Entries(const QString &stored) {
    return SplitList(stored.trimmed(), QStringLiteral("|"), true);
}

// If neither the text nor the fallback is in the list, the index becomes -1 and nothing is shown
// as selected.
void SelectText(QComboBox *box, const QString &text, const QString &otherwise) {
    const int i = box->findText(text);
    box->setCurrentIndex(i >= 0 ? i : box->findText(otherwise));
}

// Units as the settings keep them and as the lists show them.
QString UnitShown(const QString &stored) {
    if (stored == QLatin1String("GEN"))
        return QStringLiteral("Auto");
    if (stored == QLatin1String("B"))
        return QStringLiteral("Bytes");
    return stored;
}
// This is the reverse of UnitShown, so "Auto" and "Bytes" go back to "GEN" and "B" on Save. Other
// units pass through unchanged.
QString UnitStored(const QString &shown) {
    if (shown == QLatin1String("Auto"))
        return QStringLiteral("GEN");
    if (shown == QLatin1String("Bytes"))
        return QStringLiteral("B");
    return shown;
}

// " 12 " gives 12, while "1.5" or "" gives the fallback.
int WholeNumber(const QString &text, int fallback) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : fallback;
}

// The masks of a type as the extension-list match reads them: a to z in capitals, each mask
// followed by one blank ("*.log *.Txt" becomes "*.LOG *.TXT ").
QString NormalisedMasks(const QString &typed) {
    QString out;
    for (QString mask : typed.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        for (QChar &c : mask)
            if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                c = QChar(c.unicode() - 'a' + 'A');
        out += mask + QLatin1Char(' ');
    }
    return out;
}

} // namespace

// Tests and the opener can set messageSink to catch these texts instead of showing a box.
void TfrmOptions::Message(const QString &text) {
    if (messageSink)
        messageSink(text);
    else
        QMessageBox::information(this, QStringLiteral("Message"), text);
}

bool TfrmOptions::PickFolder(TShBrowse &picker) {
    return folderPicker ? folderPicker(picker) : picker.Execute();
}

// Fills every page from the global options record and the custom type list, clamping or replacing
// values the controls cannot show.
void TfrmOptions::Load(const std::vector<bool> &explorerShown) {
    const TOptions &o = Options();
    const TReginfo &r = o.registry;

    // A stored "7" shows as 5, and text that is not a number shows as 2.
    edDec->setValue(std::clamp(WholeNumber(r.sDecimals, 2), 0, 5));
    chkQHelp->setChecked(r.sQuickHelp == QLatin1String("1"));
    cbSIcons->setChecked(r.sSIcons == QLatin1String("1"));
    cbHardLinksOnce->setChecked(o.iHardLinksOnce != 0);
    cbOneFileSystem->setChecked(o.iOneFileSystem != 0);
    edMinTile->setValue(o.iTreemapMinTile);

    lbExPaths->addItems(Entries(r.sExPaths));
    lbExFiles->addItems(Entries(r.sExFiles));

    // A comma decimal point is read as a dot, so "1,5" gives 1.5. Empty or unreadable text gives
    // 0, which Save then refuses until it is changed.
    QString big = r.sBigFileSize.trimmed();
    big.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double bigSize = big.isEmpty() ? 0 : big.toDouble(&ok);
    edBFilesSize->setValue(ok ? bigSize : 0);
    // Any unit other than "GB" is shown as MB.
    cbBFilesUnit->setCurrentText(r.sBigFileUnit == QLatin1String("GB") ? QStringLiteral("GB")
                                                                       : QStringLiteral("MB"));
    cbOFilesDType->setCurrentText(r.sOldFilesDType == QLatin1String("Accessed") ? QStringLiteral("Accessed")
                                                                                : QStringLiteral("Modified"));
    edOFilesTime->setValue(std::clamp(WholeNumber(r.sOldFilesTime, 0), 0, 10000));
    // An unknown unit would make no file old: the usual one is shown instead.
    SelectText(cbOFilesUnit, r.sOldFilesUnit, QStringLiteral("Months"));

    SelectText(cbUnitFF, UnitShown(o.sSizeType), QStringLiteral("Auto"));
    SelectText(cbUnitSB, UnitShown(o.sSBSizeType), QStringLiteral("Auto"));
    // The folder tree list has no "Auto", so a stored "GEN" is shown as "B", and an unknown unit
    // as "MB".
    SelectText(cbUnitFT, o.sFTSizeType == QLatin1String("GEN") ? QStringLiteral("B") : o.sFTSizeType,
               QStringLiteral("MB"));

    // The shipped "Tahoma" stands for the desktop's font; a family this machine lacks is kept.
    if (r.sFontName.isEmpty() || r.sFontName == QLatin1String("Tahoma")) {
        lbFontName->setCurrentIndex(0);
    } else {
        // A stored family that is not installed is added with its own name as data, so Save writes
        // it back unchanged.
        int i = lbFontName->findData(r.sFontName);
        if (i < 0) {
            lbFontName->addItem(r.sFontName, r.sFontName);
            i = lbFontName->count() - 1;
        }
        lbFontName->setCurrentIndex(i);
    }
    // Unreadable sizes become 8; the rest are clamped to 6–48 pt, the spin box's range.
    lbFontSize->setValue(std::clamp(WholeNumber(r.sFontSize, 8), 6, 48));
    lbFontSize->setEnabled(lbFontName->currentIndex() > 0);
    cbTheme->setCurrentIndex(std::clamp(o.iTheme, 0, kThemeCount - 1));

    // Any other stored value, including an empty one, selects "Other" and is shown in the
    // separator box. An empty "Other" is refused by Save.
    if (r.sCSVSep == QLatin1String(","))
        rbSepComma->setChecked(true);
    else if (r.sCSVSep == QLatin1String(";"))
        rbSepSemi->setChecked(true);
    else if (r.sCSVSep == QLatin1String("Tab"))
        rbSepTab->setChecked(true);
    else
        rbSepOther->setChecked(true);
    edSep->setText(rbSepOther->isChecked() ? r.sCSVSep : QString());
    edSep->setEnabled(rbSepOther->isChecked());
    edDefPath->setText(r.sDefExpPath);

    for (const TCustTypeInfo &type : CustTypeList())
        new QTreeWidgetItem(lvwTypes, {type.sName, type.sTypes});

    sColVisible = r.sColVisible;
    sVColVisible = r.sVColVisible;
    sAFColVisible = r.sAFColVisible;
    // The window's current columns win over the setting; entries past the end of explorerShown are
    // unchecked.
    if (!explorerShown.empty()) {
        for (int i = 0; i < cbColumns->count(); ++i)
            cbColumns->item(i)->setCheckState(i < static_cast<int>(explorerShown.size()) &&
                                                      explorerShown[static_cast<size_t>(i)]
                                                  ? Qt::Checked
                                                  : Qt::Unchecked);
    } else {
        // With no stored flags, every explorer column but the last is on. The viewer behaves the
        // same, and every all-folders column is on.
        SetChecks(cbColumns, r.sColVisible, cbColumns->count() - 1);
    }
    SetChecks(cbVColumns, r.sVColVisible, cbVColumns->count() - 1);
    SetChecks(cbAllFold, r.sAFColVisible, -1);
}

// Every check runs before anything is written, so a refusal leaves the options untouched.
bool TfrmOptions::Save() {
    auto refuse = [this](TPage page, QWidget *control, const QString &text) {
        ShowPage(page);
        control->setFocus();
        Message(text);
        return false;
    };
    // The size checks are done first; each refusal moves to the page of the field at fault and
    // focuses it.
    if (!(edBFilesSize->value() > 0))
        return refuse(TPage::MiscFilters, edBFilesSize,
                      QStringLiteral("Big File Size must be greater than zero"));
    if (edOFilesTime->value() <= 0)
        return refuse(TPage::MiscFilters, edOFilesTime,
                      QStringLiteral("Old File Duration must be greater than zero"));
    if (rbSepOther->isChecked() && edSep->text().trimmed().isEmpty())
        return refuse(TPage::Export, edSep, QStringLiteral("Please enter seperator !"));

    TOptions &o = Options();
    TReginfo &r = o.registry;
    r.sDecimals = QString::number(edDec->value());
    // Tips are always stored as off.
    r.sShowTips = QStringLiteral("0");
    r.sQuickHelp = chkQHelp->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    o.iHardLinksOnce = cbHardLinksOnce->isChecked() ? 1 : 0;
    o.iOneFileSystem = cbOneFileSystem->isChecked() ? 1 : 0;
    o.iTreemapMinTile = edMinTile->value();

    // The C notation, whatever the user's: the settings file is read back anywhere.
    r.sBigFileSize = QString::number(edBFilesSize->value(), 'g', 7);
    r.sBigFileUnit = cbBFilesUnit->currentText();
    r.sOldFilesDType = cbOFilesDType->currentText();
    r.sOldFilesTime = QString::number(edOFilesTime->value());
    r.sOldFilesUnit = cbOFilesUnit->currentText();

    // The folder tree's list already shows stored names ("B", "KB"…), so no UnitStored is needed
    // here.
    o.sFTSizeType = cbUnitFT->currentText();
    o.sSBSizeType = UnitStored(cbUnitSB->currentText());
    o.sSizeType = UnitStored(cbUnitFF->currentText());

    r.sFontName = lbFontName->currentData().toString();
    r.sFontSize = QString::number(lbFontSize->value());
    o.iTheme = cbTheme->currentIndex();
    r.sSIcons = cbSIcons->isChecked() ? QStringLiteral("1") : QStringLiteral("0");

    // The "Other" text is stored exactly as typed, not trimmed.
    r.sCSVSep = rbSepComma->isChecked()  ? QStringLiteral(",")
                : rbSepSemi->isChecked() ? QStringLiteral(";")
                : rbSepTab->isChecked()  ? QStringLiteral("Tab")
                                         : edSep->text();
    r.sExPaths = Joined(lbExPaths);
    r.sExFiles = Joined(lbExFiles);
    // The default path is kept only when its encoded name is an existing folder; otherwise it is
    // stored empty.
    r.sDefExpPath =
        IsFolder(QFile::encodeName(edDefPath->text()).toStdString()) ? edDefPath->text() : QString();

    std::vector<TCustTypeInfo> types;
    for (int i = 0; i < lvwTypes->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = lvwTypes->topLevelItem(i);
        types.push_back({row->text(0), row->text(1)});
    }
    // The global list is replaced in row order. The shipped rows stay first, since DeleteType
    // refuses rows below kDefaultTypes.
    CustTypeList() = std::move(types);
    // The predefined lists (junk, temporary, compressed, pictures, audio, video) follow the
    // edited types now, as the summary and the custom search do.
    FillTypeMasks(r, CustTypeList());

    r.sColVisible = Checks(cbColumns);
    r.sVColVisible = Checks(cbVColumns);
    r.sAFColVisible = Checks(cbAllFold);
    // accept() closes the dialog with OK; the opener then applies and writes the settings.
    accept();
    return true;
}

void TfrmOptions::AddExcludedPath() {
    TShBrowse picker(this, TShBrowse::kExcludeFolder);
    if (!PickFolder(picker))
        return;
    const std::string folder = picker.Folder();
    if (folder.empty())
        return;
    // The root folder cannot be excluded.
    if (folder == "/") {
        Message(QStringLiteral("Please select a sub folder to exclude, root folders cannot be excluded."));
        return;
    }
    const QString path = QString::fromUtf8(folder.data(), static_cast<qsizetype>(folder.size()));
    // The settings are text: a name that is not UTF-8 would not come back as the same folder.
    if (path.toStdString() != folder || path.contains(QLatin1Char('|'))) {
        Message(QStringLiteral("The path of this folder cannot be kept in the settings (its name is not "
                               "UTF-8 text, or it holds \"|\")."));
        return;
    }
    // With a trailing slash on every entry, "/a/b" and "/a/b/" compare equal, so the same folder
    // is never listed twice.
    const QString entry = QString::fromStdString(WithTrailingSlash(folder));
    for (int i = 0; i < lbExPaths->count(); ++i)
        if (lbExPaths->item(i)->text() == entry)
            return;
    lbExPaths->addItem(entry);
}

void TfrmOptions::RemoveExcludedPath() {
    // A list can have a current item that is not selected; only a selected one is removed.
    if (QListWidgetItem *item = lbExPaths->currentItem(); item && item->isSelected())
        delete item;
}

void TfrmOptions::AddExcludedFile() {
    const QString typed = edExFiles->text();
    if (typed.trimmed().isEmpty()) {
        Message(QStringLiteral("Please enter valid filter !"));
        return;
    }
    // A non-empty answer from MaskError is the reason the mask is rejected, and it is shown to the
    // user.
    if (const QString why = MaskError(typed.trimmed()); !why.isEmpty()) {
        Message(QStringLiteral("\"%1\" is not a valid file name mask: %2").arg(typed.trimmed(), why));
        return;
    }
    if (typed.contains(QLatin1Char('|'))) {
        Message(QStringLiteral("A file name to exclude cannot hold \"|\"."));
        return;
    }
    // The untrimmed text is what gets added; only the checks above trim it.
    lbExFiles->addItem(typed);
    edExFiles->clear();
}

void TfrmOptions::RemoveExcludedFile() {
    if (QListWidgetItem *item = lbExFiles->currentItem(); item && item->isSelected())
        delete item;
}

void TfrmOptions::BrowseExportPath() {
    TShBrowse picker(this, {"Browse for Folder", "Select the default folder of exported reports"});
    const QString current = edDefPath->text().trimmed();
    // The folder picker starts at the current path, converted to the file system's byte encoding.
    if (!current.isEmpty())
        picker.SetInitFolder(QFile::encodeName(current).toStdString());
    if (PickFolder(picker) && !picker.Folder().empty())
        edDefPath->setText(DisplayName(picker.Folder()));
}

// Ends New or Modify: forgets the row, and empties and disables both edit fields.
void TfrmOptions::LeaveTypeMode() {
    mTypeMode = TTypeMode::None;
    mTypeRow = -1;
    edFilter->clear();
    edFilterType->clear();
    edFilter->setEnabled(false);
    edFilterType->setEnabled(false);
}

void TfrmOptions::NewType() {
    mTypeMode = TTypeMode::New;
    // A new type has no row yet; SaveType adds one.
    mTypeRow = -1;
    edFilter->setEnabled(true);
    edFilterType->setEnabled(true);
    edFilter->clear();
    edFilterType->clear();
    edFilter->setFocus();
}

void TfrmOptions::EditType() {
    QTreeWidgetItem *row = lvwTypes->currentItem();
    if (!row || !row->isSelected()) {
        Message(QStringLiteral("Please select a filter first of all !"));
        return;
    }
    mTypeMode = TTypeMode::Modify;
    mTypeRow = lvwTypes->indexOfTopLevelItem(row);
    edFilter->setText(row->text(0));
    edFilterType->setText(row->text(1));
    // The shipped types, rows below kDefaultTypes, keep their names, so only their masks can be
    // edited.
    edFilter->setEnabled(mTypeRow >= kDefaultTypes);
    edFilterType->setEnabled(true);
    edFilterType->setFocus();
}

void TfrmOptions::SaveType() {
    if (mTypeMode == TTypeMode::None) {
        Message(QStringLiteral("Please click \"New Filter\" or select existing one first of all !"));
        return;
    }
    const QString name = edFilter->text().trimmed();
    const QString masks = edFilterType->text().trimmed();
    if (name.isEmpty()) {
        edFilter->setFocus();
        Message(QStringLiteral("Please enter a filter name"));
        return;
    }
    if (masks.isEmpty()) {
        edFilterType->setFocus();
        Message(
            QStringLiteral("Please enter file types (space separated extensions) e.g. *.LOG *.TXT *.MDB"));
        return;
    }
    // The filters file keeps one type a line, its name ending at the first "|".
    if (name.contains(QLatin1Char('|'))) {
        edFilter->setFocus();
        Message(QStringLiteral("A filter name cannot hold \"|\"."));
        return;
    }
    // Each blank-separated mask is checked on its own, and the first bad one is reported.
    for (const QString &mask : masks.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (const QString why = MaskError(mask); !why.isEmpty()) {
            edFilterType->setFocus();
            Message(QStringLiteral("\"%1\" is not a valid file name mask: %2").arg(mask, why));
            return;
        }
    const QString stored = NormalisedMasks(masks);
    if (mTypeMode == TTypeMode::New) {
        auto *row = new QTreeWidgetItem(lvwTypes, {name, stored});
        // The new row becomes current, so it is the one "Edit Selected" or "Delete" acts on next.
        lvwTypes->setCurrentItem(row);
    } else if (QTreeWidgetItem *row = lvwTypes->topLevelItem(mTypeRow)) {
        if (mTypeRow >= kDefaultTypes)
            row->setText(0, name);
        row->setText(1, stored);
    }
    LeaveTypeMode();
}

void TfrmOptions::DeleteType() {
    QTreeWidgetItem *row = lvwTypes->currentItem();
    if (!row || !row->isSelected()) {
        Message(QStringLiteral("Please select a filter to remove from the list !"));
        return;
    }
    const int index = lvwTypes->indexOfTopLevelItem(row);
    if (index < kDefaultTypes) {
        Message(QStringLiteral("Default filters cannot be removed, but you can add your own !"));
        return;
    }
    // Keeps mTypeRow on the same row after the deletion: deleting row 20 while editing row 22
    // makes it 21, and deleting the edited row ends the edit.
    if (mTypeMode == TTypeMode::Modify && mTypeRow == index)
        LeaveTypeMode();
    else if (mTypeMode == TTypeMode::Modify && mTypeRow > index)
        --mTypeRow;
    delete row;
}

} // namespace kf::ui
