/*
 * Serves the children of one folder to a table view as twelve columns, holding raw record
 * pointers. SetRows replaces the rows in a model reset and then sorts them. Sort reorders the rows
 * in place and moves persistent indexes, such as the selection and current row, along with their
 * records. Texts are formatted on demand from the records and the current options, so Refresh only
 * announces that every cell changed. Renaming is delegated to renameHandler, and the model reports
 * the change only when that succeeds.
 */
#include "ui/main/TFolderContentsModel.h"

#include <algorithm>

#include <QLocale>

#include "common/SizeText.h"
#include "common/TOptions.h"
#include "common/TextHelpers.h"
#include "common/Timestamp.h"
#include "engine/RecordMarks.h"
#include "engine/TFolderInfo.h"
#include "engine/TKestrafold.h"
#include "ui/main/TIcons.h"

namespace kf::ui {

namespace {
// A three-way compare built only on operator<, so it serves strings, doubles and counts alike.
// Values where neither is less give 0.
template <typename T> int Cmp(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// ASCII letters upper-cased, then byte by byte.
int CompareNamesUpper(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        auto up = [](char c) {
            const auto u = static_cast<unsigned char>(c);
            // Only a–z shift by 32. Bytes of 128 and above, such as UTF-8 sequences, compare as
            // they are.
            return u >= 'a' && u <= 'z' ? u - 32 : u;
        };
        const int d = static_cast<int>(up(a[i])) - static_cast<int>(up(b[i]));
        if (d != 0)
            return d < 0 ? -1 : 1;
    }
    // With equal prefixes the shorter name comes first: "abc" before "ABCd".
    return Cmp(a.size(), b.size());
}

QString DateText(double day) {
    return QLocale().toString(DateTimeOfDay(day), QLocale::ShortFormat);
}

QString SizeOf(double v) {
    const TOptions &o = Options();
    // The unit and decimals are read from the options on each call, so a changed option needs only
    // a repaint.
    return SizeText(o.sSizeType, QStringLiteral("##########0"), o.registry.sDecimals, v);
}
} // namespace

int CompareFolderRows(const TFoldInfo *a, const TFoldInfo *b, int column) {
    switch (column) {
    case colName:
        return CompareNamesUpper(a->sName(), b->sName());
    case colPercent:
    case colSize:
        // The percentage column sorts by cSize, the same as the size column.
        return Cmp(a->cSize, b->cSize);
    case colASize:
        return Cmp(a->cASize(), b->cASize());
    case colFolders:
        return Cmp(a->cFolders(), b->cFolders());
    case colFiles:
        return Cmp(a->cFiles(), b->cFiles());
    case colType:
        return Cmp(a->sType(), b->sType());
    case colModified:
        return Cmp(a->LMDate, b->LMDate);
    case colAttr:
        // Attributes compare as their letter texts, so alphabetically.
        return Cmp(AttrLetters(a->iAttr), AttrLetters(b->iAttr));
    case colCreated:
        return Cmp(a->CreaDate, b->CreaDate);
    case colAccessed:
        return Cmp(a->LADate, b->LADate);
    default:
        // Columns without a comparison, such as DOS Name, leave rows equal, and the stable sort
        // keeps their order.
        return 0;
    }
}

TFolderContentsModel::TFolderContentsModel(QObject *parent) : QAbstractTableModel(parent) {}

void TFolderContentsModel::SetRows(const TKestrafold *engine, std::vector<TFoldInfo *> rows,
                                   double parentTotal, int sortColumn, bool descending) {
    beginResetModel();
    mEngine = engine;
    mParentTotal = parentTotal;
    // The icon set passed to RecordIcon is fixed for these rows by the engine's sDUShell value.
    mOwnIcons = engine && engine->sDUShell == QLatin1String("1");
    mRows = std::move(rows);
    endResetModel();
    // Sort runs after endResetModel. A reset leaves no persistent indexes to move, so this only
    // orders the new rows.
    Sort(sortColumn, descending);
}

void TFolderContentsModel::Clear() {
    beginResetModel();
    mRows.clear();
    mEngine = nullptr;
    mParentTotal = 0;
    endResetModel();
}

void TFolderContentsModel::Sort(int column, bool descending) {
    // The layout-change sequence: announce it, note the record under each persistent index, sort,
    // then point each index at that record's new row before layoutChanged.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<TFoldInfo *> kept;
    kept.reserve(static_cast<size_t>(before.size()));
    for (const QModelIndex &i : before)
        kept.push_back(RecordAt(i.row()));
    // Stable: rows that compare equal keep the order the folder listed them in.
    std::stable_sort(mRows.begin(), mRows.end(),
                     [column, descending](const TFoldInfo *a, const TFoldInfo *b) {
                         const int c = CompareFolderRows(a, b, column);
                         // Descending flips the sign test rather than the arguments, so ties
                         // compare false both ways and the order stays strict.
                         return descending ? c > 0 : c < 0;
                     });
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype k = 0; k < before.size(); ++k) {
        // RowOf is a linear search, so remapping costs rows times persistent indexes. An index
        // whose record is gone becomes invalid.
        const int row = kept[static_cast<size_t>(k)] ? RowOf(kept[static_cast<size_t>(k)]) : -1;
        after.push_back(row < 0 ? QModelIndex() : index(row, before[k].column()));
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TFolderContentsModel::Refresh() {
    if (!mRows.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, kFolderColumns - 1));
}

TFoldInfo *TFolderContentsModel::RecordAt(int row) const {
    // Rows out of range give nullptr, which data and setData treat as no record.
    return row >= 0 && static_cast<size_t>(row) < mRows.size() ? mRows[static_cast<size_t>(row)] : nullptr;
}

int TFolderContentsModel::RowOf(const TFoldInfo *record) const {
    const auto it = std::find(mRows.begin(), mRows.end(), record);
    return it == mRows.end() ? -1 : static_cast<int>(it - mRows.begin());
}

QStringList TFolderContentsModel::WidestTexts(int column) const {
    if (mRows.empty())
        return {};
    double top = 0;
    for (const TFoldInfo *rec : mRows) {
        const double v = column == colSize     ? rec->cSize
                         : column == colASize  ? rec->cASize()
                         : column == colFolders ? double(rec->cFolders())
                         : column == colFiles   ? double(rec->cFiles())
                                                : 0.0;
        top = std::max(top, v);
    }
    // Counts are whole numbers, so the largest one has the most digits; 1200 files gives "1200".
    if (column == colFolders || column == colFiles)
        return {QString::number(static_cast<qulonglong>(top))};
    if (column != colSize && column != colASize)
        return {};
    // In a fixed unit the largest value has the most digits. In the automatic one a smaller
    // value may have more, such as "1023.99 KB" beside "4.12 GB": one such text per unit the
    // values reach.
    QStringList texts{SizeOf(top)};
    // GEN is the automatic unit. For each of 1, 1024 and 1048576 that the largest value reaches
    // 1000 times, the text of 1023.99 times that unit is added. A largest value of 5.4e9 bytes
    // passes all three, adding texts for 1023.99, about 1048566 and about 1073731584 bytes.
    if (Options().sSizeType == QLatin1String("GEN"))
        for (double unit : {1.0, 1024.0, 1048576.0})
            if (top >= 1000 * unit)
                texts << SizeOf(1023.99 * unit);
    return texts;
}

QString TFolderContentsModel::ColumnCaption(int column) {
    static const char *const captions[kFolderColumns] = {
        "Name", "% of Parent",   "Size",       "Size on Disk", "Folders",       "Files",
        "Type", "Last Modified", "Attributes", "Created Date", "Last Accessed", "DOS Name"};
    // Columns out of range give an empty caption, as DesignWidth gives 0.
    return column >= 0 && column < kFolderColumns ? QString::fromLatin1(captions[column]) : QString();
}

int TFolderContentsModel::DesignWidth(int column) {
    static const int widths[kFolderColumns] = {150, 75, 100, 100, 60, 60, 120, 130, 70, 90, 130, 130};
    return column >= 0 && column < kFolderColumns ? widths[column] : 0;
}

int TFolderContentsModel::rowCount(const QModelIndex &parent) const {
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(mRows.size());
}

int TFolderContentsModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : kFolderColumns;
}

