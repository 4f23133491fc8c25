/*
 * Renders the dialogs and the main window to PNG files without anyone using them, driving
 * everything through the event loop. TakeDialogShots builds each dialog on the stack in its own
 * scope, shows it, pumps events with Settle so layout finishes, grabs it and closes it. The
 * preview shots also wait for loading to end, and the theme shots wait for the treemap to stop
 * drawing. Every picture that fails to save adds one to the returned count. The main window's
 * theme and size unit are changed for the theme shots and put back at the end.
 */
#include "ui/main/TDialogShots.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include "common/TOptions.h"
#include "engine/TKestrafold.h"
#include "ui/dialogs/TShBrowse.h"
#include "ui/dialogs/TfrmAbout.h"
#include "ui/dialogs/TfrmAddReports.h"
#include "ui/dialogs/TfrmBrowse.h"
#include "ui/dialogs/TfrmFileType.h"
#include "ui/dialogs/TfrmFoldBrow.h"
#include "ui/dialogs/TfrmOptions.h"
#include "ui/dialogs/TfrmPreview.h"
#include "ui/dialogs/TfrmTip.h"
#include "ui/main/TFolderContentsModel.h"
#include "ui/main/TThemes.h"
#include "ui/main/TfrmMain.h"
#include "ui/treemap/TTreemapView.h"

namespace kf::ui {

namespace {

// Several passes, because handling one batch of events (showing, layout) can post more, such as
// repaints, before the widget is ready to grab.
void Settle() {
    for (int k = 0; k < 5; ++k)
        QApplication::processEvents();
}

// Shows the window, lets it lay itself out, saves its picture and closes it.
bool Shot(QWidget &w, const QString &file) {
    w.show();
    Settle();
    // grab renders the widget into a pixmap. save picks the format from the .png suffix and
    // returns false on failure, which is what the caller counts.
    const bool saved = w.grab().save(file);
    w.close();
    return saved;
}

// Makes a file-name part from a caption: lower case, " / " to one hyphen, spaces to hyphens, dots
// removed. For example, "Size / Units." becomes "size-units". " / " is replaced before single
// spaces, or it would turn into three hyphens.
QString Slug(QString text) {
    text = text.toLower();
    text.replace(QLatin1String(" / "), QLatin1String("-"));
    text.replace(QLatin1Char(' '), QLatin1Char('-'));
    text.remove(QLatin1Char('.'));
    return text;
}

// Sample files for the preview: a picture, a text and a file of bytes.
void MakeSamples(const QString &dir) {
    // The drawing is fixed, so each run gives the same picture. The two green ellipses are centred
    // below the 400-pixel bottom edge, so only their tops show.
    QImage picture(640, 400, QImage::Format_RGB32);
    QPainter p(&picture);
    QLinearGradient sky(0, 0, 0, 400);
    sky.setColorAt(0, QColor(70, 130, 200));
    sky.setColorAt(1, QColor(220, 235, 250));
    p.fillRect(picture.rect(), sky);
    p.setBrush(QColor(60, 120, 70));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(160, 480), 320, 200);
    p.drawEllipse(QPoint(520, 500), 300, 220);
    p.setBrush(QColor(250, 220, 90));
    p.drawEllipse(QPoint(520, 90), 45, 45);
    p.end();
    picture.save(dir + QStringLiteral("/harbour.png"));

