/*
 * Lists the mounted real file systems in a four-column tree widget: Drive, Capacity, Usage and
 * Free. RealMounts filters and orders Qt's mounted volumes into TDriveRow values. FillDriveList
 * turns each row into an item with gigabyte texts and a usage percentage, which TBarDelegate draws
 * in the Usage column. A refill keeps the previously selected mount point selected.
 */
#include "ui/main/TDriveList.h"

#include <set>

#include <QHeaderView>
#include <QStorageInfo>

#include "common/SizeText.h"
#include "platform/VolumeInfo.h"
#include "ui/main/TBarDelegate.h"
#include "ui/main/TIcons.h"

namespace kf::ui {

std::vector<TDriveRow> RealMounts() {
    std::vector<TDriveRow> rows;
    std::set<QByteArray> devices;
    QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    // A stable sort on "a is root and b is not" moves the root volume to the front and keeps the
    // rest in Qt's order.
    std::stable_sort(volumes.begin(), volumes.end(),
                     [](const QStorageInfo &a, const QStorageInfo &b) { return a.isRoot() && !b.isRoot(); });
    for (const QStorageInfo &v : volumes) {
        if (!v.isValid() || !v.isReady())
            continue;
        const QByteArray dev = v.device();
        const std::string type = v.fileSystemType().toStdString();
        // Loop devices count as not real, so mounted images drop out. The root passes even when
        // its device is not under /dev/.
        const bool blockDevice = dev.startsWith("/dev/") && !dev.startsWith("/dev/loop");
        if ((!blockDevice && !v.isRoot()) || IsVirtualFsType(type) || type == "squashfs" || type == "iso9660")
            continue;
        // A device already seen is skipped, so only the first mount point of each device is
        // listed; given the sort, that is the root when the root's device repeats.
        if (!devices.insert(dev).second)
            continue;
        rows.push_back(
            {v.rootPath(), static_cast<double>(v.bytesTotal()), static_cast<double>(v.bytesAvailable())});
    }
    return rows;
}

QString GigabyteText(double bytes) {
    // Divides by 1024³: 536870912 bytes gives "0.50 GB".
    return FormatFixed(bytes / 1073741824.0, 2) + QStringLiteral(" GB");
}

TDriveList::TDriveList(QWidget *parent) : QTreeWidget(parent) {
    setColumnCount(4);
    setHeaderLabels({QStringLiteral("Drive"), QStringLiteral("Capacity"), QStringLiteral("Usage"),
                     QStringLiteral("Free")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setItemDelegateForColumn(2, new TBarDelegate(TBarDelegate::Kind::Usage, UsageRole, this));
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->resizeSection(1, 80);
    header()->resizeSection(2, 60);
    header()->resizeSection(3, 80);
}

void TDriveList::FillDriveList() {
    FillDriveList(RealMounts());
}

void TDriveList::FillDriveList(const std::vector<TDriveRow> &rows) {
    // Read before clear, because clear deletes the items and the selection with them.
    const QString selected = SelectedRoot();
    clear();
    for (const TDriveRow &r : rows) {
        auto *item = new QTreeWidgetItem(this);
        item->setText(0, QLatin1Char(' ') + r.sRoot);
        item->setIcon(0, DriveImage(2));
        item->setText(1, GigabyteText(r.cCapacity));
        item->setText(3, GigabyteText(r.cFree));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        // Stored as a number under UsageRole for the bar delegate, not as display text.
        item->setData(2, UsageRole, UsagePercent(r.cCapacity, r.cFree));
        item->setData(0, RootRole, r.sRoot);
        item->setToolTip(0, r.sRoot);
        // The selection is restored by matching mount points; if that mount is gone, nothing is
        // selected.
        if (r.sRoot == selected)
            setCurrentItem(item);
    }
}

QString TDriveList::SelectedRoot() const {
    const QTreeWidgetItem *item = currentItem();
    // A current item that is not selected counts as no selection.
    return item && item->isSelected() ? item->data(0, RootRole).toString() : QString();
}

} // namespace kf::ui
