#pragma once
// "Options": the settings a user can change, on pages chosen from a tree at the left. The
// dialog shows the settings record and the custom type list as they are; only "Save" changes
// them, after checking what was entered (a refusal says why and changes nothing). Applying
// the saved settings to the open windows and writing them to disk is the opener's part
// (TfrmMain::ShowOptions).
//
// The controls are public, named as the settings they edit, so that the opener and the tests
// can fill and read them.

#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "common/TCustTypeInfo.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;

namespace kf::ui {

class TShBrowse;

class TfrmOptions : public QDialog {
    Q_OBJECT
public:
    // The pages, in the order of the navigation tree.
    enum class TPage { General, DisplayUnit, Exclude, MiscFilters, Columns, Filters, Export, Font };
    static constexpr int kPages = 8;
    // The captions of the tree's entries, by page.
    [[nodiscard]] static QString PageCaption(TPage page);

    // The captions of the check lists' entries, in column order.
    [[nodiscard]] static const QStringList &ExplorerColumns();
    [[nodiscard]] static const QStringList &ViewerColumns();
    [[nodiscard]] static const QStringList &AllFolderColumns();

    // The custom types the program ships with come first: their names stay, they cannot be
    // removed.
    static constexpr int kDefaultTypes = 16;

    // `explorerShown`: which columns of the main window's "File Explorer" list are shown now
    // (their checks start from that); empty: from the "ColVisible" setting.
    explicit TfrmOptions(QWidget *parent = nullptr, const std::vector<bool> &explorerShown = {});
    ~TfrmOptions() override;

    void ShowPage(TPage page);
    [[nodiscard]] TPage CurrentPage() const;

    // "Save": checks, then writes every setting and the custom type list and ends with OK.
    // False, with the reason shown, when something entered cannot be kept.
    bool Save();

    // The column texts as they were when the dialog opened.
    QString sColVisible, sVColVisible, sAFColVisible;

    // Where messages go (by default an information box captioned "Message") and how a folder
    // is picked (by default the folder picker, modally; true when one was chosen).
    std::function<void(const QString &)> messageSink;
    std::function<bool(TShBrowse &)> folderPicker;

    // Exclude page: the folder picker's answer, then "+" / "-" of both lists.
    void AddExcludedPath();
    void RemoveExcludedPath();
    void AddExcludedFile();
    void RemoveExcludedFile();
    // Custom types page: "&New", "&Edit Selected", "&Save", "&Delete".
    void NewType();
    void EditType();
    void SaveType();
    void DeleteType();
    // Export page: "Browse".
    void BrowseExportPath();

    // General
    QCheckBox *cbSIcons, *chkQHelp, *cbHardLinksOnce, *cbOneFileSystem;
    QSpinBox *edMinTile;
    // Display Unit
    QComboBox *cbUnitFF, *cbUnitSB, *cbUnitFT;
    QSpinBox *edDec;
    // Exclude
    QListWidget *lbExPaths, *lbExFiles;
    QLineEdit *edExFiles;
    QPushButton *tbAddPath, *tbRemPath, *btAddEF, *btRemoveEF, *btClearEF;
    // Misc. Filters
    QDoubleSpinBox *edBFilesSize;
    QComboBox *cbBFilesUnit, *cbOFilesDType, *cbOFilesUnit;
    QSpinBox *edOFilesTime;
    // Show / Hide Columns
    QListWidget *cbColumns, *cbVColumns, *cbAllFold;
    // Custom Types / Filters
    QTreeWidget *lvwTypes;
    QLineEdit *edFilter, *edFilterType;
    QPushButton *btnNewType, *btnDeleteType, *btnSaveType, *btnEditType;
    // Export Report
    QRadioButton *rbSepComma, *rbSepSemi, *rbSepTab, *rbSepOther;
    QLineEdit *edSep, *edDefPath;
    QPushButton *btnBrowse;
    // Font and Theme
    QComboBox *lbFontName, *cbTheme;
    QSpinBox *lbFontSize;
    // The buttons at the bottom.
    QPushButton *btnSave, *btnCancel;

private:
    QWidget *BuildGeneral();
    QWidget *BuildDisplayUnit();
    QWidget *BuildExclude();
    QWidget *BuildMiscFilters();
    QWidget *BuildColumns();
    QWidget *BuildFilters();
    QWidget *BuildExport();
    QWidget *BuildFont();
    void Load(const std::vector<bool> &explorerShown);
    void Message(const QString &text);
    [[nodiscard]] bool PickFolder(TShBrowse &picker);
    void LeaveTypeMode();

    QTreeWidget *tvwOptions;
    QStackedWidget *mPages;
    // The custom types page edits a new row ("new"), the selected one ("mod"), or nothing.
    enum class TTypeMode { None, New, Modify };
    TTypeMode mTypeMode = TTypeMode::None;
    int mTypeRow = -1; // the row being modified
};

} // namespace kf::ui
