/*
 * Builds the Custom Search dialog and checks what the user entered. The constructor creates every
 * control as a public member, sets its defaults and wires the rules that enable or disable
 * controls. StartSearch validates the path, size and masks, remembers the path and accepts; it is
 * the only place mCanceled becomes false. After exec returns, the caller reads Canceled and
 * ScanPath, then calls ApplyCriteria to copy the controls' state into the engine's fields. Warn
 * and Browse use the messageSink and folderChooser hooks when they are set, and otherwise a
 * warning box and the folder browser.
 */
#include "ui/dialogs/TfrmSearch.h"

#include <algorithm>

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>

#include "common/CustPathList.h"
#include "common/MaskMatch.h"
#include "common/TCustTypeInfo.h"
#include "common/TOptions.h"
#include "common/Timestamp.h"
#include "engine/TKestrafold.h"
#include "ui/dialogs/TfrmFoldBrow.h"
#include "ui/main/TThemes.h"

namespace kf::ui {

namespace {

// Day, month and year as two, two and four digits, in the locale's order and with its
// separator, so that every date has the same width in the box.
QString DateFormat() {
    // The locale's short format gives only the order of the parts and the separator; the widths
    // are fixed here. For example "M/d/yy" has M at 0, d at 2 and y at 4, which gives
    // "MM/dd/yyyy".
    const QString shortFormat = QLocale().dateFormat(QLocale::ShortFormat);
    QChar separator = QLatin1Char('/');
    // The separator is the first character that is not a letter, a space or a quote (a quote opens
    // literal text in Qt formats); '/' stays when there is none.
    for (const QChar c : shortFormat)
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\'')) {
            separator = c;
            break;
        }
    struct Part {
        qsizetype at;
        QString text;
    };
    Part parts[] = {{shortFormat.indexOf(QLatin1Char('d')), QStringLiteral("dd")},
                    {shortFormat.indexOf(QLatin1Char('M')), QStringLiteral("MM")},
                    {shortFormat.indexOf(QLatin1Char('y')), QStringLiteral("yyyy")}};
    // Orders the three parts by where their letter first occurs; a letter absent from the format
    // has index -1 and so sorts first.
    std::sort(std::begin(parts), std::end(parts), [](const Part &a, const Part &b) { return a.at < b.at; });
    return parts[0].text + separator + parts[1].text + separator + parts[2].text;
}

QDateEdit *DateBox(QWidget *parent) {
    // Starts on today's date, in the fixed-width format, with a calendar drop-down.
    auto *box = new QDateEdit(QDate::currentDate(), parent);
    box->setDisplayFormat(DateFormat());
    box->setCalendarPopup(true);
    return box;
}

// The masks of a criteria text, blank pieces left out.
QStringList Masks(const QString &criteria) {
    QStringList masks;
    TKestrafold::SplitStr(criteria, masks, QStringLiteral(" "));
    // Drops any empty pieces the split returns, so they are neither counted as masks nor passed to
    // MaskError.
    masks.removeAll(QString());
    return masks;
}

} // namespace

