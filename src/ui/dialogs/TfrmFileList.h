#pragma once
// A read-only list of file records with their folders, sizes, types and dates: what a summary
// row counts. Shown modally, so the records it refers to stay put while it is open.

#include <vector>

#include <QDialog>

#include "engine/TFoldInfo.h"

namespace kf {
class TKestrafold;
}

namespace kf::ui {

class TfrmFileList : public QDialog {
    Q_OBJECT
public:
    TfrmFileList(const TKestrafold &engine, std::vector<TFoldInfo *> files, const QString &title,
                 QWidget *parent = nullptr);
    [[nodiscard]] int RowCount() const;

private:
    class Model;
    Model *mModel;
};

} // namespace kf::ui
