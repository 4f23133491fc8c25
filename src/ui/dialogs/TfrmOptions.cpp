// The Options dialog's frame and pages; what they load and save is in TfrmOptionsSave.cpp.

#include "ui/dialogs/TfrmOptions.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>

#include "ui/main/TIcons.h"
#include "ui/main/TThemes.h"

namespace kf::ui {

namespace {

// A size limit with as many decimals as it needs ("100", "1.5"), in the user's notation.
class TLimitSpin : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;
    // Seven significant digits in the 'g' format drop trailing zeros: 100 shows as "100" and 1.5
    // as "1.5" (or "1,5" in a locale that uses a comma).
    QString textFromValue(double value) const override { return locale().toString(value, 'g', 7); }
};

// Each page is a captioned group box that is a child of the dialog, and the QStackedWidget takes
// it over later.
QGroupBox *Page(const QString &caption, QWidget *parent) {
    auto *box = new QGroupBox(caption, parent);
    return box;
}

// The combo box lists the given entries in order, and each entry's index is its position in the
// list.
QComboBox *Choice(QWidget *parent, const QStringList &entries) {
    auto *box = new QComboBox(parent);
    box->addItems(entries);
    return box;
}

// Every entry starts unchecked and can be checked by the user; Load sets the real states
// afterwards.
QListWidget *CheckList(QWidget *parent, const QStringList &entries) {
    auto *list = new QListWidget(parent);
    for (const QString &e : entries) {
        auto *item = new QListWidgetItem(e, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    return list;
}

QPushButton *SmallButton(const QString &text, QWidget *parent) {
    auto *b = new QPushButton(text, parent);
    // The width is the text's width plus 28 pixels of padding, so "+" and "-" stay narrow and
    // "Reset" still fits.
    b->setFixedWidth(b->fontMetrics().horizontalAdvance(text) + 28);
    return b;
}

} // namespace

// The captions are indexed by the enum value, so their order must match TPage, the page array in
// the constructor and the tree rows.
QString TfrmOptions::PageCaption(TPage page) {
    static const char *const captions[kPages] = {
        "General",       "Display Unit",        "Exclude",
        "Misc. Filters", "Show / Hide Columns", "Custom Types / Filters",
        "Export Report", "Font and Theme"};
    return QString::fromLatin1(captions[static_cast<int>(page)]);
}

// The position of each caption is the position of its flag in the "ColVisible" text that Load and
// Save read and write, so reordering these changes what the stored flags mean.
const QStringList &TfrmOptions::ExplorerColumns() {
    static const QStringList list{"Name",       "% of Parent",  "Size",          "Size on Disk",
                                  "Folders",    "Files",        "Type",          "Last Modified",
                                  "Attributes", "Created Date", "Last Accessed", "DOS Name"};
    return list;
}

// Same positional rule as above, for the "VColVisible" flags.
const QStringList &TfrmOptions::ViewerColumns() {
    static const QStringList list{"Name",          "Path",          "Type",       "Size",
                                  "Size on Disk",  "Last Modified", "Attributes", "Created Date",
                                  "Last Accessed", "DOS Name"};
    return list;
}

// Same positional rule, for the "AFColVisible" flags.
const QStringList &TfrmOptions::AllFolderColumns() {
    static const QStringList list{"Name",         "Path",  "% of Parent", "Size",
                                  "Size on Disk", "Files", "Folders",     "Last Modified"};
    return list;
}

// Builds the banner, the navigation tree and every page, then calls Load. Load fills controls that
// the Build functions create, so it must come after them.
TfrmOptions::TfrmOptions(QWidget *parent, const std::vector<bool> &explorerShown) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Options"));
    ApplyUserFont(*this);

    // The banner.
    auto *banner = new QFrame(this);
    banner->setAutoFillBackground(true);
    banner->setBackgroundRole(QPalette::Base);
    banner->setFrameShape(QFrame::StyledPanel);
    auto *picture = new QLabel(banner);
    picture->setPixmap(ThemeIcon(QStringLiteral("preferences-system"), QStringLiteral("O"), QColor(0x5a6a7a))
                           .pixmap(40, 40));
    // The shown title has one ampersand: "Configuration & Settings".
    auto *title = new QLabel(
        QStringLiteral("Configuration && Settings").replace(QLatin1String("&&"), QLatin1String("&")), banner);
    QFont big = title->font();
    big.setBold(true);
    // The title is 1.3 times the label's font size: 10 pt becomes 13 pt.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    title->setFont(big);
    auto *bannerRow = new QHBoxLayout(banner);
    bannerRow->addWidget(picture);
    bannerRow->addWidget(title, 1);

    // The navigation tree and the pages.
    tvwOptions = new QTreeWidget(this);
    tvwOptions->setHeaderHidden(true);
    tvwOptions->setRootIsDecorated(false);
    tvwOptions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvwOptions->setSelectionBehavior(QAbstractItemView::SelectRows);
    mPages = new QStackedWidget(this);
    // Stack index, tree row and TPage value are the same number for each page, so this array must
    // follow the enum order.
    QWidget *pages[kPages] = {BuildGeneral(), BuildDisplayUnit(), BuildExclude(), BuildMiscFilters(),
                              BuildColumns(), BuildFilters(),     BuildExport(),  BuildFont()};
    for (int i = 0; i < kPages; ++i) {
        mPages->addWidget(pages[i]);
        // One top-level tree item per page, added in step with the stack, so indexOfTopLevelItem
        // maps a tree item straight to its page.
        new QTreeWidgetItem(tvwOptions, {PageCaption(static_cast<TPage>(i))});
    }
    int widest = 0;
    for (int i = 0; i < kPages; ++i)
        widest =
            std::max(widest, tvwOptions->fontMetrics().horizontalAdvance(PageCaption(static_cast<TPage>(i))));
    // The tree is sized to the widest caption plus 32 pixels, so it neither scrolls nor grows with
    // the dialog.
    tvwOptions->setFixedWidth(widest + 32);
    // current is null when the tree loses its current item; the stack is left as it is then.
    connect(tvwOptions, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        if (current)
            mPages->setCurrentIndex(tvwOptions->indexOfTopLevelItem(current));
    });

    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    // A refused Save shows a message and keeps the dialog open; a successful one calls accept()
    // itself. So the result is not needed here.
    connect(btnSave, &QPushButton::clicked, this, [this] { (void)Save(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *middle = new QHBoxLayout;
    middle->addWidget(tvwOptions);
    middle->addWidget(mPages, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(banner);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);

    // Load only fills controls; nothing is written until Save.
    Load(explorerShown);
    // Every opening starts on the General page.
    ShowPage(TPage::General);
    resize(760, 500);
}

TfrmOptions::~TfrmOptions() = default;

void TfrmOptions::ShowPage(TPage page) {
    // Setting the stack index directly as well covers the case where this item is already current,
    // since no currentItemChanged signal fires then.
    tvwOptions->setCurrentItem(tvwOptions->topLevelItem(static_cast<int>(page)));
    mPages->setCurrentIndex(static_cast<int>(page));
}

TfrmOptions::TPage TfrmOptions::CurrentPage() const {
    // The cast is valid because the stack holds exactly kPages pages in enum order.
    return static_cast<TPage>(mPages->currentIndex());
}

QWidget *TfrmOptions::BuildGeneral() {
    QGroupBox *gbGeneral = Page(QStringLiteral("General Preferences"), this);
    cbSIcons = new QCheckBox(
        QStringLiteral("Don't use the desktop's file type icons (recommended for faster scan)"), gbGeneral);
    chkQHelp = new QCheckBox(QStringLiteral("Show Getting Started guide on start up"), gbGeneral);
    cbHardLinksOnce = new QCheckBox(QStringLiteral("Count hard-linked files once"), gbGeneral);
    cbHardLinksOnce->setToolTip(
        QStringLiteral("A file with several names (hard links) takes its space once; count its size at "
                       "the first name met only"));
    cbOneFileSystem =
        new QCheckBox(QStringLiteral("Stay on the file system of the analysed folder"), gbGeneral);
    cbOneFileSystem->setToolTip(
        QStringLiteral("Leave out the file systems mounted below the analysed folder (other disks, network "
                       "shares, /proc)"));
    edMinTile = new QSpinBox(gbGeneral);
    // The smallest tile can be from 1 to 64 pixels.
    edMinTile->setRange(1, 64);
    edMinTile->setSuffix(QStringLiteral(" pixels"));
    edMinTile->setToolTip(
        QStringLiteral("Files and folders whose tile would be smaller than this each way are drawn as part "
                       "of their folder's area"));
    auto *tile = new QHBoxLayout;
    tile->addWidget(new QLabel(QStringLiteral("Smallest treemap tile"), gbGeneral));
    tile->addWidget(edMinTile);
    tile->addStretch(1);

    auto *layout = new QVBoxLayout(gbGeneral);
    // The two display options come first, above the "Scanning" heading.
    for (QWidget *w : {static_cast<QWidget *>(cbSIcons), static_cast<QWidget *>(chkQHelp)})
        layout->addWidget(w);
    layout->addSpacing(8);
    layout->addWidget(new QLabel(QStringLiteral("<b>Scanning</b>"), gbGeneral));
    layout->addWidget(cbHardLinksOnce);
    layout->addWidget(cbOneFileSystem);
    layout->addSpacing(8);
    layout->addLayout(tile);
    layout->addStretch(1);
    return gbGeneral;
}

QWidget *TfrmOptions::BuildDisplayUnit() {
    QGroupBox *gbSZU = Page(QStringLiteral("Size Display Unit"), this);
    const QStringList units{"Auto", "Bytes", "KB", "MB", "GB"};
    cbUnitFF = Choice(gbSZU, units);
    cbUnitSB = Choice(gbSZU, units);
    cbUnitFT = Choice(gbSZU, {"B", "KB", "MB", "GB"});
    edDec = new QSpinBox(gbSZU);
    // Zero to five decimal places, the same range Load clamps the stored value to.
    edDec->setRange(0, 5);
    // Read-only text: only the arrows change it.
    edDec->findChild<QLineEdit *>()->setReadOnly(true);
    auto *form = new QFormLayout(gbSZU);
    // The combo boxes keep their natural width and do not stretch across the page.
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->addRow(QStringLiteral("All Disk Reports"), cbUnitFF);
    form->addRow(QStringLiteral("Disk Report Summary"), cbUnitSB);
    form->addRow(QStringLiteral("Folder Tree"), cbUnitFT);
    form->addRow(QStringLiteral("Decimal Places"), edDec);
    return gbSZU;
}

QWidget *TfrmOptions::BuildExclude() {
    QGroupBox *gbExclude = Page(QStringLiteral("Exclude"), this);
    lbExPaths = new QListWidget(gbExclude);
    tbAddPath = SmallButton(QStringLiteral("+"), gbExclude);
    tbRemPath = SmallButton(QStringLiteral("-"), gbExclude);
    tbAddPath->setToolTip(QStringLiteral("Add a folder that scans leave out"));
    tbRemPath->setToolTip(QStringLiteral("Remove the selected folder from the list"));
    connect(tbAddPath, &QPushButton::clicked, this, &TfrmOptions::AddExcludedPath);
    connect(tbRemPath, &QPushButton::clicked, this, &TfrmOptions::RemoveExcludedPath);

    edExFiles = new QLineEdit(gbExclude);
    // A typed file name mask is limited to 255 characters.
    edExFiles->setMaxLength(255);
    lbExFiles = new QListWidget(gbExclude);
    btAddEF = SmallButton(QStringLiteral("+"), gbExclude);
    btRemoveEF = SmallButton(QStringLiteral("-"), gbExclude);
    btClearEF = SmallButton(QStringLiteral("Reset"), gbExclude);
    connect(btAddEF, &QPushButton::clicked, this, &TfrmOptions::AddExcludedFile);
    connect(edExFiles, &QLineEdit::returnPressed, this, &TfrmOptions::AddExcludedFile);
    connect(btRemoveEF, &QPushButton::clicked, this, &TfrmOptions::RemoveExcludedFile);
    // "Reset" empties the whole file-name list at once; the change is kept only if Save is
    // pressed.
    connect(btClearEF, &QPushButton::clicked, lbExFiles, &QListWidget::clear);

    auto *grid = new QGridLayout(gbExclude);
    grid->addWidget(new QLabel(QStringLiteral("Exclude Paths"), gbExclude), 0, 0, 1, 2);
    // The path list covers rows 1 to 3 and the file list rows 6 to 8, so their buttons sit in the
    // column beside them.
    grid->addWidget(lbExPaths, 1, 0, 3, 1);
    grid->addWidget(tbAddPath, 1, 1);
    grid->addWidget(tbRemPath, 2, 1);
    grid->addWidget(
        new QLabel(QStringLiteral("File Names to exclude (e.g. Autoexec.bat, *.txt, ??a.txt)"), gbExclude), 4,
        0, 1, 2);
    grid->addWidget(edExFiles, 5, 0);
    grid->addWidget(btAddEF, 5, 1);
    grid->addWidget(lbExFiles, 6, 0, 3, 1);
    grid->addWidget(btRemoveEF, 6, 1);
    grid->addWidget(btClearEF, 7, 1);
    // Rows 3 and 8 take the extra height, which keeps the buttons at the top of each list and lets
    // the lists grow.
    grid->setRowStretch(3, 1);
    grid->setRowStretch(8, 1);
    return gbExclude;
}

QWidget *TfrmOptions::BuildMiscFilters() {
    QGroupBox *gbMiscFilt = Page(QStringLiteral("Misc. Filters"), this);
    auto *big = new QGroupBox(QStringLiteral("Big Files Filter"), gbMiscFilt);
    edBFilesSize = new TLimitSpin(big);
    // Zero is allowed here but refused by Save. Two decimals means values are kept to hundredths,
    // such as 1.25.
    edBFilesSize->setRange(0, 10000);
    edBFilesSize->setDecimals(2);
    edBFilesSize->setSingleStep(1);
    cbBFilesUnit = Choice(big, {"MB", "GB"});
    auto *bigRow = new QHBoxLayout(big);
    bigRow->addWidget(new QLabel(QStringLiteral("Search for files bigger than"), big));
    bigRow->addWidget(edBFilesSize);
    bigRow->addWidget(cbBFilesUnit);
    bigRow->addStretch(1);

    auto *old = new QGroupBox(QStringLiteral("Old Files Filter"), gbMiscFilt);
    cbOFilesDType = Choice(old, {"Accessed", "Modified"});
    edOFilesTime = new QSpinBox(old);
    // As with the big-file size, 0 can be entered but Save refuses it.
    edOFilesTime->setRange(0, 10000);
    edOFilesTime->findChild<QLineEdit *>()->setReadOnly(true);
    cbOFilesUnit = Choice(old, {"Days", "Months", "Years"});
    auto *oldRow = new QHBoxLayout(old);
    oldRow->addWidget(new QLabel(QStringLiteral("Search for files not"), old));
    oldRow->addWidget(cbOFilesDType);
    oldRow->addWidget(new QLabel(QStringLiteral("for more than"), old));
    oldRow->addWidget(edOFilesTime);
    oldRow->addWidget(cbOFilesUnit);
    oldRow->addStretch(1);

    auto *layout = new QVBoxLayout(gbMiscFilt);
    layout->addWidget(big);
    layout->addWidget(old);
    layout->addStretch(1);
    return gbMiscFilt;
}

QWidget *TfrmOptions::BuildColumns() {
    QGroupBox *gbColumns = Page(QStringLiteral("Show / Hide Columns"), this);
    // The three lists get their captions from the static column lists, so the check positions
    // match the stored flags.
    cbColumns = CheckList(gbColumns, ExplorerColumns());
    cbVColumns = CheckList(gbColumns, ViewerColumns());
    cbAllFold = CheckList(gbColumns, AllFolderColumns());
    auto *grid = new QGridLayout(gbColumns);
    // The captions and lists are placed side by side, one grid column each, with captions in row 0
    // and lists in row 1.
    const std::pair<const char *, QListWidget *> lists[] = {{"File Explorer Columns", cbColumns},
                                                            {"File Viewer Columns", cbVColumns},
                                                            {"All Folders and SubFolders List", cbAllFold}};
    int column = 0;
    for (const auto &[caption, list] : lists) {
        auto *label = new QLabel(QString::fromLatin1(caption), gbColumns);
        label->setWordWrap(true);
        grid->addWidget(label, 0, column);
        grid->addWidget(list, 1, column);
        ++column;
    }
    return gbColumns;
}

QWidget *TfrmOptions::BuildFilters() {
    QGroupBox *gbFilters = Page(QStringLiteral("Custom Types / Filters"), this);
    lvwTypes = new QTreeWidget(gbFilters);
    lvwTypes->setHeaderLabels({QStringLiteral("Filter"), QStringLiteral("Types")});
    lvwTypes->setRootIsDecorated(false);
    lvwTypes->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwTypes->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwTypes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The first column is 170 pixels wide, so long mask lists in "Types" get the rest.
    lvwTypes->setColumnWidth(0, 170);
    // A double-click on a row works like "Edit Selected".
    connect(lvwTypes, &QTreeWidget::itemDoubleClicked, this, [this] { EditType(); });
    edFilter = new QLineEdit(gbFilters);
    edFilter->setPlaceholderText(QStringLiteral("Name of the type"));
    edFilterType = new QLineEdit(gbFilters);
    edFilterType->setPlaceholderText(QStringLiteral("*.LOG *.TXT *.MDB"));
    // Both edit fields stay disabled until "New" or "Edit Selected" starts a type mode;
    // LeaveTypeMode disables them again.
    edFilter->setEnabled(false);
    edFilterType->setEnabled(false);
    btnNewType = new QPushButton(QStringLiteral("&New"), gbFilters);
    btnDeleteType = new QPushButton(QStringLiteral("&Delete"), gbFilters);
    btnSaveType = new QPushButton(QStringLiteral("&Save"), gbFilters);
    btnEditType = new QPushButton(QStringLiteral("&Edit Selected"), gbFilters);
    connect(btnNewType, &QPushButton::clicked, this, &TfrmOptions::NewType);
    connect(btnDeleteType, &QPushButton::clicked, this, &TfrmOptions::DeleteType);
    connect(btnSaveType, &QPushButton::clicked, this, &TfrmOptions::SaveType);
    connect(btnEditType, &QPushButton::clicked, this, &TfrmOptions::EditType);

    auto *edits = new QFormLayout;
    edits->addRow(QStringLiteral("Filter"), edFilter);
    edits->addRow(QStringLiteral("Types"), edFilterType);
    auto *buttons = new QHBoxLayout;
    // Buttons are laid out in the order New, Edit, Save, Delete, not the order they were created
    // in.
    for (QPushButton *b : {btnNewType, btnEditType, btnSaveType, btnDeleteType})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto *hint = new QLabel(QStringLiteral("Types are file name masks separated by blanks, in capitals, "
                                           "e.g. *.LOG *.TXT *.MDB"),
                            gbFilters);
    hint->setWordWrap(true);
    auto *layout = new QVBoxLayout(gbFilters);
    layout->addWidget(lvwTypes, 1);
    layout->addLayout(edits);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    return gbFilters;
}

QWidget *TfrmOptions::BuildExport() {
    QGroupBox *gbExport = Page(QStringLiteral("Export Report"), this);
    auto *sep = new QGroupBox(QStringLiteral("CSV Seperator"), gbExport);
    rbSepComma = new QRadioButton(QStringLiteral("Comma"), sep);
    rbSepSemi = new QRadioButton(QStringLiteral("Semicolon"), sep);
    rbSepTab = new QRadioButton(QStringLiteral("Tab"), sep);
    rbSepOther = new QRadioButton(QStringLiteral("Other"), sep);
    edSep = new QLineEdit(sep);
    // A separator of your own may be up to ten characters, in a box about six "M" characters wide.
    edSep->setMaxLength(10);
    edSep->setFixedWidth(edSep->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 6);
    // The box is enabled only while "Other" is checked; Load also sets this at the start, since
    // toggled fires only on a change.
    connect(rbSepOther, &QRadioButton::toggled, edSep, &QWidget::setEnabled);
    auto *sepRow = new QHBoxLayout(sep);
    for (QWidget *w : {static_cast<QWidget *>(rbSepComma), static_cast<QWidget *>(rbSepSemi),
                       static_cast<QWidget *>(rbSepTab), static_cast<QWidget *>(rbSepOther),
                       static_cast<QWidget *>(edSep)})
        sepRow->addWidget(w);
    sepRow->addStretch(1);

    edDefPath = new QLineEdit(gbExport);
    btnBrowse = new QPushButton(QStringLiteral("Browse"), gbExport);
    connect(btnBrowse, &QPushButton::clicked, this, &TfrmOptions::BrowseExportPath);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(edDefPath, 1);
    pathRow->addWidget(btnBrowse);
    // The hint matches Save, which stores the path only when it names an existing folder.
    auto *hint = new QLabel(QStringLiteral("Reports are offered in this folder first; a folder that does not "
                                           "exist is not kept."),
                            gbExport);
    hint->setWordWrap(true);

    auto *layout = new QVBoxLayout(gbExport);
    layout->addWidget(sep);
    layout->addWidget(new QLabel(QStringLiteral("Default Path"), gbExport));
    layout->addLayout(pathRow);
    layout->addWidget(hint);
    layout->addStretch(1);
    return gbExport;
}

QWidget *TfrmOptions::BuildFont() {
    QGroupBox *gbFont = Page(QStringLiteral("Font and Theme"), this);
    lbFontName = new QComboBox(gbFont);
    // The first entry shows "Desktop default" but carries "Tahoma" as its data. Save writes that
    // data, and Load reads it back as the desktop's font.
    lbFontName->addItem(QStringLiteral("Desktop default"), QStringLiteral("Tahoma"));
    // Private system families are left out. Each entry's data is its family name, which Save
    // stores.
    for (const QString &family : QFontDatabase::families())
        if (!QFontDatabase::isPrivateFamily(family))
            lbFontName->addItem(family, family);
    lbFontSize = new QSpinBox(gbFont);
    lbFontSize->setRange(6, 48);
    lbFontSize->setSuffix(QStringLiteral(" pt"));
    // The desktop's font comes in the desktop's size.
    connect(lbFontName, &QComboBox::currentIndexChanged, this,
            [this](int index) { lbFontSize->setEnabled(index > 0); });
    cbTheme = new QComboBox(gbFont);
    // Each theme's index in the list is its theme number; Load and Save use the index directly.
    for (int t = 0; t < kThemeCount; ++t)
        cbTheme->addItem(ThemeCaption(t));
    auto *form = new QFormLayout(gbFont);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->addRow(QStringLiteral("Font"), lbFontName);
    form->addRow(QStringLiteral("Size"), lbFontSize);
    form->addRow(QStringLiteral("Visual theme"), cbTheme);
    return gbFont;
}

} // namespace kf::ui
