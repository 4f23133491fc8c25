#pragma once
// The file viewer's filter panel ("File Filters"): name mask, file types, folder path, size,
// date, attributes and "Top Files", with the buttons that apply and remove the filter.
//
// The panel only gathers what the user chose; the viewer applies it (TViewerFilter). Values
// that cannot be used (a mask that is not well formed, a size that is not a number) are
// marked where they are typed and refused with a message when the filter is applied.

#include <string>

#include <QFrame>

#include "ui/viewer/TViewerFilter.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace kf::ui {

class TFilterPanel : public QFrame {
    Q_OBJECT
public:
    explicit TFilterPanel(QWidget *parent = nullptr);

    // What the viewer does each time it is shown: name and path emptied, every size and date,
    // the units "KB" and the operator "=", both dates today. The type list, "Top Files" and
    // "All or any attribute" keep what they held.
    void Reset();

    // The criteria and the "Top Files" count (0: no limit) as the controls say now. False when
    // a value cannot be used: `message` says why and `focus` is the control to correct.
    [[nodiscard]] bool ReadCriteria(TFilterCriteria &criteria, int &topCount, QString &message,
                                    QWidget *&focus) const;

    // The folder path chosen with the browse button (bytes: the name may not be UTF-8), shown
    // in edPath; typing over it drops the bytes.
    void SetBrowsedPath(const std::string &path);

    // The controls, named as the program's other windows know them.
    QToolButton *btClose;
    QLineEdit *edName, *edType, *edPath;
    QToolButton *tbTypeSel, *tbBrowse;
    QRadioButton *rbAllSizes, *rbSizeBet, *rbSizeFilter;
    QLineEdit *edSizeFrom, *edSizeTo, *edSize;
    QComboBox *cbSizeUnit1, *cbFZ, *cbSizeUnit2;
    QRadioButton *rbAllDates, *rbMFiles, *rbAFiles, *rbCFiles;
    QDateEdit *deFrom, *deTo;
    QCheckBox *cbAllAttr, *cbArchive, *cbReadonly, *cbHidden, *cbSystem, *cbCompress, *cbTemp, *cbOffline;
    QComboBox *cbTop;
    QPushButton *btnFilter, *btnRFilter;

Q_SIGNALS:
    void ApplyRequested();
    void RemoveRequested();
    void CloseRequested();
    void TypePickRequested();
    void BrowseRequested();

private:
    void UpdateEnabled();
    void CheckMask();

    std::string mBrowsedPath;
    QString mBrowsedText; // edPath's text when the bytes were set
};

} // namespace kf::ui
