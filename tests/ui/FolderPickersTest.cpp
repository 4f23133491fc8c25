// The folder pickers and the file type picker: what each lists, what it returns (as bytes),
// and the Folder Browser analysing what was typed.

#include <sys/stat.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include "common/TOptions.h"
#include "support/TempTree.h"
#include "ui/dialogs/TFolderListModel.h"
#include "ui/dialogs/TShBrowse.h"
#include "ui/dialogs/TfrmBrowse.h"
#include "ui/dialogs/TfrmFileType.h"
#include "ui/dialogs/TfrmFoldBrow.h"

namespace kf::test {

namespace {
const std::string kLatin1Name = "caf\xe9"; // not valid UTF-8

// Returns the first-column texts of the children of parent. It calls fetchMore first because a
// lazily filled model reports no rows until asked, so without it an unopened folder would look
// empty.
QStringList ChildTexts(QAbstractItemModel *model, const QModelIndex &parent) {
    if (model->canFetchMore(parent))
        model->fetchMore(parent);
    QStringList texts;
    for (int r = 0; r < model->rowCount(parent); ++r)
        texts << model->index(r, 0, parent).data().toString();
    return texts;
}

// Returns the first child of parent whose first-column text equals text, after fetching lazily
// loaded rows. If nothing matches, it returns an invalid index, which callers check with isValid.
QModelIndex Child(QAbstractItemModel *model, const QModelIndex &parent, const QString &text) {
    if (model->canFetchMore(parent))
        model->fetchMore(parent);
    for (int r = 0; r < model->rowCount(parent); ++r)
        if (model->index(r, 0, parent).data().toString() == text)
            return model->index(r, 0, parent);
    return {};
}

// A tree with folders, a file, a link to a folder and a folder named in Latin-1.
void MakeFolders(const TempTree &tree) {
    // Data gets two subfolders so that a selection two levels down (Data/Old) can be made. alpha
    // and Zeta differ in case, which checks that the order ignores case.
    tree.Dir("Data/Old");
    tree.Dir("Data/New");
    tree.Dir("alpha");
    tree.Dir("Zeta");
    // The same name is used to create the folder and to build the expected path, so a path a
    // dialog returns can be compared byte for byte with what is on disk.
    tree.Dir(kLatin1Name);
    // The file and the link are entries TfrmBrowse must leave out, while TShBrowse lists the link.
    tree.File("notes.txt", 10);
    tree.Symlink("link-to-data", tree.Path("Data"));
}
} // namespace

// --- The Folder Browser ---

struct TypedPath {
    // typed is sent key by key; analysed is what Path() must return after Return, so any
    // difference means completion changed what was typed.
    const char *typed;
    const char *analysed;
};
// Lets gtest name each parameter by its typed text in test output and failure messages.
void PrintTo(const TypedPath &p, std::ostream *os) {
    *os << '"' << p.typed << '"';
}

class FolderBrowserTyping : public ::testing::TestWithParam<TypedPath> {};

TEST_P(FolderBrowserTyping, WhatWasTypedIsWhatIsAnalysed) {
    // HistoryPaths hands back shared state, so the test keeps a copy and puts it back at the end,
    // leaving the list unchanged for other tests.
    QStringList &history = HistoryPaths();
    const QStringList saved = history;
    // The entries give completion candidates that "/s" and the Music path could be completed to.
    // The test requires the typed text to win over them.
    history = QStringList{QStringLiteral("/home/someone/Music"), QStringLiteral("/srv/data")};
    ui::TfrmFoldBrow dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog); // completion works in the active window only
    QLineEdit *edit = dialog.PathBox()->lineEdit();
    edit->setFocus();
    edit->clear(); // the tree's first folder is in the box when it opens
    // keyClicks sends one character at a time, so completion can react after every key as it would
    // for a user.
    QTest::keyClicks(edit, QString::fromUtf8(GetParam().typed));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Path(), QString::fromUtf8(GetParam().analysed));
    history = saved;
}

