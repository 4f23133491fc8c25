/*
 * Builds the filter panel's widgets and turns their state into a TFilterCriteria. The constructor
 * lays out a caption bar, a scrolled column of group boxes and the two buttons outside the scroll.
 * It then wires the controls to the panel's signals and to live checks: the name mask and the
 * three size boxes are recoloured and re-tipped through MarkInvalid as their text changes, and
 * typing a size selects its radio button. UpdateEnabled keeps the date editors and attribute boxes
 * enabled only when they count. ReadCriteria repeats the checks when the filter is applied and
 * stops at the first unusable value, naming it and the control to focus.
 */
#include "ui/viewer/TFilterPanel.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>

#include "common/MaskMatch.h"
#include "ui/main/TIcons.h"

namespace kf::ui {

namespace {

QLineEdit *SizeEdit(QWidget *parent) {
    auto *ed = new QLineEdit(parent);
    // Five characters at most; the width fits five zeros in the current font plus 16 pixels.
    ed->setMaxLength(5);
    ed->setToolTip(QStringLiteral("File Size"));
    ed->setFixedWidth(ed->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    return ed;
}

QComboBox *UnitList(QWidget *parent) {
    auto *cb = new QComboBox(parent);
    // KB is index 0, which Reset restores; the chosen text is what ReadCriteria passes to
    // SizeUnitBytes.
    cb->addItems({QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB")});
    return cb;
}

// Marks a box whose text cannot be used: red text and the reason as its tip.
void MarkInvalid(QLineEdit *ed, const QString &why) {
    // An empty reason undoes the mark. The text colour comes back from the parent's palette and
    // the tip from the "plainTip" property, which each checked box must store beforehand or its
    // tip becomes empty. The box therefore needs a parent widget.
    QPalette p = ed->palette();
    p.setColor(QPalette::Text, why.isEmpty() ? ed->parentWidget()->palette().color(QPalette::Text)
                                             : QColor(0xC0, 0x20, 0x20));
    ed->setPalette(p);
    ed->setToolTip(why.isEmpty() ? ed->property("plainTip").toString() : why);
}

QString NotANumber(const QString &text) {
    // The example number uses the locale's decimal point, so it reads "1.5", or "1,5" where the
    // locale writes a comma.
    return QStringLiteral("\"%1\" is not a size. Please type a number such as 2 or %2 (without a unit: the "
                          "unit is chosen in the list beside it).")
        .arg(text.trimmed(), QStringLiteral("1") + QLocale().decimalPoint() + QStringLiteral("5"));
}

} // namespace

TFilterPanel::TFilterPanel(QWidget *parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    // The panel keeps one width; only its height follows the window.
    setFixedWidth(277);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 6);
    outer->setSpacing(4);

    // The caption bar, drawn like a title bar.
    auto *caption = new QFrame(this);
    // The caption takes the palette's highlight colour and the title its highlighted-text colour,
    // so it looks like a title bar in any theme.
    caption->setAutoFillBackground(true);
    caption->setBackgroundRole(QPalette::Highlight);
    auto *captionRow = new QHBoxLayout(caption);
    captionRow->setContentsMargins(8, 2, 2, 2);
    auto *title = new QLabel(QStringLiteral("File Filters"), caption);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setForegroundRole(QPalette::HighlightedText);
    // btClose only emits CloseRequested; hiding the panel is left to whoever listens.
    btClose = new QToolButton(caption);
    btClose->setAutoRaise(true);
    btClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    btClose->setIconSize(QSize(12, 12));
    btClose->setToolTip(QStringLiteral("Close Filter Window"));
    captionRow->addWidget(title, 1);
    captionRow->addWidget(btClose);
    outer->addWidget(caption);

    // The criteria scroll when the window is too low for them; the buttons stay in sight.
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // widgetResizable lets the criteria widget take the scroll area's width, and with the
    // horizontal bar off only vertical scrolling happens. The stretch factor 1 below gives the
    // scroll area the height left over by the caption and the buttons.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *criteria = new QWidget(scroll);
    auto *body = new QVBoxLayout(criteria);
    body->setContentsMargins(5, 0, 5, 0);
    body->setSpacing(2);
    scroll->setWidget(criteria);
    outer->addWidget(scroll, 1);
    // Each group box is a child of the criteria widget and has its own grid; the caller fills the
    // grid and adds the box to body.
    auto group = [criteria](const char *title) {
        auto *box = new QGroupBox(QLatin1String(title), criteria);
        auto *grid = new QGridLayout(box);
        grid->setContentsMargins(6, 2, 6, 3);
        grid->setHorizontalSpacing(4);
        grid->setVerticalSpacing(2);
        return std::pair{box, grid};
    };

    // "File": name, type, path.
    auto [file, fileGrid] = group("File");
    edName = new QLineEdit(file);
    edName->setToolTip(QStringLiteral("Enter file name (e.g. *.exe, abcd.txt, ab*.doc, a?b*.do* etc.)"));
    // The tip is kept as "plainTip" so that MarkInvalid can restore it after a mask error has
    // replaced it.
    edName->setProperty("plainTip", edName->toolTip());
    // An empty box is accepted, because CheckMask and ReadCriteria skip MaskError for it; the
    // placeholder is only a hint.
    edName->setPlaceholderText(QStringLiteral("*.*"));
    edName->setClearButtonEnabled(true);
    edType = new QLineEdit(file);
    edType->setToolTip(QStringLiteral("Click on the button to the right side to select file types"));
    tbTypeSel = new QToolButton(file);
    tbTypeSel->setText(QStringLiteral("..."));
    tbTypeSel->setToolTip(edType->toolTip());
    edPath = new QLineEdit(file);
    edPath->setToolTip(QStringLiteral("Click on the button to the right side to select the path from list"));
    tbBrowse = new QToolButton(file);
    tbBrowse->setText(QStringLiteral("..."));
    tbBrowse->setToolTip(edPath->toolTip());
    fileGrid->addWidget(new QLabel(QStringLiteral("File Name"), file), 0, 0);
    // The name box spans both right-hand columns, since it has no button. Column 1 stretches, so
    // the type and path boxes take the width their buttons leave.
    fileGrid->addWidget(edName, 0, 1, 1, 2);
    fileGrid->addWidget(new QLabel(QStringLiteral("Type"), file), 1, 0);
    fileGrid->addWidget(edType, 1, 1);
    fileGrid->addWidget(tbTypeSel, 1, 2);
    fileGrid->addWidget(new QLabel(QStringLiteral("Path"), file), 2, 0);
    fileGrid->addWidget(edPath, 2, 1);
    fileGrid->addWidget(tbBrowse, 2, 2);
    fileGrid->setColumnStretch(1, 1);
    body->addWidget(file);

    // "Size": all, between two sizes, or compared with one.
    auto [size, sizeGrid] = group("Size");
    rbAllSizes = new QRadioButton(QStringLiteral("All Sizes"), size);
    rbSizeBet = new QRadioButton(QStringLiteral("Between"), size);
    // This radio button has no caption. Its line is the operator, value and unit beside it, and
    // its tip names it.
    rbSizeFilter = new QRadioButton(size);
    rbSizeFilter->setToolTip(QStringLiteral("Size compared with one value"));
    edSizeFrom = SizeEdit(size);
    edSizeTo = SizeEdit(size);
    edSize = SizeEdit(size);
    // plainTip is taken after SizeEdit has set "File Size" as the tip.
    for (QLineEdit *ed : {edSizeFrom, edSizeTo, edSize})
        ed->setProperty("plainTip", ed->toolTip());
    cbSizeUnit1 = UnitList(size);
    cbSizeUnit2 = UnitList(size);
    cbFZ = new QComboBox(size);
    // Index 0 is "=", which Reset restores; ReadCriteria stores the chosen text itself as the
    // operator.
    cbFZ->addItems({QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"), QStringLiteral(">="),
                    QStringLiteral("<=")});
    cbFZ->setMinimumContentsLength(2);
    cbFZ->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    sizeGrid->addWidget(rbAllSizes, 0, 0, 1, 2);
    sizeGrid->addWidget(rbSizeBet, 0, 2, 1, 3);
    auto *between = new QHBoxLayout;
    between->setSpacing(4);
    // Indents the two boxes of the between line.
    between->addSpacing(20);
    between->addWidget(edSizeFrom);
    between->addWidget(new QLabel(QStringLiteral("and"), size));
    between->addWidget(edSizeTo);
    between->addWidget(cbSizeUnit1);
    between->addStretch(1);
    sizeGrid->addLayout(between, 1, 0, 1, 5);
    auto *compare = new QHBoxLayout;
    compare->setSpacing(4);
    compare->addWidget(rbSizeFilter);
    compare->addWidget(cbFZ);
    compare->addWidget(edSize);
    compare->addWidget(cbSizeUnit2);
    compare->addStretch(1);
    sizeGrid->addLayout(compare, 2, 0, 1, 5);
    body->addWidget(size);

    // "Date": which timestamp, between two days.
    auto [date, dateGrid] = group("Date");
    rbAllDates = new QRadioButton(QStringLiteral("All "), date);
    rbMFiles = new QRadioButton(QStringLiteral("Modified"), date);
    rbAFiles = new QRadioButton(QStringLiteral("Last Accessed"), date);
    rbCFiles = new QRadioButton(QStringLiteral("Created"), date);
    deFrom = new QDateEdit(date);
    deTo = new QDateEdit(date);
    for (QDateEdit *de : {deFrom, deTo}) {
        // Days are shown day first with four-digit years, and a popup calendar lets a date be
        // picked rather than typed.
        de->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        de->setCalendarPopup(true);
    }
    dateGrid->addWidget(rbAllDates, 0, 0);
    dateGrid->addWidget(rbMFiles, 0, 1);
    dateGrid->addWidget(rbAFiles, 1, 0);
    dateGrid->addWidget(rbCFiles, 1, 1);
    auto *days = new QGridLayout;
    days->setHorizontalSpacing(6);
    days->setVerticalSpacing(3);
    days->addWidget(new QLabel(QStringLiteral("Between"), date), 0, 0, Qt::AlignRight);
    days->addWidget(deFrom, 0, 1);
    days->addWidget(new QLabel(QStringLiteral("and "), date), 1, 0, Qt::AlignRight);
    days->addWidget(deTo, 1, 1);
    days->setColumnStretch(2, 1);
    dateGrid->addLayout(days, 2, 0, 1, 2);
    body->addWidget(date);

    // "Attributes": every box that is ticked must be set.
    auto [attr, attrGrid] = group("Attributes");
    cbAllAttr = new QCheckBox(QStringLiteral("All or any attribute"), attr);
    // Starts ticked, so the final UpdateEnabled call leaves the attribute boxes below disabled.
    cbAllAttr->setChecked(true);
    cbArchive = new QCheckBox(QStringLiteral("Archive"), attr);
    cbReadonly = new QCheckBox(QStringLiteral("Readonly"), attr);
    cbHidden = new QCheckBox(QStringLiteral("Hidden"), attr);
    cbSystem = new QCheckBox(QStringLiteral("System"), attr);
    cbCompress = new QCheckBox(QStringLiteral("Compressed"), attr);
    cbTemp = new QCheckBox(QStringLiteral("Temporary"), attr);
    cbOffline = new QCheckBox(QStringLiteral("Offline"), attr);
    attrGrid->addWidget(cbAllAttr, 0, 0, 1, 2);
    int at = 0;
    for (QCheckBox *cb : {cbArchive, cbReadonly, cbHidden, cbSystem, cbCompress, cbTemp, cbOffline}) {
        // Every attribute box starts ticked.
        cb->setChecked(true);
        // Places two boxes per row from row 1. At 0 goes to row 1, column 0; at 1 to row 1, column
        // 1; the seventh box (at 6) sits alone in row 4, column 0.
        attrGrid->addWidget(cb, 1 + at / 2, at % 2);
        ++at;
    }
    body->addWidget(attr);

    // "Top Files".
    auto [top, topGrid] = group("Top Files");
    cbTop = new QComboBox(top);
    // Editable, so any count can be typed; the list only offers common ones.
    cbTop->setEditable(true);
    cbTop->addItems({QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("40"), QStringLiteral("80"),
                     QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("500"),
                     QStringLiteral("1000"), QStringLiteral("2000"), QStringLiteral("5000"),
                     QStringLiteral("10000"), QStringLiteral("20000")});
    // No item is chosen and the text is emptied, so the box starts empty. ReadCriteria's refusal
    // message describes an empty box as showing every file found.
    cbTop->setCurrentIndex(-1);
    cbTop->setEditText(QString());
    cbTop->setToolTip(QStringLiteral("Show only the first files of the filtered list, in its current order"));
    topGrid->addWidget(new QLabel(QStringLiteral("Select "), top), 0, 0);
    topGrid->addWidget(cbTop, 0, 1);
    topGrid->addWidget(new QLabel(QStringLiteral("files"), top), 0, 2);
    topGrid->setColumnStretch(1, 1);
    body->addWidget(top);
    body->addStretch(1);

    // The buttons go into the outer layout below the scroll area, so they stay in sight.
    btnFilter = new QPushButton(QStringLiteral("&Apply Filter"), this);
    btnFilter->setToolTip(QStringLiteral("Click here to apply your filters"));
    btnFilter->setDefault(true);
    btnRFilter = new QPushButton(QStringLiteral("&Remove Filter"), this);
    btnRFilter->setToolTip(QStringLiteral("Click here to remove your filters"));
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(5, 0, 5, 0);
    buttons->addWidget(btnFilter);
    buttons->addWidget(btnRFilter);
    outer->addLayout(buttons);

    // The default radio buttons are set before any connection exists, so no handler runs here.
    // UpdateEnabled is called once at the end instead.
    rbAllSizes->setChecked(true);
    rbAllDates->setChecked(true);

    connect(btClose, &QToolButton::clicked, this, &TFilterPanel::CloseRequested);
    connect(btnFilter, &QPushButton::clicked, this, &TFilterPanel::ApplyRequested);
    connect(btnRFilter, &QPushButton::clicked, this, &TFilterPanel::RemoveRequested);
    connect(tbTypeSel, &QToolButton::clicked, this, &TFilterPanel::TypePickRequested);
    connect(tbBrowse, &QToolButton::clicked, this, &TFilterPanel::BrowseRequested);
    // Only the date buttons and the all-attributes box change what is enabled. Each switch of the
    // date buttons toggles two of them, so UpdateEnabled runs twice with the same result.
    for (QRadioButton *rb : {rbAllDates, rbMFiles, rbAFiles, rbCFiles})
        connect(rb, &QRadioButton::toggled, this, &TFilterPanel::UpdateEnabled);
    connect(cbAllAttr, &QCheckBox::toggled, this, &TFilterPanel::UpdateEnabled);
    connect(edName, &QLineEdit::textChanged, this, &TFilterPanel::CheckMask);
    // Typing a size chooses its line.
    connect(edSizeFrom, &QLineEdit::textEdited, rbSizeBet, [this] { rbSizeBet->setChecked(true); });
    connect(edSizeTo, &QLineEdit::textEdited, rbSizeBet, [this] { rbSizeBet->setChecked(true); });
    connect(edSize, &QLineEdit::textEdited, rbSizeFilter, [this] { rbSizeFilter->setChecked(true); });
    // textChanged fires for changes made in code too, so clearing a box in Reset also removes its
    // mark. An empty box is never marked here; ReadCriteria refuses it only when its line is
    // chosen.
    for (QLineEdit *ed : {edSizeFrom, edSizeTo, edSize})
        connect(ed, &QLineEdit::textChanged, ed, [ed](const QString &text) {
            MarkInvalid(ed, text.trimmed().isEmpty() || ParseSizeNumber(text) ? QString() : NotANumber(text));
        });
    // Enter in any box applies the filter.
    for (QLineEdit *ed : {edName, edType, edPath, edSizeFrom, edSizeTo, edSize})
        connect(ed, &QLineEdit::returnPressed, this, &TFilterPanel::ApplyRequested);
    UpdateEnabled();
}

void TFilterPanel::Reset() {
    edName->clear();
    edPath->clear();
    // The bytes are dropped along with edPath's text, so ReadCriteria cannot use stale bytes.
    // Clearing edName and the size boxes also clears their red marks through the textChanged
    // handlers.
    mBrowsedPath.clear();
    rbAllSizes->setChecked(true);
    rbAllDates->setChecked(true);
    edSize->clear();
    edSizeFrom->clear();
    edSizeTo->clear();
    cbSizeUnit1->setCurrentIndex(0);
    cbSizeUnit2->setCurrentIndex(0);
    cbFZ->setCurrentIndex(0);
    // Both dates are set to today's date from the system clock.
    deFrom->setDate(QDate::currentDate());
    deTo->setDate(QDate::currentDate());
    UpdateEnabled();
}

void TFilterPanel::SetBrowsedPath(const std::string &path) {
    mBrowsedPath = path;
    // mBrowsedText is the UTF-8 reading of the bytes, with bytes that are not UTF-8 replaced, and
    // is what edPath shows. ReadCriteria compares the box with it to tell whether the bytes still
    // apply.
    mBrowsedText = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
    edPath->setText(mBrowsedText);
}

void TFilterPanel::UpdateEnabled() {
    // The date editors count only when a timestamp is chosen, so they are enabled only then.
    const bool dates = !rbAllDates->isChecked();
    deFrom->setEnabled(dates);
    deTo->setEnabled(dates);
    // The attribute boxes count only without "All or any attribute", and are enabled so.
    const bool attrs = !cbAllAttr->isChecked();
    for (QCheckBox *cb : {cbArchive, cbReadonly, cbHidden, cbSystem, cbCompress, cbTemp, cbOffline})
        cb->setEnabled(attrs);
}

void TFilterPanel::CheckMask() {
    // The text is trimmed first, so a mask of only spaces counts as empty and is not marked; an
    // empty reason from MaskError clears the mark.
    const QString mask = edName->text().trimmed();
    MarkInvalid(edName, mask.isEmpty() ? QString() : MaskError(mask));
}

bool TFilterPanel::ReadCriteria(TFilterCriteria &c, int &topCount, QString &message, QWidget *&focus) const {
    // c is reset first, so whatever the controls leave unchosen keeps TFilterCriteria's defaults,
    // such as eSize with All Sizes and eDate with All. On failure c may be partly filled and
    // topCount is left unchanged.
    c = TFilterCriteria{};
    // fail stores the reason and the control and returns false, so each check can return its
    // result directly.
    auto fail = [&](const QString &why, QWidget *where) {
        message = why;
        focus = where;
        return false;
    };
    // Reads one trimmed size box into out; out is left as it was when the box is empty or not a
    // number.
    auto number = [&](QLineEdit *ed, double &out) {
        const QString text = ed->text().trimmed();
        if (text.isEmpty())
            return fail(QStringLiteral("Size must be specified !"), ed);
        const std::optional<double> v = ParseSizeNumber(text);
        if (!v)
            return fail(NotANumber(text), ed);
        out = *v;
        return true;
    };
    if (rbSizeBet->isChecked()) {
        c.eSize = TFilterCriteria::TSize::Between;
        // Both boxes are tested for emptiness before either is parsed, so a missing value is
        // reported first. With From "abc" and To empty, the message is "Size must be specified !"
        // on edSizeTo, not the not-a-number message on edSizeFrom.
        if (edSizeFrom->text().trimmed().isEmpty())
            return fail(QStringLiteral("Size must be specified !"), edSizeFrom);
        if (edSizeTo->text().trimmed().isEmpty())
            return fail(QStringLiteral("Size must be specified !"), edSizeTo);
        if (!number(edSizeFrom, c.fFrom) || !number(edSizeTo, c.fTo))
            return false;
        // One unit, from the between line's list, applies to both numbers.
        c.fBetweenUnit = SizeUnitBytes(cbSizeUnit1->currentText());
    } else if (rbSizeFilter->isChecked()) {
        c.eSize = TFilterCriteria::TSize::Compare;
        if (!number(edSize, c.fValue))
            return false;
        c.sOperator = cbFZ->currentText();
        c.fCompareUnit = SizeUnitBytes(cbSizeUnit2->currentText());
    }

    const QString mask = edName->text().trimmed();
    // The mask is checked again here, because the red mark shown while typing does not block the
    // button; an empty mask passes.
    if (const QString why = mask.isEmpty() ? QString() : MaskError(mask); !why.isEmpty())
        return fail(why, edName);
    c.sNameMask = mask.toStdString();
    c.sTypes = edType->text().trimmed();
    const QString path = edPath->text().trimmed();
    // The browsed bytes are used only while edPath's untrimmed text still equals what
    // SetBrowsedPath put there. Any edit, even an added space, makes the trimmed text, converted
    // to UTF-8, the path instead.
    c.sPath = !mBrowsedPath.empty() && edPath->text() == mBrowsedText ? mBrowsedPath : path.toStdString();

    // With All chosen, eDate keeps its default; the two dates are read in every case.
    if (rbMFiles->isChecked())
        c.eDate = TFilterCriteria::TDate::Modified;
    else if (rbAFiles->isChecked())
        c.eDate = TFilterCriteria::TDate::Accessed;
    else if (rbCFiles->isChecked())
        c.eDate = TFilterCriteria::TDate::Created;
    c.dFrom = deFrom->date();
    c.dTo = deTo->date();

    // The mask below is built from the ticked boxes even when All or any attribute is ticked;
    // bAllAttr records that choice beside it.
    c.bAllAttr = cbAllAttr->isChecked();
    // Each box maps to one bit, and every ticked box ORs its bit into iAttrMask, which starts from
    // its default after the reset above.
    const std::pair<QCheckBox *, uint16_t> bits[] = {
        {cbArchive, 0x20},   {cbReadonly, 0x01}, {cbHidden, 0x02},   {cbSystem, 0x04},
        {cbCompress, 0x800}, {cbTemp, 0x100},    {cbOffline, 0x1000}};
    for (const auto &[box, bit] : bits)
        if (box->isChecked())
            c.iAttrMask |= bit;

    // Top Files is read last, so size and mask problems are reported before it. currentText is the
    // text typed into the editable box.
    const std::optional<int> top = ParseTopCount(cbTop->currentText());
    if (!top)
        return fail(
            QStringLiteral("\"%1\" is not a number of files. Please type a whole number such as 100, or "
                           "leave the box empty to see every file found.")
                .arg(cbTop->currentText().trimmed()),
            cbTop);
    topCount = *top;
    return true;
}

} // namespace kf::ui
