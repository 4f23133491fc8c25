#pragma once
// The About box.

#include <QDialog>

namespace kf::ui {

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent);
};

} // namespace kf::ui