// The cases cover the bare root, a prefix of a history entry, a history entry typed in full and a
// path extending one.
INSTANTIATE_TEST_SUITE_P(, FolderBrowserTyping,
                         ::testing::Values(TypedPath{"/", "/"}, TypedPath{"/s", "/s"},
                                           TypedPath{"/srv/data", "/srv/data"},
                                           TypedPath{"/home/someone/Music/x", "/home/someone/Music/x"}));

// --- TfrmBrowse ---

TEST(BrowseFolders, ListsSubfoldersOnlySortedAndReturnsPathsByTheRootAsGiven) {
    TempTree tree;
    MakeFolders(tree);
    // Runs twice: once with the root as TempTree gives it, and once with its last character
    // dropped. The top node must show each root exactly as given, while the chosen path at the end
    // must come out the same both times.
    for (const std::string &root : {tree.Root(), tree.Root().substr(0, tree.Root().size() - 1)}) {
        ui::TfrmBrowse dialog;
        dialog.Root = root;
        dialog.show();
        QTreeView *view = dialog.Tree();
        QAbstractItemModel *model = view->model();
        // The model has a single top row, the root itself.
        const QModelIndex top = model->index(0, 0);
        EXPECT_EQ(top.data().toString(), QString::fromStdString(root));
        // Folders only (no file, no link), case-insensitive order; the Latin-1 name readable.
        const QStringList children = ChildTexts(model, top);
        // The expected order ignores case. A case-sensitive order would put Data and Zeta before
        // alpha. The invalid byte is shown as U+FFFD.
        EXPECT_EQ(children, (QStringList{QStringLiteral("alpha"), QStringLiteral("caf\uFFFD"),
                                         QStringLiteral("Data"), QStringLiteral("Zeta")}));
        EXPECT_EQ(view->currentIndex(), top);
        EXPECT_EQ(dialog.NodePath(top), root); // the root unchanged, no "/" added

        // Looking up Data first loads its rows; Old has no index until its parent's children are
        // fetched.
        const QModelIndex old =
            Child(model, Child(model, top, QStringLiteral("Data")), QStringLiteral("Old"));
        ASSERT_TRUE(old.isValid());
        view->setCurrentIndex(old);
        // Select accepts with the current node, and Path ends in "/" whichever form the root had.
        dialog.Select();
        EXPECT_FALSE(dialog.Canceled);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Path, tree.Path("Data/Old/"));
    }
}

TEST(BrowseFolders, ANameThatIsNotUtf8IsReturnedAsItsBytesAndCancelReturnsNothing) {
    TempTree tree;
    MakeFolders(tree);
    ui::TfrmBrowse dialog;
    dialog.Root = tree.Root();
    dialog.show();
    QAbstractItemModel *model = dialog.Tree()->model();
    const QModelIndex cafe = Child(model, model->index(0, 0), QStringLiteral("caf\uFFFD"));
    ASSERT_TRUE(cafe.isValid());
    dialog.Tree()->setCurrentIndex(cafe);
    // NodePath must give back the original bytes, not the displayed text. stat then proves that
    // the path names a real folder, which a path built from U+FFFD would not.
    EXPECT_EQ(dialog.NodePath(cafe), tree.Path(kLatin1Name + "/"));
    struct stat st {};
    EXPECT_EQ(stat(dialog.NodePath(cafe).c_str(), &st), 0);

    // Closing by reject must set Canceled as well as the Rejected result.
    dialog.reject();
    EXPECT_TRUE(dialog.Canceled);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(BrowseFolders, AFolderThatCannotBeListedHasNoChildren) {
    TempTree tree;
    ui::TfrmBrowse dialog;
    // The root is never created. The dialog must still open with the root row and report no
    // children instead of failing.
    dialog.Root = tree.Path("gone");
    dialog.show();
    QAbstractItemModel *model = dialog.Tree()->model();
    EXPECT_TRUE(ChildTexts(model, model->index(0, 0)).isEmpty());
    EXPECT_FALSE(model->hasChildren(model->index(0, 0)));
}

// --- TShBrowse ---

TEST(FolderPicker, CaptionsAndMessagesOfItsCallers) {
    struct Case {
        // The TText value chooses both the caption and the message. Move and Copy share a message
        // and differ only in caption.
        ui::TShBrowse::TText text;
        const char *caption, *message;
    };
    const Case cases[] = {
        {ui::TShBrowse::kBrowseFolder, "Browse for Folder", "Select folder"},
        {ui::TShBrowse::kExcludeFolder, "Browse Folder List", "Select folder to exclude !"},
        {ui::TShBrowse::kMoveFiles, "Move files", "Please select Destination Folder !"},
        {ui::TShBrowse::kCopyFiles, "Copy files", "Please select Destination Folder !"},
    };
    for (const Case &c : cases) {
        ui::TShBrowse picker(nullptr, c.text);
        EXPECT_EQ(picker.windowTitle(), QString::fromUtf8(c.caption));
        // Any label holding the message counts, so the test does not depend on the layout.
        const QList<QLabel *> labels = picker.findChildren<QLabel *>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const QLabel *l) {
            return l->text() == QString::fromUtf8(c.message);
        })) << c.caption;
    }
}

