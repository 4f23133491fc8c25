#pragma once
// The "Disk Drives" list under the folder tree: every mounted real file system with its
// capacity, a usage bar and its free space.

#include <vector>

#include <QString>
#include <QTreeWidget>

namespace kf::ui {

struct TDriveRow {
    QString sRoot;        // the mount point
    double cCapacity = 0; // bytes
    double cFree = 0;     // bytes available to the user
};

// The mounted real file systems: block devices and the root, no pseudo or image file
// systems, each device once (bind mounts repeat it), "/" first.
[[nodiscard]] std::vector<TDriveRow> RealMounts();

// "########0.00 GB" of a byte count.
[[nodiscard]] QString GigabyteText(double bytes);

class TDriveList : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int UsageRole = Qt::UserRole + 1; // double: used share in percent
    static constexpr int RootRole = Qt::UserRole + 2;  // QString: the mount point

    explicit TDriveList(QWidget *parent = nullptr);

    void FillDriveList();
    void FillDriveList(const std::vector<TDriveRow> &rows);
    // The selected row's mount point, or empty.
    [[nodiscard]] QString SelectedRoot() const;
};

} // namespace kf::ui
