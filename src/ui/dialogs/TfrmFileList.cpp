/*
 * Shows a read-only six-column table of file records through an inner table model that holds the
 * record pointers and the engine that resolves their folders. The model reads the records and the
 * current options on every data call, so sizes follow the options' size type and decimals at paint
 * time, and the records must outlive the dialog. The constructor moves the vector into the model
 * after counting it for the "Files:" label.
 */
#include "ui/dialogs/TfrmFileList.h"

#include <QAbstractTableModel>
#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTreeView>

#include "common/SizeText.h"
#include "common/TOptions.h"
#include "common/TextHelpers.h"
#include "common/Timestamp.h"
#include "engine/TKestrafold.h"
#include "ui/main/TIcons.h"

namespace kf::ui {

class TfrmFileList::Model : public QAbstractTableModel {
public:
    Model(const TKestrafold &engine, std::vector<TFoldInfo *> files, QObject *parent)
        : QAbstractTableModel(parent), mEngine(engine), mFiles(std::move(files)) {}
    int rowCount(const QModelIndex &parent = {}) const override {
        // A flat table: any valid parent has no rows, so the view shows no children.
        return parent.isValid() ? 0 : static_cast<int>(mFiles.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 6; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        static const char *const captions[] = {"Name",         "Path", "Size",
                                               "Size on Disk", "Type", "Last Modified"};
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 6)
            return QString::fromLatin1(captions[section]);
        return {};
    }
    QVariant data(const QModelIndex &index, int role) const override {
        // Rows outside the vector give an empty value instead of indexing past its end.
        if (!index.isValid() || static_cast<size_t>(index.row()) >= mFiles.size())
            return {};
        const TFoldInfo *rec = mFiles[static_cast<size_t>(index.row())];
        const TOptions &o = Options();
        // Both size columns format through the options' size type and decimals with the pattern
        // "##########0".
        auto size = [&](double v) {
            return SizeText(o.sSizeType, QStringLiteral("##########0"), o.registry.sDecimals, v);
        };
        if (role == Qt::DisplayRole) {
            switch (index.column()) {
            case 0:
                return DisplayName(rec->sName());
            case 1:
                // The record holds no folder of its own here; the engine builds its path.
                return DisplayName(mEngine.GetPath(rec));
            case 2:
                return size(rec->cSize);
            case 3:
                return size(rec->cASize());
            case 4:
                return rec->sType();
            // Column 5, "Last Modified", and any other column fall to the default.
            default:
                return QLocale().toString(DateTimeOfDay(rec->LMDate), QLocale::ShortFormat);
            }
        }
        if (role == Qt::DecorationRole && index.column() == 0)
            return RecordIcon(rec->iIconIndex(), mEngine.sDUShell == QLatin1String("1"));
        if (role == Qt::TextAlignmentRole)
            return index.column() == 2 || index.column() == 3 ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                              : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    }

private:
    const TKestrafold &mEngine;
    std::vector<TFoldInfo *> mFiles;
};

TfrmFileList::TfrmFileList(const TKestrafold &engine, std::vector<TFoldInfo *> files, const QString &title,
                           QWidget *parent)
    : QDialog(parent) {
    QString caption = title;
    // A doubled "&&" in the title becomes one "&": "Files && Folders" shows as "Files & Folders".
    caption.replace(QStringLiteral("&&"), QStringLiteral("&"));
    setWindowTitle(caption);
    // The count is read before the vector is moved into the model, because afterwards it is a
    // moved-from vector.
    const size_t count = files.size();
    mModel = new Model(engine, std::move(files), this);
    auto *list = new QTreeView(this);
    list->setModel(mModel);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAlternatingRowColors(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Widths in the order of the header captions: Name, Path, Size, Size on Disk, Type, Last
    // Modified.
    const int widths[] = {200, 300, 100, 100, 140, 130};
    for (int c = 0; c < 6; ++c)
        list->header()->resizeSection(c, widths[c]);
    // Close is the only button, and it rejects; the dialog returns nothing.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("Files: %1").arg(QLocale().toString(static_cast<qulonglong>(count))), this));
    layout->addWidget(list, 1);
    layout->addWidget(buttons);
    resize(900, 500);
}

int TfrmFileList::RowCount() const {
    // The default parent is invalid, so this is the number of records.
    return mModel->rowCount();
}

} // namespace kf::ui