TfrmSearch::TfrmSearch(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Custom Search"));

    ApplyUserFont(*this); // as in the main window

    // sPanel1: picture, title and subtitle on the window colour of a banner.
    auto *sPanel1 = new QFrame(this);
    sPanel1->setAutoFillBackground(true);
    sPanel1->setBackgroundRole(QPalette::Base);
    sPanel1->setFrameShape(QFrame::StyledPanel);
    auto *Image1 = new QLabel(sPanel1);
    // Falls back to a standard style icon when the icon theme has no search picture.
    QIcon picture = QIcon::fromTheme(QStringLiteral("system-search"));
    if (picture.isNull())
        picture = style()->standardIcon(QStyle::SP_FileDialogContentsView);
    Image1->setPixmap(picture.pixmap(40, 40));
    auto *Label19 = new QLabel(QStringLiteral("Custom Search"), sPanel1);
    QFont titleFont = Label19->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    Label19->setFont(titleFont);
    auto *Label4 = new QLabel(QStringLiteral("Search files with your own filters"), sPanel1);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(Label19);
    titles->addWidget(Label4);
    auto *banner = new QHBoxLayout(sPanel1);
    banner->addWidget(Image1);
    banner->addLayout(titles, 1);

    // GroupBox1: where and which names.
    auto *GroupBox1 = new QGroupBox(QStringLiteral("Search criteria"), this);
    cbPath = new QComboBox(GroupBox1);
    cbPath->setEditable(true);
    // Typed paths are not added to the list on Enter; the list grows only through AddCustPath in
    // StartSearch.
    cbPath->setInsertPolicy(QComboBox::NoInsert);
    cbPath->addItems(CustPaths());
    // No remembered path is preselected, so the box starts blank and StartSearch refuses it until
    // a path is typed, picked or browsed.
    cbPath->setCurrentIndex(-1);
    cbPath->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    btnBrowse = new QPushButton(QStringLiteral("&Browse"), GroupBox1);
    btnBrowse->setToolTip(QStringLiteral("Click to select a drive or folder"));
    edSearch = new QLineEdit(QStringLiteral("*.*"), GroupBox1);
    edSearch->setMaxLength(255);
    edSearch->setToolTip(QStringLiteral("You can either select search criteria from list or enter it here"));
    auto *Label1 = new QLabel(QStringLiteral("Search Path"), GroupBox1);
    Label1->setBuddy(cbPath);
    auto *Label2 = new QLabel(QStringLiteral("File name and ext."), GroupBox1);
    Label2->setBuddy(edSearch);

    lvwTypes = new QTreeWidget(GroupBox1);
    lvwTypes->setHeaderLabels({QStringLiteral("Filter (Custom Type)"), QStringLiteral("Types (Extensions)")});
    lvwTypes->setRootIsDecorated(false);
    lvwTypes->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwTypes->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwTypes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwTypes->setColumnWidth(0, 150);
    lvwTypes->setColumnWidth(1, 450);
    lvwTypes->setMinimumWidth(604);
    lvwTypes->setFixedHeight(140);
    FillTypes();
    auto *Label9 = new QLabel(
        QStringLiteral("NOTE: To add or modify custom types (filters), goto Options window from Tools menu."),
        GroupBox1);
    Label9->setWordWrap(true);
    btnTypes = new QPushButton(QStringLiteral("Custom &Types..."), GroupBox1);
    btnTypes->setToolTip(QStringLiteral("Add or change custom types in the Options window"));
    // Stays hidden until SetCustomTypesOpener supplies an opener.
    btnTypes->hide();
    connect(btnTypes, &QPushButton::clicked, this, [this] {
        if (mOpenTypes)
            mOpenTypes();
        // Reads CustTypeList again after the opener returns, so changes made there show at once.
        FillTypes();
    });

    auto *criteria = new QGridLayout(GroupBox1);
    criteria->addWidget(Label1, 0, 0);
    criteria->addWidget(cbPath, 0, 1);
    criteria->addWidget(btnBrowse, 0, 2);
    criteria->addWidget(Label2, 1, 0);
    criteria->addWidget(edSearch, 1, 1, 1, 2);
    criteria->addWidget(lvwTypes, 2, 0, 1, 3);
    criteria->addWidget(Label9, 3, 0, 1, 2);
    criteria->addWidget(btnTypes, 3, 2);
    criteria->setColumnStretch(1, 1);

    // sGroupBox1: size.
    auto *sGroupBox1 = new QGroupBox(QStringLiteral("File Size"), this);
    rbSAllFiles = new QRadioButton(QStringLiteral("All Sizes"), sGroupBox1);
    rbSSel = new QRadioButton(QStringLiteral("Selected"), sGroupBox1);
    rbSAllFiles->setChecked(true);
    cbFZ = new QComboBox(sGroupBox1);
    cbFZ->addItems({QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"), QStringLiteral(">="),
                    QStringLiteral("<=")});
    // When a size is chosen, the default is more than 1 MB.
    cbFZ->setCurrentText(QStringLiteral(">"));
    edSize = new QLineEdit(QStringLiteral("1"), sGroupBox1);
    edSize->setMaxLength(5);
    // Accepts 0 to 99999, which matches the five-character limit; 0 or a blank text can still be
    // left in the box, and StartSearch rejects both.
    edSize->setValidator(new QIntValidator(0, 99999, edSize));
    edSize->setToolTip(QStringLiteral("File Size"));
    // Wide enough for six nines plus 12 pixels of frame.
    edSize->setMaximumWidth(edSize->fontMetrics().horizontalAdvance(QStringLiteral("999999")) + 12);
    cbSize = new QComboBox(sGroupBox1);
    cbSize->addItems({QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB")});
    cbSize->setCurrentText(QStringLiteral("MB"));
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(cbFZ);
    sizeRow->addWidget(edSize);
    sizeRow->addWidget(cbSize);
    sizeRow->addStretch(1);
    auto *sizeBox = new QVBoxLayout(sGroupBox1);
    sizeBox->addWidget(rbSAllFiles);
    sizeBox->addWidget(rbSSel);
    sizeBox->addLayout(sizeRow);
    sizeBox->addStretch(1);
    // The figures count only when a size is chosen.
    const auto sizeChosen = [this](bool chosen) {
        for (QWidget *w : std::initializer_list<QWidget *>{cbFZ, edSize, cbSize})
            w->setEnabled(chosen);
    };
    // Radios in the same group box exclude each other, so Selected turning off means All Sizes is
    // on.
    connect(rbSSel, &QRadioButton::toggled, this, sizeChosen);
    // The radios were set before the connection, so no toggled signal has run; this call applies
    // the initial All Sizes state by hand.
    sizeChosen(false);

    // gbDate: which date and the days it lies between.
    auto *gbDate = new QGroupBox(QStringLiteral("Date"), this);
    rbAllFiles = new QRadioButton(QStringLiteral("All Files"), gbDate);
    rbMFiles = new QRadioButton(QStringLiteral("Last Modified"), gbDate);
    rbAFiles = new QRadioButton(QStringLiteral("Last Accessed"), gbDate);
    rbCFiles = new QRadioButton(QStringLiteral("Created"), gbDate);
    rbAllFiles->setChecked(true);
    deFrom = DateBox(gbDate);
    deTo = DateBox(gbDate);
    auto *dateGrid = new QGridLayout(gbDate);
    dateGrid->addWidget(rbAllFiles, 0, 0);
    dateGrid->addWidget(rbMFiles, 0, 1);
    dateGrid->addWidget(rbAFiles, 1, 0);
    dateGrid->addWidget(rbCFiles, 1, 1);
    auto *Label7 = new QLabel(QStringLiteral("Between"), gbDate);
    auto *Label6 = new QLabel(QStringLiteral("and"), gbDate);
    auto *range = new QHBoxLayout;
    range->addWidget(Label7);
    range->addWidget(deFrom);
    range->addWidget(Label6);
    range->addWidget(deTo);
    range->addStretch(1);
    dateGrid->addLayout(range, 2, 0, 1, 2);
    dateGrid->setRowStretch(3, 1);
    // The date boxes are enabled whenever All Files is off, that is, when one of the three date
    // kinds is chosen; the four radios share gbDate and so exclude each other.
    const auto dateChosen = [this](bool all) {
        deFrom->setEnabled(!all);
        deTo->setEnabled(!all);
    };
    connect(rbAllFiles, &QRadioButton::toggled, this, dateChosen);
    // Applies the initial All Files state by hand, for the same reason as the size figures.
    dateChosen(true);

    // sGroupBox2: attributes.
    auto *sGroupBox2 = new QGroupBox(QStringLiteral("Attribute"), this);
    cbAAllFiles = new QCheckBox(QStringLiteral("All or any attribute"), sGroupBox2);
    cbArchive = new QCheckBox(QStringLiteral("Archive"), sGroupBox2);
    cbReadonly = new QCheckBox(QStringLiteral("Readonly"), sGroupBox2);
    cbSystem = new QCheckBox(QStringLiteral("System"), sGroupBox2);
    cbCompress = new QCheckBox(QStringLiteral("Compressed"), sGroupBox2);
    cbHidden = new QCheckBox(QStringLiteral("Hidden"), sGroupBox2);
    cbOffline = new QCheckBox(QStringLiteral("Offline"), sGroupBox2);
    cbTemp = new QCheckBox(QStringLiteral("Temporary"), sGroupBox2);
    auto *attrGrid = new QGridLayout(sGroupBox2);
    attrGrid->addWidget(cbAAllFiles, 0, 0, 1, 2);
    QCheckBox *const attributes[] = {cbArchive, cbReadonly, cbSystem, cbCompress,
                                     cbHidden,  cbOffline,  cbTemp};
    // Checks each of the seven boxes and lays them out two to a row below the All box. Box i goes
    // to row 1 + i / 2, column i % 2, so Hidden (i = 4) lands at row 3, column 0, and Temporary (i
    // = 6) sits alone on row 4.
    for (int i = 0; i < 7; ++i) {
        attributes[i]->setChecked(true);
        attrGrid->addWidget(attributes[i], 1 + i / 2, i % 2);
        // clicked fires only for the user's clicks, not for setChecked, so ticking boxes from the
        // All handler does not loop back here.
        connect(attributes[i], &QCheckBox::clicked, this, &TfrmSearch::OnAttributeClicked);
    }
    // Set before its handler is connected, so building the dialog does not run the handler.
    cbAAllFiles->setChecked(true);
    connect(cbAAllFiles, &QCheckBox::toggled, this, [this](bool checked) {
        if (!checked)
            return;
        // Ticking All sets only System, Archive, Readonly and Hidden; Compressed, Offline and
        // Temporary keep their state, and unticking All changes nothing.
        for (QCheckBox *box : {cbSystem, cbArchive, cbReadonly, cbHidden})
            box->setChecked(true);
    });

    btScan = new QPushButton(QStringLiteral("Start Search"), this);
    // Pressing Enter in the dialog starts the search.
    btScan->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btScan);
    buttons->addWidget(btCancel);

    auto *filters = new QHBoxLayout;
    filters->addWidget(sGroupBox1);
    filters->addWidget(gbDate);
    filters->addWidget(sGroupBox2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(sPanel1);
    layout->addWidget(GroupBox1);
    layout->addLayout(filters);
    layout->addLayout(buttons);
    // The window takes the layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnBrowse, &QPushButton::clicked, this, &TfrmSearch::Browse);
    connect(btScan, &QPushButton::clicked, this, &TfrmSearch::StartSearch);
    connect(btCancel, &QPushButton::clicked, this, &TfrmSearch::Cancel);
    // Choosing a type, by a click or by moving the current row, copies its extensions column into
    // the name box and replaces what was typed there.
    const auto takeMasks = [this](QTreeWidgetItem *item) {
        // currentItemChanged passes a null item when the list is cleared, as FillTypes does.
        if (item)
            edSearch->setText(item->text(1));
    };
    connect(lvwTypes, &QTreeWidget::itemClicked, this, takeMasks);
    connect(lvwTypes, &QTreeWidget::currentItemChanged, this, takeMasks);
    cbPath->setFocus();
}

void TfrmSearch::SetCustomTypesOpener(std::function<void()> open) {
    mOpenTypes = std::move(open);
    // An empty function hides the button again.
    btnTypes->setVisible(static_cast<bool>(mOpenTypes));
}

void TfrmSearch::FillTypes() {
    // The list is cleared first so that refilling does not repeat rows; each new item is owned by
    // the tree through its parent argument.
    lvwTypes->clear();
    for (const TCustTypeInfo &type : CustTypeList())
        new QTreeWidgetItem(lvwTypes, QStringList{type.sName, type.sTypes});
}

void TfrmSearch::OnAttributeClicked() {
    // Ticks All once the four boxes that All itself sets are all on again; clearing one of them
    // never unticks All.
    if (cbArchive->isChecked() && cbReadonly->isChecked() && cbSystem->isChecked() && cbHidden->isChecked())
        cbAAllFiles->setChecked(true);
}

QString TfrmSearch::ScanPath() const {
    QString path = cbPath->currentText().trimmed();
    // Adds the separator unless the text is empty or already ends in it: "/home/a" becomes
    // "/home/a/", and a blank box stays blank.
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

void TfrmSearch::Warn(const QString &text) {
    // A sink, when set, replaces the warning box, so tests can catch the text.
    if (messageSink)
        messageSink(text);
    else
        QMessageBox::warning(this, QStringLiteral("Quorva"), text, QMessageBox::Ok);
}

// Checks run in this order and stop at the first failure: blank path, size (only when Selected is
// on), no masks, malformed mask. Each failure warns and focuses the field at fault while the
// dialog stays open.
void TfrmSearch::StartSearch() {
    const QString path = cbPath->currentText().trimmed();
    if (path.isEmpty()) {
        Warn(QStringLiteral("Drive or folder must be selected for scanning !"));
        cbPath->setFocus();
        return;
    }
    if (rbSSel->isChecked()) {
        // Anything but a whole number counts as no size at all.
        bool ok = false;
        // Spaces are removed before reading; an empty text fails toInt, and "0" reads but is below
        // 1, so both give the size warning.
        const int size = edSize->text().remove(QLatin1Char(' ')).toInt(&ok);
        if (!ok || size < 1) {
            Warn(QStringLiteral("File size must be greater than zero !"));
            edSize->setFocus();
            return;
        }
    }
    const QStringList masks = Masks(edSearch->text());
    if (masks.isEmpty()) {
        Warn(QStringLiteral("Search criteria must be selected for scanning !"));
        edSearch->setFocus();
        return;
    }
    // A malformed mask is named here rather than troubling the search.
    for (const QString &mask : masks) {
        // MaskError returns the reason as text, empty for a good mask; the first bad mask stops
        // the check.
        const QString why = MaskError(mask);
        if (!why.isEmpty()) {
            Warn(why);
            edSearch->setFocus();
            return;
        }
    }
    // The path is remembered as typed and trimmed, without the slash that ScanPath adds.
    AddCustPath(CustPaths(), path);
    // Cleared before accept so that Canceled reads false once exec returns.
    mCanceled = false;
    accept();
}

void TfrmSearch::Cancel() {
    // Leaves mCanceled untouched, so Canceled stays true when no search was started.
    reject();
}

void TfrmSearch::Browse() {
    QString folder;
    // The hook, when set, replaces the folder browser; the browser gives a folder only when it is
    // accepted.
    if (folderChooser) {
        folder = folderChooser();
    } else {
        TfrmFoldBrow picker(this, TfrmFoldBrow::Mode::Pick);
        if (picker.exec() == QDialog::Accepted)
            folder = picker.Path();
    }
    folder = folder.trimmed();
    // A blank result, from a cancelled browser or an empty hook answer, leaves the box as it was.
    if (folder.isEmpty())
        return;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // setEditText fills the editable box without adding an item to its list.
    cbPath->setEditText(folder);
}

void TfrmSearch::ApplyCriteria(TKestrafold &engine) const {
    // Every figure is copied whether or not its filter is on; the bFAllFiles, bDAllFiles and
    // bAAllFiles flags carry the radio and check states alongside them.
    engine.bCustScan = true;
    engine.bFAllFiles = rbSAllFiles->isChecked();
    // toInt without a check gives 0 for a text that is not a number; StartSearch rejects that only
    // when Selected is on.
    engine.iFileSize = edSize->text().remove(QLatin1Char(' ')).toInt();
    engine.sFileUnit = cbSize->currentText();
    engine.sFileGLE = cbFZ->currentText();
    // LM, LA or LC for the chosen date kind, and empty when All Files is on.
    engine.sDateType = rbMFiles->isChecked()   ? QStringLiteral("LM")
                       : rbAFiles->isChecked() ? QStringLiteral("LA")
                       : rbCFiles->isChecked() ? QStringLiteral("LC")
                                               : QString();
    engine.bDAllFiles = rbAllFiles->isChecked();
    // Both dates are taken at midnight before DayOfDateTime converts them.
    engine.dFromDate = DayOfDateTime(QDateTime(deFrom->date(), QTime(0, 0)));
    engine.dToDate = DayOfDateTime(QDateTime(deTo->date(), QTime(0, 0)));
    engine.bAAllFiles = cbAAllFiles->isChecked();
    engine.bAArchive = cbArchive->isChecked();
    engine.bAReadOnly = cbReadonly->isChecked();
    engine.bASystem = cbSystem->isChecked();
    engine.bAHidden = cbHidden->isChecked();
    engine.bACompressed = cbCompress->isChecked();
    engine.bAOffline = cbOffline->isChecked();
    engine.bATemporary = cbTemp->isChecked();
    // The raw mask text is passed, not the split list that StartSearch checked.
    engine.sCriteria = edSearch->text();
}

} // namespace kf::ui
