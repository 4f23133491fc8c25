#pragma once
// "Custom Types Report": picks one of the custom file types to list its files.

#include <functional>

#include <QDialog>

class QListWidget;
class QPushButton;

namespace kf::ui {

class TfrmAddReports : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddReports(QWidget *parent = nullptr);
    // The chosen type's name, or empty.
    [[nodiscard]] QString SelectedType() const;
    [[nodiscard]] QListWidget *Types() const { return cbFilters; }
    // Shows a button that opens the Options dialog on the custom types, then lists them again.
    void SetCustomTypesOpener(std::function<void()> open);
    [[nodiscard]] QPushButton *TypesButton() const { return btnTypes; }

private:
    void Fill();

    QListWidget *cbFilters;
    QPushButton *btnTypes;
    std::function<void()> mOpenTypes;
};

} // namespace kf::ui
