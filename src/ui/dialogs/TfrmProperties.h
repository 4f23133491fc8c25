#pragma once
// "Properties": everything the file system says of one file or folder: path, type, MIME type,
// size and size on disk, what a folder contains, owner, group, permissions, the four times,
// links, device and inode, file system and mount point.
//
//     TfrmProperties::ShowProperties(this, fullPathBytes); // modal; a message when it fails
//
// A folder's contents are counted on a worker thread, so a large or slow folder never stops
// the window; closing the window stops the count.

#include <atomic>
#include <memory>
#include <string>

#include <QDialog>
#include <QMap>

#include "platform/FileProperties.h"

class QFormLayout;
class QLabel;

namespace kf::ui {

class TfrmProperties : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProperties(QWidget *parent = nullptr);
    ~TfrmProperties() override;

    // Reads the item at `path` (bytes) and shows it; a folder's count starts. False, with
    // `error` naming the item and the cause, when it cannot be examined.
    bool Open(const std::string &path, QString &error);
    // Shows the item's properties modally; a message box says why when it cannot be examined.
    static void ShowProperties(QWidget *parent, const std::string &path);

    // The text shown beside a caption ("Size", "Owner" ...), for tests; empty when none.
    [[nodiscard]] QString Value(const QString &caption) const;
    // Whether a folder's count has ended (always true for other items).
    [[nodiscard]] bool Counted() const { return mCounted; }

Q_SIGNALS:
    void CountFinished();

private:
    void SetRow(const QString &caption, const QString &value);
    void ShowSizes();

    struct TShared;
    std::shared_ptr<TShared> mShared; // with the worker counting a folder
    TFileProperties mProps;
    QFormLayout *mForm;
    QMap<QString, QLabel *> mValues;
    bool mCounted = true;
};

} // namespace kf::ui
