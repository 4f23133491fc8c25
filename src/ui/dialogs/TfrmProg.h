#pragma once
// The progress window of a long search: what is being done, the folder being entered, the
// counts so far, and the Stop button.

#include <QDialog>

class QLabel;
class QPushButton;

namespace kf::ui {

class TfrmProg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProg(QWidget *parent = nullptr);

    void SetText(const QString &text);
    // The folder being entered and the counts so far.
    void SetProgress(const QString &path, quint64 files, quint64 folders);
    [[nodiscard]] QPushButton *StopButton() const { return btnStop; }

Q_SIGNALS:
    // The user pressed "&Stop Search".
    void StopRequested();

protected:
    void reject() override; // the window stays until the search ends

private:
    QLabel *Label1;
    QLabel *lblSearch;
    QLabel *lblCounts;
    QPushButton *btnStop;
};

} // namespace kf::ui
