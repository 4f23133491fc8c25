#pragma once
// The question a move or copy asks when the name of an item is taken in the target folder:
// Replace, Skip, Keep both (the new item under a free name) or Cancel, with "Do this for all".
// Skip is the default button: nothing is replaced by a stray Enter.

#include <QDialog>

#include "platform/FileTransfer.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace kf::ui {

class TfrmClash : public QDialog {
    Q_OBJECT
public:
    TfrmClash(QWidget *parent, const TClash &clash);

    // The user's answer; Cancel when the window was closed.
    [[nodiscard]] TClashAnswer Answer() const;
    // Asks modally.
    [[nodiscard]] static TClashAnswer Ask(QWidget *parent, const TClash &clash);

    [[nodiscard]] QPushButton *Button(TClashChoice choice) const;
    [[nodiscard]] QCheckBox *ForAll() const { return cbForAll; }

private:
    void Choose(TClashChoice choice);

    QLabel *lblText;
    QPushButton *btnReplace, *btnSkip, *btnKeepBoth, *btnCancel;
    QCheckBox *cbForAll;
    TClashChoice mChoice = TClashChoice::Cancel;
};

} // namespace kf::ui
