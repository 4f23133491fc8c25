// The file viewer's list files: the save dialog, the rows and columns to write, and the
// writing itself, on a worker thread with the save bar for a long list.

#include <memory>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressBar>
#include <QTableView>

#include "common/TOptions.h"
#include "ui/viewer/TViewerModel.h"
#include "ui/viewer/TfrmView.h"

namespace kf::ui {

namespace {
struct TSaveDialog {
    const char *caption;
    const char *filter;
};

// Xml breaks out to the final return, which also answers any value outside the listed cases.
TSaveDialog DialogOf(TListFormat format) {
    switch (format) {
    case TListFormat::Html:
        return {"Save as HTML", "HTML Files (*.htm *.html)"};
    case TListFormat::Ascii:
        return {"Save as ASCII", "ASCII Files (*.txt)"};
    case TListFormat::Csv:
        return {"Save as CSV", "CSV Files (*.csv)"};
    case TListFormat::Xml:
        break;
    }
    return {"Save as XML", "XML Files (*.xml)"};
}
} // namespace

void TfrmView::SaveList(TListFormat format) {
    if (IsBusy() || !mAnalysis)
        return;
    QString chosen;
    // When saveFileChooser is set it is used instead of the dialog, which starts in sDefExpPath if
    // that is an existing folder and in the home folder otherwise.
    if (saveFileChooser) {
        chosen = saveFileChooser(format);
    } else {
        const TSaveDialog d = DialogOf(format);
        const QString folder = Options().registry.sDefExpPath;
        chosen = QFileDialog::getSaveFileName(this, QLatin1String(d.caption),
                                              QFileInfo(folder).isDir() ? folder : QDir::homePath(),
                                              QLatin1String(d.filter));
    }
    // An empty name ends the save; a bare name such as "list" then gets "." plus
    // ListFormatExtension(format), while a name with any suffix, or ending in a dot or slash, is
    // kept as typed.
    if (chosen.isEmpty())
        return;
    // A name typed without an extension gets the format's.
    if (QFileInfo(chosen).suffix().isEmpty() && !chosen.endsWith(QLatin1Char('.')) &&
        !chosen.endsWith(QLatin1Char('/')))
        chosen += QLatin1Char('.') + ListFormatExtension(format);
    SaveListTo(format, chosen);
}

void TfrmView::SaveListTo(TListFormat format, const QString &fileName) {
    if (IsBusy() || !mAnalysis)
        return;
    TViewList list;
    list.engine = mAnalysis;
    list.sTitle = Title();
    list.context = TReportContext::FromOptions(Options());
    list.context.sPath = sMainPath;
    // A column is written only when the view shows it: hidden columns and those squeezed to zero
    // width are left out.
    for (int c = 0; c < kViewColumnCount; ++c)
        list.columns[static_cast<size_t>(c)] =
            !lvwFolders->isColumnHidden(c) && lvwFolders->columnWidth(c) > 0;
    // The rows shown, or the selected ones where the format's rule says so.
    const std::vector<int> selected = SelectedRows();
    if (ListWritesSelection(format, selected.size())) {
        for (const int row : selected)
            list.rows.push_back(mModel->RecordAt(row));
    } else {
        const auto &shown = Displayed();
        // Otherwise the first rowCount() entries of Displayed() are written.
        list.rows.assign(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(mModel->rowCount()));
    }
    // The bar's range is capped at INT32_MAX because QProgressBar takes an int; mSaveDone restarts
    // at 0 and, with mStop, is handed to SaveViewList by pointer.
    pbrSave->setRange(0, static_cast<int>(std::min<size_t>(list.rows.size(), INT32_MAX)));
    pbrSave->setValue(0);
    mSaveDone = 0;
    // error and written are shared between the worker and the finishing callback, which reads them
    // once the write is over; list is moved into the worker.
    auto error = std::make_shared<QString>();
    auto written = std::make_shared<bool>(false);
    const size_t rows = list.rows.size();
    RunLong(
        rows,
        [this, format, list = std::move(list), fileName, error, written] {
            *written = SaveViewList(format, list, fileName, error.get(), {&mSaveDone, &mStop});
        },
        [this, fileName, error, written] {
            // ListSaved is emitted for success and failure alike, after any error message.
            pbrSave->setValue(0);
            if (!*written)
                Message(*error);
            Q_EMIT ListSaved(fileName, *written);
        },
        true);
}

} // namespace kf::ui
