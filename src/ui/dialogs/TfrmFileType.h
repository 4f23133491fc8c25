#pragma once
// "Select File Type": ticks file type names for the file viewer's type criterion.
//
//     TfrmFileType picker(this, typeTextsOfTheList);
//     if (picker.exec() == QDialog::Accepted)
//         edType->setText(TfrmFileType::CriterionText(picker.Checked()));

#include <QDialog>
#include <QStringList>

class QListWidget;

namespace kf::ui {

class TfrmFileType : public QDialog {
    Q_OBJECT
public:
    // Lists the distinct type texts among `types`, each trimmed, sorted; texts differing only
    // in case count as one (the first met is shown). Empty texts are left out.
    TfrmFileType(QWidget *parent, const QStringList &types);

    // The texts the list shows, in order.
    [[nodiscard]] QStringList Entries() const;
    // The ticked texts, in list order.
    [[nodiscard]] QStringList Checked() const;
    void SetChecked(const QString &type, bool checked);
    // "Select All" and "Clear All".
    void SelectAll();
    void ClearAll();

    // The viewer's type box for the ticked types: ";" + type + ";" each ("A", "B" give
    // ";A;;B;"); empty for none.
    [[nodiscard]] static QString CriterionText(const QStringList &checked);
    // The distinct, trimmed, sorted texts as the picker lists them.
    [[nodiscard]] static QStringList DistinctTypes(const QStringList &types);

    [[nodiscard]] QListWidget *List() const { return lbTypes; }

private:
    void SetAll(bool checked);

    QListWidget *lbTypes;
};

} // namespace kf::ui
