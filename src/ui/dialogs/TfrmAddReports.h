#pragma once
// "Custom Types Report": picks one of the custom file types to list its files.

#include <QDialog>

class QListWidget;

namespace kf::ui {

class TfrmAddReports : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddReports(QWidget *parent = nullptr);
    // The chosen type's name, or empty.
    [[nodiscard]] QString SelectedType() const;
    [[nodiscard]] QListWidget *Types() const { return cbFilters; }

private:
    QListWidget *cbFilters;
};

} // namespace kf::ui