TEST(FolderPicker, StartsAtTheHomeFolderOrTheInitialFolder) {
    ui::TShBrowse atHome;
    atHome.show();
    // With no initial folder set, the picker opens at the home folder.
    EXPECT_EQ(atHome.CurrentFolder(), QDir::homePath().toStdString());

    TempTree tree;
    MakeFolders(tree);
    ui::TShBrowse picker;
    // The initial folder sets three things checked below: the current folder, the path box text
    // and whether Ok is enabled.
    picker.SetInitFolder(tree.Path("Data/Old"));
    picker.show();
    EXPECT_EQ(picker.CurrentFolder(), tree.Path("Data/Old"));
    EXPECT_EQ(picker.PathBox()->text(), QString::fromStdString(tree.Path("Data/Old")));
    EXPECT_TRUE(picker.OkEnabled());
    picker.accept();
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    // Folder comes back without a trailing "/", unlike TfrmBrowse's Path.
    EXPECT_EQ(picker.Folder(), tree.Path("Data/Old"));
}

TEST(FolderPicker, ChoosesAFolderNamedInLatin1ExactlyAndFollowsLinksToFolders) {
    TempTree tree;
    MakeFolders(tree);
    ui::TShBrowse picker;
    picker.SetInitFolder(tree.Root());
    picker.show();
    QAbstractItemModel *model = picker.Tree()->model();
    // After show, the current index is the initial folder, so its children are the tree root's
    // entries.
    const QModelIndex here = picker.Tree()->currentIndex();
    // Unlike TfrmBrowse, this picker lists the link to a folder.
    EXPECT_TRUE(ChildTexts(model, here).contains(QStringLiteral("link-to-data")));
    const QModelIndex cafe = Child(model, here, QStringLiteral("caf\uFFFD"));
    ASSERT_TRUE(cafe.isValid());
    picker.Tree()->setCurrentIndex(cafe);
    EXPECT_TRUE(picker.OkEnabled());
    picker.accept();
    // The result is compared with the byte path, so a name decoded through U+FFFD would fail here.
    EXPECT_EQ(picker.Folder(), tree.Path(kLatin1Name));
}

TEST(FolderPicker, OkOnlyForAnExistingFolderTheCallerAccepts) {
    TempTree tree;
    MakeFolders(tree);
    ui::TShBrowse picker;
    // The caller's check rejects any path containing "Old", so Data is allowed and Data/Old is
    // not.
    picker.FolderCheck = [](const std::string &folder) { return folder.find("Old") == std::string::npos; };
    picker.SetInitFolder(tree.Path("Data"));
    picker.show();
    EXPECT_TRUE(picker.OkEnabled());
    picker.SelectFolder(tree.Path("Data/Old"));
    EXPECT_FALSE(picker.OkEnabled());
    // Accepting while Ok is disabled must not end the dialog as Accepted.
    picker.accept();
    EXPECT_NE(picker.result(), QDialog::Accepted);

    struct Typed {
        std::string text;
        bool ok;
    };
    // Cases: an existing folder with or without a trailing "/" is allowed; a missing path, a file,
    // a relative path and empty text are not.
    const Typed typed[] = {{tree.Path("Data/New"), true}, {tree.Path("Data/New/"), true},
                           {tree.Path("missing"), false}, {tree.Path("notes.txt"), false},
                           {"relative/path", false},      {"", false}};
    for (const Typed &t : typed) {
        picker.PathBox()->setText(QString::fromStdString(t.text));
        // QLineEdit::setText does not emit textEdited, so the signal is emitted by hand to run the
        // picker's check as typing would.
        Q_EMIT picker.PathBox()->textEdited(picker.PathBox()->text());
        EXPECT_EQ(picker.OkEnabled(), t.ok) << t.text;
    }
    picker.PathBox()->setText(QString::fromStdString(tree.Path("Data/New/")));
    Q_EMIT picker.PathBox()->textEdited(picker.PathBox()->text());
    picker.accept();
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    // Text typed with a trailing "/" is returned without it.
    EXPECT_EQ(picker.Folder(), tree.Path("Data/New"));
}

