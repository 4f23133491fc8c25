#pragma once
// "Getting Started": the welcome window shown at start and from the Help menu.

#include <QDialog>

class QCheckBox;

namespace kf::ui {

class TfrmTip : public QDialog {
    Q_OBJECT
public:
    // `fromMenu`: the Help menu's copy, whose button reads "Close" instead of "Continue".
    TfrmTip(QWidget *parent, bool fromMenu);

private:
    QCheckBox *chkShowTip;
};

} // namespace kf::ui
