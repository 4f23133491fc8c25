#pragma once
// "Folder Browser": where an analysis starts. A tree of the file system from the root and
// the home folder, a path box with the recent paths, Start and Cancel. In the Pick mode it
// only chooses a folder for another dialog: no banner, "OK" for Start, no history kept.

#include <functional>

#include <QDialog>

class QComboBox;
class QFileSystemModel;
class QTreeView;

namespace kf::ui {

class TfrmFoldBrow : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Start, Pick };
    explicit TfrmFoldBrow(QWidget *parent = nullptr, Mode mode = Mode::Start);

    // The path typed or chosen (valid after the dialog ends with Accepted).
    [[nodiscard]] QString Path() const;
    [[nodiscard]] QComboBox *PathBox() const { return cbPath; }
    // "Start Search": refuses an empty path; records the path in the history.
    void StartSearch();
    // "Cancel" (and Esc): the dialog ends with Rejected.
    void Cancel();
    // A message shown by the dialog; tests replace it.
    std::function<void(const QString &)> messageSink;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void OnFolderSelected(const QModelIndex &index);

    QTreeView *shellTree;
    QFileSystemModel *mModel;
    QComboBox *cbPath;
    bool mCloseAllowed = false;
    Mode mMode;
};

} // namespace kf::ui
