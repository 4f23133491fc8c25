#pragma once
// The progress window of long work: what is being done, the item being worked on, the counts
// so far (and, for work that knows them, bytes, totals and the rate), and the Stop button.

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kf::ui {

// What a job has done so far; a job fills in what it knows. A zero total means "not known".
struct TWorkProgress {
    QString sCurrent; // the folder or file being worked on
    quint64 cFiles = 0;
    quint64 cFolders = 0;
    quint64 cBytes = 0;      // bytes done
    quint64 cBytesTotal = 0; // bytes the job will do
    quint64 cItemsTotal = 0; // files and folders the job will do
};

class TfrmProg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProg(QWidget *parent = nullptr);

    void SetText(const QString &text);
    // The button's caption ("&Stop Search" unless set).
    void SetStopCaption(const QString &caption);
    void SetProgress(const TWorkProgress &progress);
    [[nodiscard]] QPushButton *StopButton() const { return btnStop; }
    // The counts line as shown, for tests.
    [[nodiscard]] QString CountsText() const;

Q_SIGNALS:
    // The user pressed the Stop button.
    void StopRequested();

protected:
    void reject() override; // the window stays until the work ends

private:
    QLabel *Label1;
    QLabel *lblSearch;
    QLabel *lblCounts;
    QProgressBar *pbDone;
    QPushButton *btnStop;
    QElapsedTimer mShown; // since the window was made: the rate's time
};

} // namespace kf::ui