    QFile text(dir + QStringLiteral("/notes.txt"));
    // Failures to write are not reported; the later preview shot then shows whatever it finds at
    // that path.
    if (text.open(QIODevice::WriteOnly))
        text.write("Shopping list\n\n- bread\n- café au lait\n- Äpfel und Birnen\n\nCall the plumber on "
                   "Thursday.\n");
    QFile bytes(dir + QStringLiteral("/engine.o"));
    if (bytes.open(QIODevice::WriteOnly)) {
        // A fixed seven-byte start, then 4000 generated bytes of (i*37 + i/7) & 0xff. For example,
        // i = 7 gives 260 & 0xff = 4. The result is a file of arbitrary bytes for the hex preview
        // shot.
        QByteArray data("\x7f"
                        "ELF\x02\x01\x01",
                        7);
        for (int i = 0; i < 4000; ++i)
            data.append(static_cast<char>((i * 37 + i / 7) & 0xff));
        bytes.write(data);
    }
}

bool PreviewShot(const QString &path, const QString &file) {
    TfrmPreview preview;
    // Open takes the path in the file-name encoding, hence encodeName.
    preview.Open(QFile::encodeName(path).toStdString());
    preview.show();
    QElapsedTimer waited;
    waited.start();
    // Waits up to 5 seconds for loading to end. Each pass handles events for at most 20 ms, then
    // sleeps 5 ms so the loop does not spin. On timeout the picture is taken anyway.
    while (!preview.Loaded() && waited.elapsed() < 5000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return Shot(preview, file);
}

} // namespace

int TakeDialogShots(TfrmMain &window, const QString &folder) {
    const QDir out(folder);
    int failures = 0;
    // Each false adds one, so the function returns the number of pictures not saved.
    auto count = [&failures](bool ok) { failures += ok ? 0 : 1; };
    // The folder of the current analysis seeds the two folder pickers and the folder browser.
    const std::string analysed = window.CurrentPath();

    // Options, one picture a page.
    {
        TfrmOptions options(&window);
        // One dialog serves all pages: ShowPage switches it, and each page is grabbed after
        // settling. The page index also numbers the file; page 0 gives
        // dialog-options-0-<slug>.png.
        for (int i = 0; i < TfrmOptions::kPages; ++i) {
            const auto page = static_cast<TfrmOptions::TPage>(i);
            options.ShowPage(page);
            options.show();
            Settle();
            count(options.grab().save(out.filePath(QStringLiteral("dialog-options-%1-%2.png")
                                                       .arg(i)
                                                       .arg(Slug(TfrmOptions::PageCaption(page))))));
        }
        options.close();
    }
    {
        TShBrowse picker(&window, TShBrowse::kMoveFiles);
        picker.SetInitFolder(analysed);
        count(Shot(picker, out.filePath(QStringLiteral("dialog-folder-picker.png"))));
    }
    {
        TfrmBrowse browse(&window);
        browse.Root = analysed;
        count(Shot(browse, out.filePath(QStringLiteral("dialog-browse-folders.png"))));
    }
    {
        QStringList types;
        const TFolderContentsModel *rows = window.ListModel();
        // Type names come from the current list's Type column, and two more are appended so the
        // picker also shows types absent from the folder.
        for (int r = 0; r < rows->rowCount(); ++r)
            types << rows->index(r, colType).data().toString();
        TfrmFileType picker(&window,
                            types << QStringLiteral("PNG image") << QStringLiteral("Matroska video"));
        picker.SetChecked(QStringLiteral("File Folder"), true);
        count(Shot(picker, out.filePath(QStringLiteral("dialog-file-type.png"))));
    }
    {
        // QTemporaryDir deletes the samples when this scope ends, after all four previews.
        QTemporaryDir samples;
        MakeSamples(samples.path());
        count(PreviewShot(samples.filePath(QStringLiteral("harbour.png")),
                          out.filePath(QStringLiteral("dialog-preview-picture.png"))));
        count(PreviewShot(samples.filePath(QStringLiteral("notes.txt")),
                          out.filePath(QStringLiteral("dialog-preview-text.png"))));
        count(PreviewShot(samples.filePath(QStringLiteral("engine.o")),
                          out.filePath(QStringLiteral("dialog-preview-hex.png"))));
        // gone.txt is never created, so this shot shows the preview of a missing file.
        count(PreviewShot(samples.filePath(QStringLiteral("gone.txt")),
                          out.filePath(QStringLiteral("dialog-preview-missing.png"))));
    }
    {
        TfrmAbout about(&window);
        count(Shot(about, out.filePath(QStringLiteral("dialog-about.png"))));
        TfrmTip tip(&window, false);
        count(Shot(tip, out.filePath(QStringLiteral("dialog-getting-started.png"))));
        TfrmAddReports report(&window);
        report.SetCustomTypesOpener([] {});
        count(Shot(report, out.filePath(QStringLiteral("dialog-custom-types-report.png"))));
    }
    {
        TfrmFoldBrow browser(&window);
        browser.PathBox()->setEditText(QString::fromStdString(analysed));
        browser.show();
        Settle();
        count(browser.grab().save(out.filePath(QStringLiteral("dialog-folder-browser.png"))));
        browser.Cancel();
    }

    // The main window in every theme, with sizes in bytes (the widest numbers).
    TOptions &o = Options();
    // The user's unit and theme are saved here and restored after the loop changes them.
    const QString unit = o.sSizeType;
    const int theme = o.iTheme;
    // Bytes give the longest size texts, so each theme picture shows the widest columns.
    window.SetSizeUnit(QStringLiteral("B"));
    for (int t = 0; t < kThemeCount; ++t) {
        window.ApplyTheme(t);
        window.Treemap()->Redraw();
        QElapsedTimer waited;
        waited.start();
        // The treemap may still be drawing after Redraw returns. The loop waits up to 10 seconds
        // for IsDrawing to clear, pumping events the same way as the preview wait.
        while (window.Treemap()->IsDrawing() && waited.elapsed() < 10000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        Settle();
        count(window.grab().save(
            out.filePath(QStringLiteral("theme-%1-%2.png").arg(t).arg(Slug(ThemeCaption(t))))));
    }
    window.ApplyTheme(theme);
    window.SetSizeUnit(unit);
    return failures;
}

} // namespace kf::ui
