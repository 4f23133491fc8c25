// The preview window: what it makes of pictures, texts in several encodings, other files and
// files that cannot be read, and the main window's "File Preview" command.

#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QImage>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include "UiFixture.h"
#include "support/FileBytes.h"
#include "ui/dialogs/TPreviewLoad.h"
#include "ui/dialogs/TfrmPreview.h"
#include "ui/main/TFolderContentsModel.h"

namespace kf::test {

namespace {
using K = ui::TPreviewContent::TKind;

// The picture is saved in the given format whatever the file's extension says, so contents and
// name can disagree on purpose.
void WritePicture(const std::string &path, const char *format, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    ASSERT_TRUE(image.save(QString::fromStdString(path), format)) << path;
}

// hexdump -C -v of the file's first `bytes`, without the closing offset line.
std::string HexdumpOf(const std::string &path, int bytes) {
    // Only the first `bytes` of the file are piped to hexdump, so its output covers exactly what
    // the preview is expected to show.
    std::string out = Shell("head -c " + std::to_string(bytes) + " '" + path + "' | hexdump -C -v");
    // The search starts before the final newline, so it finds the end of the last data line.
    // Everything after it, which is the closing offset line, is erased.
    out.erase(out.rfind('\n', out.size() - 2) + 1);
    return out;
}

// The first line where two texts differ, with both versions; empty when they are equal.
std::string FirstDifference(const std::string &a, const std::string &b) {
    // `at` ends as the length of the common prefix.
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    // The texts are equal only when both end at that point. If one is a prefix of the other, that
    // still counts as a difference.
    if (at == a.size() && at == b.size())
        return {};
    // The report starts at the beginning of the line where the texts part, or at 0 if they part on
    // the first line.
    const size_t line = a.rfind('\n', at) == std::string::npos ? 0 : a.rfind('\n', at) + 1;
    // Up to 80 characters of each text from the same offset are shown, one above the other.
    return "got: " + a.substr(line, 80) + "\nnot: " + b.substr(line, 80);
}

// Whole units are appended, then the result is cut to exactly `bytes`, so Repeated("ab", 5) gives
// "ababa".
std::string Repeated(const std::string &unit, size_t bytes) {
    std::string out;
    while (out.size() < bytes)
        out += unit;
    out.resize(bytes);
    return out;
}
} // namespace

TEST(PreviewLoad, PicturesByTheirContentsWithTheirOwnSize) {
    TempTree tree;
    WritePicture(tree.Path("Photo.PNG"), "PNG", QSize(40, 30));
    WritePicture(tree.Path("holiday.txt"), "JPEG", QSize(64, 48)); // a misleading name
    // 3000 by 1500 is larger than the 1000 by 1000 box passed below, so this picture must be
    // scaled down.
    WritePicture(tree.Path("huge.png"), "PNG", QSize(3000, 1500));
    struct Case {
        const char *name;
        QSize size;
    };
    for (const Case &c :
         {Case{"Photo.PNG", {40, 30}}, Case{"holiday.txt", {64, 48}}, Case{"huge.png", {3000, 1500}}}) {
        // imageSize must report the picture's own size, while the image itself must fit within the
        // box. The JPEG named .txt must still be found to be a picture.
        const ui::TPreviewContent got = ui::LoadPreview(tree.Path(c.name), QSize(1000, 1000));
        EXPECT_EQ(got.eKind, K::Image) << c.name;
        EXPECT_EQ(got.imageSize, c.size) << c.name;
        EXPECT_LE(got.image.width(), 1000) << c.name;
        EXPECT_LE(got.image.height(), 1000) << c.name;
    }
}

TEST(PreviewLoad, TextsInTheEncodingTheyUse) {
    TempTree tree;
    struct Case {
        const char *name;
        std::string bytes;
        QString text;
        const char *encoding;
    };
    // The byte-order marks pick UTF-8, UTF-16LE or UTF-16BE and are not shown. Bytes that are not
    // valid UTF-8 fall to ISO-8859-1, and an empty file is still text.
    const Case cases[] = {
        {"plain.txt", "line one\nline two\n", QStringLiteral("line one\nline two\n"), "UTF-8"},
        {"utf8.txt", "gr\xc3\xbc\xc3\x9f dich \xe2\x82\xac\n", QStringLiteral("grüß dich €\n"), "UTF-8"},
        {"bom.txt", "\xef\xbb\xbfhello", QStringLiteral("hello"), "UTF-8"},
        {"latin1.txt", "caf\xe9 cr\xe8me\r\n", QStringLiteral("café crème\r\n"), "ISO-8859-1"},
        {"utf16.txt", std::string("\xff\xfeh\0i\0", 6), QStringLiteral("hi"), "UTF-16LE"},
        {"utf16be.txt", std::string("\xfe\xff\0h\0i", 6), QStringLiteral("hi"), "UTF-16BE"},
        {"empty.log", "", QString(), "UTF-8"},
    };
    for (const Case &c : cases) {
        WriteBytes(tree.Path(c.name), c.bytes);
        const ui::TPreviewContent got = ui::LoadPreview(tree.Path(c.name));
        EXPECT_EQ(got.eKind, K::Text) << c.name;
        EXPECT_EQ(got.sText, c.text) << c.name;
        EXPECT_EQ(got.sEncoding, QString::fromLatin1(c.encoding)) << c.name;
        // iFileSize counts the bytes on disk, marks included: bom.txt has 8 bytes for 5
        // characters.
        EXPECT_EQ(got.iFileSize, c.bytes.size()) << c.name;
    }
    EXPECT_EQ(ui::LoadPreview(tree.Path("empty.log")).sNote, QStringLiteral("The file is empty."));
}

TEST(PreviewLoad, ALongTextShowsItsFirstMegabyteAndSaysSo) {
    TempTree tree;
    // Three-byte characters, so that the cut falls inside one.
    const std::string bytes = Repeated("\xe2\x82\xac", 3u << 20);
    WriteBytes(tree.Path("long.txt"), bytes);
    const ui::TPreviewContent got = ui::LoadPreview(tree.Path("long.txt"));
    ASSERT_EQ(got.eKind, K::Text);
    EXPECT_EQ(got.sEncoding, QStringLiteral("UTF-8"));
    EXPECT_EQ(got.iShown, ui::kPreviewTextBytes);
    EXPECT_EQ(got.iFileSize, bytes.size());
    // 349,525 whole characters fit in the first megabyte, so at least that many must be shown.
    EXPECT_GE(got.sText.size(), (1 << 20) / 3);
    EXPECT_EQ(got.sText.left(3), QStringLiteral("€€€"));
    EXPECT_EQ(got.sNote, QStringLiteral("Showing the first 1.0 MB of 3.0 MB (UTF-8 text, read-only)."));
}

TEST(PreviewLoad, OtherFilesAsTheirFirst64KbInHexAsHexdumpPrintsThem) {
    TempTree tree;
    std::string bytes;
    // The bytes are varied and do not form text, so the file must be shown in hex. 100,000 bytes
    // are 97.7 KB at 1024 bytes to the KB.
    for (int i = 0; i < 100000; ++i)
        bytes += static_cast<char>((i * 7919 + i / 13) & 0xff);
    WriteBytes(tree.Path("data.bin"), bytes);
    const ui::TPreviewContent got = ui::LoadPreview(tree.Path("data.bin"));
    ASSERT_EQ(got.eKind, K::Hex);
    EXPECT_EQ(got.iShown, ui::kPreviewHexBytes);
    EXPECT_EQ(got.sNote, QStringLiteral("Showing the first 64.0 KB of 97.7 KB in hex."));
    // The same lines as hexdump -C -v (without its closing offset line).
    EXPECT_EQ(FirstDifference(got.sText.toStdString(), HexdumpOf(tree.Path("data.bin"), 65536)), "");

    // A short file: a partial last line.
    WriteBytes(tree.Path("short.bin"), std::string("\x01\x02\x00\x41\x42", 5));
    // Five bytes make a single partial hexdump line, and the note says the whole file is shown.
    const ui::TPreviewContent small = ui::LoadPreview(tree.Path("short.bin"));
    EXPECT_EQ(small.eKind, K::Hex);
    EXPECT_EQ(small.sText.toStdString(), HexdumpOf(tree.Path("short.bin"), 5));
    EXPECT_EQ(small.sNote, QStringLiteral("All 5 bytes in hex."));

    // A picture that cannot be decoded.
    WritePicture(tree.Path("good.png"), "PNG", QSize(200, 200));
    const std::string png = ReadBytes(tree.Path("good.png"));
    // Sixty bytes keep the start of a real PNG but are too few to decode. The preview must fall
    // back to hex and say why.
    WriteBytes(tree.Path("broken.png"), png.substr(0, 60));
    const ui::TPreviewContent broken = ui::LoadPreview(tree.Path("broken.png"));
    EXPECT_EQ(broken.eKind, K::Hex);
    EXPECT_TRUE(broken.sNote.startsWith(QStringLiteral("The picture cannot be shown")))
        << broken.sNote.toStdString();
}

TEST(PreviewLoad, NoPreviewOnlyForWhatCannotBeRead) {
    TempTree tree;
    tree.Dir("folder");
    // A named pipe, which is not a regular file; it needs no writer here.
    ASSERT_EQ(mkfifo(tree.Path("pipe").c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char *why;
    };
    // vanished.txt is never created.
    const Case cases[] = {
        {tree.Path("vanished.txt"), "The file cannot be read: No such file or directory."},
        {tree.Path("folder"), "It is a folder."},
        {tree.Path("pipe"), "It is not a regular file"}, // and no wait for a writer
    };
    for (const Case &c : cases) {
        const ui::TPreviewContent got = ui::LoadPreview(c.path);
        EXPECT_EQ(got.eKind, K::None) << c.path;
        // Only the start of each reason is fixed, so text that follows it does not matter.
        EXPECT_TRUE(got.sError.startsWith(QString::fromLatin1(c.why))) << got.sError.toStdString();
    }
    // A name that is not UTF-8 is read by its bytes.
    WriteBytes(tree.Path("caf\xe9.txt"), "ok");
    EXPECT_EQ(ui::LoadPreview(tree.Path("caf\xe9.txt")).sText, QStringLiteral("ok"));
}

namespace {
// Loading is finished later, so this polls Loaded for up to 10 seconds; qWait handles events in
// between. It returns the last state, so a timeout fails the caller's assertion.
bool WaitShown(const ui::TfrmPreview &window) {
    QElapsedTimer t;
    t.start();
    while (!window.Loaded() && t.elapsed() < 10000)
        QTest::qWait(5);
    return window.Loaded();
}
} // namespace

TEST(PreviewWindow, TitleNamesTheFileAndThePictureSizeAndEscCloses) {
    TempTree tree;
    WritePicture(tree.Path("Photo.PNG"), "PNG", QSize(40, 30));
    WriteBytes(tree.Path("notes.txt"), "hello\n");
    {
        ui::TfrmPreview window;
        window.Open(tree.Path("Photo.PNG"));
        window.show();
        ASSERT_TRUE(WaitShown(window));
        // The title carries the picture's size taken from the loaded content.
        EXPECT_EQ(window.windowTitle(), QStringLiteral("File Preview - Photo.PNG (40 × 30)"));
        EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
        // Esc on the window itself hides it.
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
    }
    {
        ui::TfrmPreview window;
        window.Open(tree.Path("notes.txt"));
        window.show();
        ASSERT_TRUE(WaitShown(window));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("File Preview - notes.txt"));
        EXPECT_TRUE(window.TextView()->isReadOnly());
        EXPECT_EQ(window.TextView()->toPlainText(), QStringLiteral("hello\n"));
        EXPECT_EQ(window.NoteText(), QStringLiteral("UTF-8 text, 6 bytes, read-only."));
        window.TextView()->setFocus();
        // Esc pressed in the focused text view must still close the window, so the view must not
        // keep the key.
        QTest::keyClick(window.TextView(), Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
    }
    // A window closed before its file was read lets the reader finish alone.
    for (int i = 0; i < 20; ++i) {
        // Twenty windows are destroyed right after Open. The wait below gives any read still
        // running the time to finish after its window has gone.
        auto window = std::make_unique<ui::TfrmPreview>();
        window->Open(tree.Path("notes.txt"));
    }
    QTest::qWait(50);
}

TEST_F(MainWindowTest, FilePreviewCommandTakesTheSelectedFile) {
    tree.File("sub/inner.txt", 10);
    WriteBytes(tree.Path("caf\xe9.txt"), "text");
    tree.File("gone.txt", 5);
    ScanThroughStart(tree.Root());
    std::vector<std::string> previewed;
    // The previewer is replaced by a recorder, so no window opens and the exact path handed over
    // can be checked.
    window->previewer = [&](const std::string &path) { previewed.push_back(path); };
    EXPECT_TRUE(window->Actions().actFilePrev->isEnabled());
    // A row is found by its displayed name and made current at column 0.
    auto select = [this](const QString &name) {
        auto *model = window->ListModel();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, ui::colName).data().toString() == name) {
                window->List()->setCurrentIndex(model->index(r, 0));
                return true;
            }
        return false;
    };
    // The list shows the byte 0xE9 as U+FFFD, yet the path handed over must keep the original
    // byte.
    ASSERT_TRUE(select(QStringLiteral("caf\uFFFD.txt")));
    window->Actions().actFilePrev->trigger();
    EXPECT_EQ(previewed, std::vector<std::string>{tree.Path("caf\xe9.txt")});
    // The fixture collects the messages shown; a file that can be previewed must raise none.
    EXPECT_TRUE(messages.isEmpty());

    ASSERT_TRUE(select(QStringLiteral("sub")));
    window->Actions().actFilePrev->trigger();
    ASSERT_TRUE(select(QStringLiteral("gone.txt")));
    // The file is deleted after the scan, so it is still listed but no longer on disk.
    ASSERT_EQ(unlink(tree.Path("gone.txt").c_str()), 0);
    window->Actions().actFilePrev->trigger();
    // Neither the folder nor the deleted file reaches the previewer; each gives its own message,
    // in order.
    EXPECT_EQ(previewed.size(), 1u);
    EXPECT_EQ(messages, (QStringList{QStringLiteral("File Preview shows files only: please select a file."),
                                     QStringLiteral("This file does not exist !")}));
}

} // namespace kf::test
