#pragma once
// "Custom Search": the folder to search and the criteria a file must meet to be kept (name
// masks, size, one of its dates, attributes). Every folder stays in the result.

#include <functional>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace kf {
class TKestrafold;
}

namespace kf::ui {

class TfrmSearch : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSearch(QWidget *parent = nullptr);

    // True unless the dialog ended through "Start Search".
    [[nodiscard]] bool Canceled() const { return mCanceled; }
    // The folder to search: the path box trimmed, ending with "/".
    [[nodiscard]] QString ScanPath() const;
    // Marks `engine` as a custom analysis and gives it the criteria shown.
    void ApplyCriteria(TKestrafold &engine) const;

    // "Start Search": refuses a blank path, a size below 1 when a size is chosen, blank or
    // malformed masks (saying why, the dialog staying open); otherwise remembers the path in
    // the custom path list and ends with OK.
    void StartSearch();
    // "Cancel", Esc and the frame's close button: ends without a search.
    void Cancel();
    // "&Browse": asks for a folder and puts it in the path box.
    void Browse();

    // Where messages go (by default a warning box) and where "&Browse" gets its folder (by
    // default the folder browser); an empty text cancels.
    std::function<void(const QString &)> messageSink;
    std::function<QString()> folderChooser;
    // Shows a button that opens the Options dialog on the custom types, then lists them again.
    void SetCustomTypesOpener(std::function<void()> open);

    // The controls, so that callers and tests can read and fill them.
    QComboBox *cbPath;
    QPushButton *btnBrowse;
    QLineEdit *edSearch;
    QTreeWidget *lvwTypes;
    QPushButton *btnTypes;
    QRadioButton *rbSAllFiles, *rbSSel;
    QComboBox *cbFZ;
    QLineEdit *edSize;
    QComboBox *cbSize;
    QRadioButton *rbAllFiles, *rbMFiles, *rbAFiles, *rbCFiles;
    QDateEdit *deFrom, *deTo;
    QCheckBox *cbAAllFiles;
    QCheckBox *cbArchive, *cbReadonly, *cbSystem, *cbCompress, *cbHidden, *cbOffline, *cbTemp;
    QPushButton *btScan, *btCancel;

private:
    void Warn(const QString &text);
    void OnAttributeClicked();
    void FillTypes();

    bool mCanceled = true;
    std::function<void()> mOpenTypes;
};

} // namespace kf::ui