QString TFolderContentsModel::Text(const TFoldInfo *rec, int column) const {
    switch (column) {
    case colName:
        return DisplayName(rec->sName());
    case colPercent:
        // The share is of CountedSize, not cSize, against the total passed to SetRows, and uses
        // the locale's decimal point.
        return FormatFixed(ShareOf(CountedSize(*rec), mParentTotal), 2, QLocale().decimalPoint().at(0)) +
               QStringLiteral(" %");
    case colSize:
        return SizeOf(rec->cSize);
    case colASize:
        return SizeOf(rec->cASize());
    case colFolders:
        return QString::number(rec->cFolders());
    case colFiles:
        return QString::number(rec->cFiles());
    case colType:
        return rec->sType();
    case colModified:
        return DateText(rec->LMDate);
    case colAttr:
        // The attribute letters, then LinkMark's text, then "M" when the engine knows a mount at
        // this record.
        return AttrLetters(rec->iAttr) + LinkMark(*rec) +
               (mEngine && mEngine->MountOf(rec) ? QStringLiteral("M") : QString());
    case colCreated:
        return DateText(rec->CreaDate);
    case colAccessed:
        return DateText(rec->LADate);
    default:
        return {}; // no short names on Linux
    }
}

QVariant TFolderContentsModel::data(const QModelIndex &index, int role) const {
    const TFoldInfo *rec = index.isValid() ? RecordAt(index.row()) : nullptr;
    if (!rec)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return Text(rec, index.column());
    case Qt::DecorationRole:
        if (index.column() != colName)
            return {};
        // A record not read completely gets its icon passed through WithNotReadMark.
        return rec->ReadState() != TReadState::Complete
                   ? WithNotReadMark(RecordIcon(rec->iIconIndex(), mOwnIcons))
                   : RecordIcon(rec->iIconIndex(), mOwnIcons);
    case Qt::TextAlignmentRole:
        // Size through Files (columns 2 to 5) are right-aligned. headerData uses the same range so
        // the headers line up with the cells.
        return index.column() >= colSize && index.column() <= colFiles
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case PercentRole:
        return ShareOf(CountedSize(*rec), mParentTotal);
    case Qt::ForegroundRole:
        // Read in part, or a hard link counted elsewhere: figures that do not add up here.
        return rec->ReadState() != TReadState::Complete || rec->bLinkDup ? QVariant(NotReadBrush())
                                                                         : QVariant();
    case Qt::ToolTipRole: {
        QStringList tips;
        // The tooltip joins, one per line, the mount details, why reading was incomplete and the
        // link details. With none of these there is no tooltip.
        if (const TMountInfo *mount = mEngine ? mEngine->MountOf(rec) : nullptr)
            tips << MountText(*mount);
        if (rec->ReadState() != TReadState::Complete)
            tips << ReadStateText(rec->ReadState(), rec->iReadError());
        if (rec->bLinked)
            tips << LinkText(*rec);
        return tips.isEmpty() ? QVariant() : QVariant(tips.join(QLatin1Char('\n')));
    }
    case RecordRole:
        // The pointer travels as void* in the QVariant and is cast back by whoever reads
        // RecordRole.
        return QVariant::fromValue(static_cast<void *>(const_cast<TFoldInfo *>(rec)));
    default:
        return {};
    }
}

QVariant TFolderContentsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return ColumnCaption(section);
    if (role == Qt::TextAlignmentRole)
        return section >= colSize && section <= colFiles ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                         : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags TFolderContentsModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Only the Name column is editable, and only after SetEditable(true).
    if (mEditable && index.column() == colName)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TFolderContentsModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    TFoldInfo *rec = index.isValid() ? RecordAt(index.row()) : nullptr;
    // Edits are refused without a handler, outside the Name column, or for roles other than
    // EditRole.
    if (!rec || role != Qt::EditRole || index.column() != colName || !renameHandler)
        return false;
    const QString name = value.toString();
    // An unchanged name is refused before the handler is asked, so no work is done on disk.
    if (name == DisplayName(rec->sName()))
        return false;
    if (!renameHandler(rec, name))
        return false;
    // The handler works on the record itself, so every column of the row is repainted, not just
    // the name.
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), kFolderColumns - 1));
    return true;
}

} // namespace kf::ui
