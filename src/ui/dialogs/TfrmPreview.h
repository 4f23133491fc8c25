#pragma once
// "File Preview": a look into one file without opening it in another program. Pictures are
// shown scaled to the window with their size in the title, texts read-only from their first
// megabyte, anything else as a hex dump of its first 64 KB (TPreviewLoad). The file is read
// on a worker thread, so a slow disk never stops the window; Esc closes.
//
//     TfrmPreview::ShowPreview(this, fullPathBytes); // modal

#include <memory>
#include <string>

#include <QDialog>

#include "ui/dialogs/TPreviewLoad.h"

class QLabel;
class QPlainTextEdit;
class QStackedWidget;

namespace kf::ui {

class TPreviewPicture;

class TfrmPreview : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPreview(QWidget *parent = nullptr);
    ~TfrmPreview() override;

    // Starts reading `path` (bytes); the window shows the result when it arrives.
    void Open(const std::string &path);
    // Shows the file modally and returns when the window is closed.
    static void ShowPreview(QWidget *parent, const std::string &path);

    // What is shown, for tests and the screenshots.
    [[nodiscard]] bool Loaded() const { return mLoaded; }
    [[nodiscard]] const TPreviewContent &Content() const { return mContent; }
    [[nodiscard]] QString NoteText() const;
    [[nodiscard]] QPlainTextEdit *TextView() const { return mText; }

Q_SIGNALS:
    void ContentShown();

private:
    void Show(TPreviewContent content);

    struct TShared;
    std::shared_ptr<TShared> mShared; // with the worker reading the file
    QString mName;
    QStackedWidget *mPages;
    QLabel *lblState;
    TPreviewPicture *mPicture;
    QPlainTextEdit *mText;
    QLabel *lblNote;
    TPreviewContent mContent;
    bool mLoaded = false;
};

} // namespace kf::ui