TEST(FolderPicker, NewFolderTakesOneValidNameAndSelectsIt) {
    TempTree tree;
    MakeFolders(tree);
    ui::TShBrowse picker;
    picker.SetInitFolder(tree.Path("Data"));
    picker.show();
    QString error;
    // A name with a slash, a dot entry or an empty name must each fail and leave a message in
    // error.
    for (const char *bad : {"a/b", "..", ".", ""}) {
        EXPECT_FALSE(picker.MakeFolder(QString::fromUtf8(bad), error)) << bad;
        EXPECT_FALSE(error.isEmpty());
    }
    // A name that already exists must fail as well.
    EXPECT_FALSE(picker.MakeFolder(QStringLiteral("Old"), error)); // exists already
    EXPECT_TRUE(picker.MakeFolder(QStringLiteral("Fresh"), error)) << error.toStdString();
    struct stat st {};
    EXPECT_EQ(stat(tree.Path("Data/Fresh").c_str(), &st), 0);
    // After the folder is created, the picker moves to it.
    EXPECT_EQ(picker.CurrentFolder(), tree.Path("Data/Fresh"));
}

// --- TfrmFileType ---

TEST(FileTypePicker, ListsDistinctTrimmedTypesSortedAndBuildsTheCriterion) {
    struct Case {
        QStringList given;
        QStringList listed;
    };
    // In the second case, blank and empty entries are dropped, each entry is trimmed and
    // case-insensitive duplicates are removed. The first spelling seen is kept, which is why "
    // Text File " outlives "text file". The third case keeps "A" and "b", the first spellings, and
    // sorts them ignoring case.
    const Case cases[] = {
        {{}, {}},
        {{QStringLiteral(" Text File "), QStringLiteral("text file"), QStringLiteral("PNG Image"),
          QStringLiteral(""), QStringLiteral("  "), QStringLiteral("Folder")},
         {QStringLiteral("Folder"), QStringLiteral("PNG Image"), QStringLiteral("Text File")}},
        {{QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("B")},
         {QStringLiteral("A"), QStringLiteral("b")}},
    };
    for (const Case &c : cases) {
        ui::TfrmFileType picker(nullptr, c.given);
        EXPECT_EQ(picker.Entries(), c.listed) << c.given.join(QLatin1Char('|')).toStdString();
        // Nothing starts checked, and an empty selection yields a null criterion.
        EXPECT_TRUE(picker.Checked().isEmpty());
        EXPECT_EQ(ui::TfrmFileType::CriterionText(picker.Checked()), QString());
    }

    ui::TfrmFileType picker(nullptr, {QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")});
    picker.SetChecked(QStringLiteral("B"), true);
    picker.SetChecked(QStringLiteral("A"), true);
    // Checked follows list order, not the order in which items were checked.
    EXPECT_EQ(picker.Checked(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // Each type is wrapped in semicolons and the pieces are joined: ";A;" then ";B;".
    EXPECT_EQ(ui::TfrmFileType::CriterionText(picker.Checked()), QStringLiteral(";A;;B;"));
    picker.SelectAll();
    EXPECT_EQ(picker.Checked().size(), 3);
    picker.ClearAll();
    EXPECT_TRUE(picker.Checked().isEmpty());
}

} // namespace kf::test
