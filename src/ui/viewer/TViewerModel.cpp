/*
 * Presents a borrowed vector of records as the viewer's table: SetList points the model at the
 * list and a row count, and data() builds each cell's text on demand from its record through
 * Text(). Folder path texts are cached in mPaths per folder and dropped on every SetList and
 * Refresh, so new settings or names show on the next paint. Reading a Type cell may write the
 * record's type index, unless Freeze holds it off. In-place renames go from setData to
 * renameHandler, and flags() offers the name column for editing only while SetEditable(true) is in
 * force.
 */
#include "ui/viewer/TViewerModel.h"

#include "common/SizeText.h"
#include "common/TOptions.h"
#include "common/TextHelpers.h"
#include "engine/RecordMarks.h"
#include "engine/TKestrafold.h"
#include "engine/TTypeTable.h"
#include "platform/ShellTypes.h"
#include "reports/ReportText.h"
#include "reports/ViewListFile.h"
#include "ui/main/TIcons.h"

namespace kf::ui {

namespace {
bool IsSizeColumn(int column) {
    return column == kVColSize || column == kVColSizeOnDisk;
}
} // namespace

TViewerModel::TViewerModel(QObject *parent) : QAbstractTableModel(parent) {}

void TViewerModel::SetList(const TKestrafold *engine, const std::vector<TFoldInfo *> *list, size_t count) {
    beginResetModel();
    mEngine = engine;
    mList = list;
    // Rows are int in Qt: `count` is clamped to the list's size and to INT32_MAX; a count of 10
    // with a list of 4 shows 4, and a null list shows none.
    mCount = list ? static_cast<int>(std::min({count, list->size(), size_t(INT32_MAX)})) : 0;
    mOwnIcons = engine && engine->sDUShell == QLatin1String("1");
    // The cache is keyed by record address, so it is emptied on every new list; a folder of the
    // previous list could share an address with one of this list.
    mPaths.clear();
    endResetModel();
}

void TViewerModel::Clear() {
    SetList(nullptr, nullptr, 0);
}

void TViewerModel::Refresh() {
    mPaths.clear();
    // Only a non-empty list is signalled, since mCount - 1 would be -1 otherwise. No reset, so
    // selection and scroll position stay.
    if (mCount > 0)
        Q_EMIT dataChanged(index(0, 0), index(mCount - 1, kViewColumnCount - 1));
}

TFoldInfo *TViewerModel::RecordAt(int row) const {
    // Out-of-range rows and a null list give nullptr, which data() and setData() treat as no
    // record.
    return mList && row >= 0 && row < mCount ? (*mList)[static_cast<size_t>(row)] : nullptr;
}

QString TViewerModel::PathText(const TFoldInfo *rec) const {
    if (!mEngine || !rec)
        return {};
    // Keyed by the folder, so every file of one folder shares one GetPath and DisplayName call;
    // mPaths is mutable because painting reaches this through const methods.
    const TFoldInfo *folder = rec->isFolder() ? rec : rec->PFoldInfo;
    auto it = mPaths.find(folder);
    if (it == mPaths.end())
        it = mPaths.insert(folder, DisplayName(mEngine->GetPath(rec)));
    return it.value();
}

QString TViewerModel::ColumnCaption(int column) {
    static const char *const captions[kViewColumnCount] = {
        "Name",          "Path",       "Type",         "Size",          "Size on Disk",
        "Last Modified", "Attributes", "Created Date", "Last Accessed", "DOS Name"};
    // Any column outside 0..kViewColumnCount-1 gives an empty caption.
    return column >= 0 && column < kViewColumnCount ? QString::fromLatin1(captions[column]) : QString();
}

int TViewerModel::DesignWidth(int column) {
    // Pixel widths for BuildLayout's first layout; 0 for a column out of range.
    static const int widths[kViewColumnCount] = {150, 300, 150, 100, 100, 160, 70, 160, 160, 130};
    return column >= 0 && column < kViewColumnCount ? widths[column] : 0;
}

int TViewerModel::rowCount(const QModelIndex &parent) const {
    // A flat table: a valid parent has no rows or columns.
    return parent.isValid() ? 0 : mCount;
}

int TViewerModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : kViewColumnCount;
}

void TViewerModel::ResolveFileType(TFoldInfo *rec) const {
    // Skipped while frozen, for folders, for records without an extension and for any type other
    // than "File"; a record whose new type no longer reads "File" is skipped on later paints.
    if (mFrozen || rec->isFolder() || rec->sExt().empty() || rec->sType() != QLatin1String("File"))
        return;
    // The type name is cut to 80 characters before it is interned with the record's icon index.
    const QString name = TypeNameOfExt(rec->sExt()).left(80);
    rec->SetTypeIndex(TTypeTable::Instance().Intern(name, rec->iIconIndex()));
}

QString TViewerModel::Text(TFoldInfo *rec, int column) const {
    const TOptions &o = Options();
    switch (column) {
    case kVColName:
        return DisplayName(rec->sName());
    case kVColPath:
        return PathText(rec);
    case kVColType:
        // This may write to the record, which is why Text takes a non-const pointer although
        // data() is const.
        ResolveFileType(rec);
        return rec->sType();
    case kVColSize:
        return SizeText(sSizeType, QStringLiteral("##########0"), o.registry.sDecimals, rec->cSize);
    case kVColSizeOnDisk:
        return SizeText(sSizeType, QStringLiteral("##########0"), o.registry.sDecimals, rec->cASize());
    case kVColLastModified:
        return TimestampText(rec->LMDate);
    case kVColAttributes:
        // The attribute letters with LinkMark's text appended.
        return AttrLetters(rec->iAttr) + LinkMark(*rec);
    case kVColCreated:
        return TimestampText(rec->CreaDate);
    case kVColLastAccessed:
        return TimestampText(rec->LADate);
    default:
        return {}; // no short names on this system
    }
}

QVariant TViewerModel::data(const QModelIndex &index, int role) const {
    // An invalid index or a row past mCount answers every role with an empty QVariant.
    TFoldInfo *rec = index.isValid() ? RecordAt(index.row()) : nullptr;
    if (!rec)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return Text(rec, index.column());
    case Qt::ToolTipRole:
        // The whole text of the columns that are often too narrow for it.
        if (index.column() == kVColName || index.column() == kVColPath)
            return Text(rec, index.column());
        // Other columns carry a tooltip only for a linked record, giving its LinkText.
        return rec->bLinked ? QVariant(LinkText(*rec)) : QVariant();
    case Qt::DecorationRole:
        // Only the Name column has an icon; mOwnIcons is passed to RecordIcon as set by SetList.
        return index.column() == kVColName ? QVariant(RecordIcon(rec->iIconIndex(), mOwnIcons)) : QVariant();
    case Qt::TextAlignmentRole:
        // Size columns are right-aligned, by the same test as headerData, so cells and their
        // header line up.
        return IsSizeColumn(index.column()) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                            : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TViewerModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Rows have no header texts.
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return ColumnCaption(section);
    if (role == Qt::TextAlignmentRole)
        return IsSizeColumn(section) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                     : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags TViewerModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Only the Name column, and only while SetEditable(true).
    if (mEditable && index.column() == kVColName)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TViewerModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    TFoldInfo *rec = index.isValid() ? RecordAt(index.row()) : nullptr;
    // Needs a record, the edit role, the Name column and a handler; anything else is refused.
    if (!rec || role != Qt::EditRole || index.column() != kVColName || !renameHandler)
        return false;
    const QString name = value.toString();
    // A name equal to the shown one does not call the handler; a handler answering false leaves
    // the row unrepainted too.
    if (name == DisplayName(rec->sName()) || !renameHandler(rec, name))
        return false;
    // The whole row is repainted, as every column of it comes from the record that was renamed.
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), kViewColumnCount - 1));
    return true;
}

} // namespace kf::ui
