/*
 * These tests save an analysis as a zip archive holding one XML document and load it back. They
 * check that the tree, the custom criteria and the exact document bytes survive the round trip,
 * including names and times that need escaping. They also check that damaged, oversized or hostile
 * archives fail with a message naming the file, leaving the folder and the engine empty. Further
 * tests cover how a save replaces its target (mode, links, failure), trees too deep for recursion,
 * a stopped load and a memory limit. `TreeDifferences`, `MakeAwkwardTree`, `DocumentOf` and
 * `DeepDocument` build the inputs and compare the results.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <QDateTime>
#include <QLocale>

#include "engine/AnalysisText.h"
#include "engine/TAnalysisFile.h"
#include "engine/TKestrafold.h"
#include "support/TempTree.h"
#include "support/TreeDump.h"
#include "support/ZipFixture.h"

using namespace kf;
using kf::test::FolderSnapshot;
using kf::test::MakeZip;
using kf::test::ReadFileBytes;
using kf::test::Shell;
using kf::test::TempTree;
using kf::test::WriteFileBytes;

namespace {

// Every field the file carries, compared exactly (the folders' access times included).
std::string TreeDifferences(const TKestrafold &a, const TKestrafold &b)
{
    std::ostringstream out;
    if (a.sDrive != b.sDrive)
        out << "drive " << a.sDrive << " / " << b.sDrive << '\n';
    // The walk uses an explicit stack of list pairs rather than recursion, so a tree thousands of
    // levels deep cannot exhaust the call stack. Entries are paired by position, so an order
    // difference shows up as a name difference.
    std::vector<std::pair<const TFoldInfo::List *, const TFoldInfo::List *>> stack{
        {&a.FoldList, &b.FoldList}};
    while (!stack.empty()) {
        auto [la, lb] = stack.back();
        stack.pop_back();
        // When the counts differ, positions no longer pair up, so only the counts are reported and
        // neither list is descended.
        if (la->size() != lb->size()) {
            out << "list sizes " << la->size() << " / " << lb->size() << '\n';
            continue;
        }
        for (size_t i = 0; i < la->size(); ++i) {
            const TFoldInfo *x = (*la)[i], *y = (*lb)[i];
            // The path is built from the first tree, since the second may differ in names along
            // the way.
            const std::string where = a.FullName(x);
            if (x->sName() != y->sName())
                out << where << ": name " << y->sName() << '\n';
            if (x->isFolder() != y->isFolder())
                out << where << ": kind\n";
            if (x->iAttr != y->iAttr || x->cSize != y->cSize || x->cASize() != y->cASize())
                out << where << ": attr/size\n";
            if (x->LADate != y->LADate || x->LMDate != y->LMDate || x->CreaDate != y->CreaDate)
                out << where << ": dates " << x->LMDate - y->LMDate << '\n';
            if (x->sType() != y->sType() || x->cFiles() != y->cFiles())
                out << where << ": type/count\n";
            // The walk descends only where both entries are folders. A kind mismatch is reported,
            // but the children under it are not compared.
            if (x->isFolder() && y->isFolder())
                stack.emplace_back(x->SubList(), y->SubList());
        }
    }
    return out.str();
}

void SetTimes(const std::string &path, int64_t sec, long nsec)
{
    // For `utimensat`, the first element is the access time and the second the modification time.
    // Access is set three days earlier with a third of the nanoseconds, so a load that swapped the
    // two would be caught.
    const timespec times[2] = {{sec - 86400 * 3, nsec / 3}, {sec, nsec}};
    // `AT_SYMLINK_NOFOLLOW` sets the times of a link itself rather than of the file it names. An
    // `ASSERT` here ends only this helper, not the calling test.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// These names exercise escaping and encoding: markup characters, tabs and line breaks, control
// bytes, byte sequences that are not valid text, leading and trailing blanks, dot names, and text
// that already looks like an entity or a CDATA end.
const std::vector<std::string> kAwkwardNames = {
    "Tom & Jerry.mp3",
    "a<b>c\"d'e.txt",
    "tab\there.txt",
    "line\nfeed",
    "carriage\rreturn.TXT",
    "\x01start",
    "del\x7f.bin",
    "bad\xff\xfe utf8.dat",
    "\xc3\xbc\xe6\x97\xa5\xe6\x9c\xac.txt",
    " lead and trail ",
    ".profile",
    "archive.tar.gz",
    "amp&amp;.txt",
    "]]>",
    "x\x1f\x0b\x0c.log",
    "\xed\xa0\x80surrogate",
};

// A tree with every awkward name, in a folder that has one of its own, with times to the
// nanosecond (around a change of summer time too).
void MakeAwkwardTree(const TempTree &t)
{
    // The folder's own name carries an ampersand, angle brackets and a control byte, so every path
    // under it needs escaping as well.
    const std::string folder = std::string("dir&<\x02>\xc3\xa9") + "/";
    t.Dir("empty");
    int64_t when = 1711846800; // 2024-03-31 01:00 UTC: Berlin switches to summer time
    long ns = 123456789;
    // Each name is made twice. The root copy is 1000 bytes per character of the name and the
    // folder copy 1 byte per character, so "Tom & Jerry.mp3" (15 characters) gives 15000 and 15
    // bytes.
    for (const auto &name : kAwkwardNames) {
        t.File(name, name.size() * 1000);
        t.File(folder + name, name.size());
        SetTimes(t.Path(name), when, ns);
        SetTimes(t.Path(folder + name), when + 1, 0);
        // Times move 1800 seconds per name. The nanoseconds follow ns*7+13 modulo 1e9, so they
        // stay in [0, 1e9) as `timespec` requires.
        when += 1800;
        ns = (ns * 7 + 13) % 1000000000;
    }
    // The folders' times are set last, because creating the files inside them above would have
    // overwritten their modification times.
    SetTimes(t.Path(folder), 946684800, 500000000);
    // This gives a negative seconds count, before the Unix epoch.
    SetTimes(t.Path("empty"), -2208988800LL, 0); // 1900
}

std::string DocumentOf(const std::string &mxf)
{
    // `unzip -p` prints the contents of every entry, so the result is the one document only while
    // the archive holds a single entry.
    return Shell("unzip -p '" + mxf + "'");
}

// A plain analysis of /mnt/c/ holding Docs/a.txt of 10 bytes, as it is written.
const std::string kExample = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                             "<Root>\r\n"
                             "<Drive>/mnt/c/</Drive>\r\n"
                             "<CustScan>0</CustScan>\r\n"
                             "<Filters />\r\n"
                             "<Folder Name=\"Docs\" Type=\"File Folder\"><Attr>16</Attr>"
                             "<LAD Low=\"2011-06-01T10:00:00.000\"/><LMD Low=\"2011-06-01T09:30:00.000\"/>"
                             "<CreaD Low=\"2011-05-31T23:59:59.999\"/>\r\n"
                             "<File Name=\"a.txt\" Type=\"plain text document\"/><Attr>32</Attr>"
                             "<LAD Low=\"2011-06-02T00:00:00.000\"/><LMD Low=\"2011-06-01T12:00:00.250\"/>"
                             "<CreaD Low=\"2011-06-01T08:00:00.000\"/><Size File=\"10\" Alloc=\"4096\"/>"
                             "<Owner Name=\"\" Domain=\"\"/>\r\n"
                             "</Folder>\r\n"
                             "</Root>\r\n";

std::string DeepDocument(int depth)
{
    // Each level adds a folder named d, and the leaf file sits at the bottom. For example, depth 2
    // gives two `<Folder>` openings, the leaf and two closings. No CustScan or Filters element is
    // written, so the loader must treat them as optional.
    std::string doc = "<Root><Drive>/deep/</Drive>";
    for (int i = 0; i < depth; ++i)
        doc += "<Folder Name=\"d\" Type=\"File Folder\"><Attr>16</Attr>";
    doc += "<File Name=\"leaf.txt\" Type=\"t\"/><Size File=\"1\" Alloc=\"4096\"/>";
    for (int i = 0; i < depth; ++i)
        doc += "</Folder>";
    return doc + "</Root>";
}

double DayOf(const char *text)
{
    // A text that does not parse records a test failure and gives day 0.
    double day = 0;
    EXPECT_TRUE(ParseDayTimeText(text, day)) << text;
    return day;
}

} // namespace

TEST(AnalysisFile, SaveThenLoadGivesTheSameTreeAndTheSameDocument)
{
    TempTree t;
    MakeAwkwardTree(t);
    TKestrafold scanned;
    scanned.Analyze(t.Root());
    ASSERT_FALSE(scanned.FoldList.empty());
    TempTree out;
    const std::string mxf = out.Path("analysis.mxf");
    std::string error;
    ASSERT_TRUE(scanned.SaveToFile(mxf, error)) << error;

    TKestrafold loaded;
    std::string message;
    // A clean load returns Loaded with an empty message, meaning no values were replaced and no
    // notes were made.
    ASSERT_EQ(loaded.LoadFromFile(mxf, message), TLoadResult::Loaded) << message;
    EXPECT_EQ(message, "");
    EXPECT_EQ(TreeDifferences(scanned, loaded), "");
    EXPECT_EQ(kf::test::DumpTree(scanned), kf::test::DumpTree(loaded));
    EXPECT_EQ(kf::test::CheckInvariants(loaded), "");
    EXPECT_EQ(loaded.sSavePath, mxf);
    EXPECT_FALSE(loaded.bCustScan);
    // The root copies of the awkward names sit directly in `FoldList`, so each name must appear
    // there unchanged.
    for (const auto &name : kAwkwardNames) {
        bool found = false;
        for (const TFoldInfo *r : loaded.FoldList)
            found = found || r->sName() == name;
        EXPECT_TRUE(found) << name;
    }

    // The archive holds exactly the one document, which plain tools accept.
    EXPECT_EQ(Shell("unzip -Z1 '" + mxf + "'"), "analysis.xml\n");
    EXPECT_NE(Shell("unzip -t '" + mxf + "' 2>&1"), "");
    // The exit status of `unzip -tq` is 0 only when every entry tests good, which is what the
    // equality checks.
    EXPECT_EQ(system(("unzip -tq '" + mxf + "' >/dev/null").c_str()), 0);
    const std::string doc = DocumentOf(mxf);
    WriteFileBytes(out.Path("doc.xml"), doc);
    EXPECT_EQ(system(("xmllint --noout '" + out.Path("doc.xml") + "'").c_str()), 0);
    // The archived document is exactly the writer's output for the scanned tree, so the writer's
    // bytes are stored without changes.
    EXPECT_EQ(doc, TAnalysisWriter::Document(scanned));

    // Saving what was loaded writes the same bytes again.
    const std::string again = out.Path("again.mxf");
    ASSERT_TRUE(loaded.SaveToFile(again, error)) << error;
    EXPECT_EQ(DocumentOf(again), doc);
    // Names XML cannot carry are readable in Name and exact in NameEnc.
    EXPECT_NE(doc.find("Name=\"\xef\xbf\xbdstart\" NameEnc=\"" + Base64Encode("\x01start") + "\""),
              std::string::npos);
    EXPECT_NE(doc.find("Name=\"tab&#9;here.txt\""), std::string::npos);
    EXPECT_NE(doc.find("Name=\"Tom &amp; Jerry.mp3\""), std::string::npos);
    // No raw control byte appears anywhere in the document, because such bytes are replaced in
    // Name and carried in NameEnc.
    EXPECT_EQ(doc.find('\x01'), std::string::npos);
}

TEST(AnalysisFile, CustomCriteriaComeBack)
{
    TempTree t;
    t.File("a.log", 5);
    TKestrafold engine;
    engine.Analyze(t.Root());
    engine.bCustScan = true;
    engine.bFAllFiles = false;
    // A fractional size checks that the number keeps its fraction through the text form.
    engine.iFileSize = 1.5;
    engine.sFileUnit = "MB";
    engine.sFileGLE = "<=";
    engine.bDAllFiles = false;
    engine.sDateType = "LM";
    engine.dFromDate = DayOf("2011-06-01");
    engine.dToDate = DayOf("2011-06-30");
    engine.bAAllFiles = false;
    engine.bAArchive = true;
    engine.bAHidden = true;
    engine.bACompressed = true; // not stored
    engine.sCriteria = "*.LOG *.TXT \"q\" &";
    std::string error, message;
    ASSERT_TRUE(engine.SaveToFile(t.Path("c.mxf"), error)) << error;
    TKestrafold loaded;
    ASSERT_EQ(loaded.LoadFromFile(t.Path("c.mxf"), message), TLoadResult::Loaded) << message;
    EXPECT_TRUE(loaded.bCustScan);
    EXPECT_FALSE(loaded.bFAllFiles);
    EXPECT_EQ(loaded.iFileSize, 1.5);
    EXPECT_EQ(loaded.sFileUnit, "MB");
    EXPECT_EQ(loaded.sFileGLE, "<=");
    EXPECT_EQ(loaded.sDateType, "LM");
    EXPECT_EQ(loaded.dFromDate, DayOf("2011-06-01"));
    EXPECT_EQ(loaded.dToDate, DayOf("2011-06-30"));
    EXPECT_TRUE(loaded.bAArchive);
    EXPECT_TRUE(loaded.bAHidden);
    // This flag was never set, so it must come back false rather than pick up a neighbouring flag.
    EXPECT_FALSE(loaded.bAReadOnly);
    EXPECT_FALSE(loaded.bACompressed);
    EXPECT_EQ(loaded.sCriteria, engine.sCriteria);
    // The loaded criteria are split at the spaces, and the quotes and the ampersand come back as
    // entries of their own.
    EXPECT_EQ(loaded.sCustCriteria, QStringList({"*.LOG", "*.TXT", "\"q\"", "&"}));
    // The Filters element has a fixed attribute order, escapes <, " and &, and writes days with
    // milliseconds. It has no attribute for the compressed flag.
    EXPECT_NE(
        DocumentOf(t.Path("c.mxf"))
            .find(
                "<Filters FAllFiles=\"0\" FileSize=\"1.5\" FileUnit=\"MB\" FileGLE=\"&lt;=\" DAllFiles=\"0\" "
                "DateType=\"LM\" FromDate=\"2011-06-01T00:00:00.000\" ToDate=\"2011-06-30T00:00:00.000\" "
                "AAllFiles=\"0\" AArchive=\"1\" AReadOnly=\"0\" ASystem=\"0\" AHidden=\"1\" "
                "Criteria=\"*.LOG *.TXT &quot;q&quot; &amp;\"/>\r\n"),
        std::string::npos);
}

TEST(AnalysisFile, TheWrittenExampleLoadsAndIsWrittenTheSame)
{
    TempTree t;
    // The entry name differs from the archive's, so a lone document is accepted whatever it is
    // called.
    MakeZip(t.Path("example.mxf"), {{"example.xml", kExample}});
    TKestrafold engine;
    std::string message;
    ASSERT_EQ(engine.LoadFromFile(t.Path("example.mxf"), message), TLoadResult::Loaded) << message;
    EXPECT_EQ(engine.sDrive, "/mnt/c/");
    ASSERT_EQ(engine.FoldList.size(), 1u);
    const TFoldInfo *docs = engine.FoldList[0];
    ASSERT_TRUE(docs->isFolder());
    EXPECT_EQ(docs->sName(), "Docs");
    EXPECT_EQ(docs->iAttr, 16);
    // The folder's own size is zero, while its count of files is one.
    EXPECT_EQ(docs->cSize, 0);
    EXPECT_EQ(docs->cFiles(), 1u);
    EXPECT_EQ(docs->LMDate, DayOf("2011-06-01T09:30:00"));
    ASSERT_EQ(docs->SubList()->size(), 1u);
    const TFoldInfo *a = (*docs->SubList())[0];
    EXPECT_EQ(a->sName(), "a.txt");
    // Loading sets each child's parent pointer, which `FullName` follows to build the full path.
    EXPECT_EQ(a->PFoldInfo, docs);
    EXPECT_EQ(a->cSize, 10);
    EXPECT_EQ(a->cASize(), 4096);
    EXPECT_EQ(a->iAttr, 32);
    EXPECT_EQ(a->sType(), "plain text document");
    EXPECT_EQ(a->sOwner(), "");
    EXPECT_EQ(engine.FullName(a), "/mnt/c/Docs/a.txt");
    // The extension list is not stored in the file. It is rebuilt from the loaded files, with one
    // .txt entry holding the count and both sizes.
    ASSERT_EQ(engine.ExtList.size(), 1u);
    EXPECT_EQ(engine.ExtList[0]->Ext, ".txt");
    EXPECT_EQ(engine.ExtList[0]->Files, 1);
    EXPECT_EQ(engine.ExtList[0]->Size, 10);
    EXPECT_EQ(engine.ExtList[0]->ASize, 4096);
    // Writing the loaded tree again gives the example byte for byte, CRLF line ends included.
    EXPECT_EQ(TAnalysisWriter::Document(engine), kExample);
}

TEST(AnalysisFile, OlderDocumentsWithBareAmpersandsAndLocaleTextsLoad)
{
    const QLocale locale = QLocale::system();
    const QDateTime when(QDate(1999, 6, 1), QTime(13, 45, 10));
    // Dates follow the system locale: the short date with the long time, and the short date alone
    // for a midnight stamp.
    const QString stamp = locale.toString(when, locale.dateFormat(QLocale::ShortFormat) + ' ' +
                                                    locale.timeFormat(QLocale::LongFormat));
    const QString midnight = locale.toString(when.date(), QLocale::ShortFormat);
    const std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Root>\r\n<Drive>/data/</Drive>\r\n"
        "<CustScan>0</CustScan>\r\n<Filters />\r\n"
        "<File Name=\"Tom & Jerry.mp3\" Type=\"MP3 & more\"/><Attr>1</Attr><LAD Low=\"" +
        midnight.toStdString() + "\"/><LMD Low=\"" + stamp.toStdString() + "\"/><CreaD Low=\"" +
        stamp.toStdString() + "\"/><Size File=\"" + locale.toString(1234.0, 'g', 15).toStdString() +
        "\" Alloc=\"4096\"/>\r\n</Root>\r\n";
    TempTree t;
    MakeZip(t.Path("old.mxf"), {{"old.xml", doc}});
    TKestrafold engine;
    std::string message;
    ASSERT_EQ(engine.LoadFromFile(t.Path("old.mxf"), message), TLoadResult::Loaded) << message;
    // These older forms are read as they are, so they are not counted as bad values and produce no
    // note.
    EXPECT_EQ(message, "");
    ASSERT_EQ(engine.FoldList.size(), 1u);
    const TFoldInfo *r = engine.FoldList[0];
    EXPECT_EQ(r->sName(), "Tom & Jerry.mp3");
    EXPECT_EQ(r->sType(), "MP3 & more");
    EXPECT_EQ(r->LMDate, DayOf("1999-06-01T13:45:10"));
    EXPECT_EQ(r->LADate, DayOf("1999-06-01"));
    EXPECT_EQ(r->cSize, 1234);
}

TEST(AnalysisFile, BadFilesGiveAClearErrorAndChangeNothing)
{
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Root>\r\n<Drive>/data/</Drive>\r\n"
        "<CustScan>0</CustScan>\r\n<Filters />\r\n";
    const std::string file =
        "<File Name=\"f.txt\" Type=\"t\"/><Attr>32</Attr><Size File=\"5\" Alloc=\"4096\"/>\r\n";
    const std::string good = head + file + "</Root>\r\n";
    TempTree valid;
    MakeZip(valid.Path("v.mxf"), {{"v.xml", good}});
    // The valid archive's bytes are kept so the "truncated" case can cut them in half.
    const std::string validBytes = ReadFileBytes(valid.Path("v.mxf"));

    enum Outcome { Fails, LoadsClean };
    struct Case {
        const char *what;
        std::vector<kf::test::ZipEntry> entries; // empty: `raw` is the file
        std::string raw;
        Outcome outcome;
        const char *message; // part of the error, or of the note on a clean load
    };
    // The document is 50 << 20 = 52428800 spaces plus 13 bytes of tags, which deflates to very
    // little.
    const std::string bomb = "<Root>" + std::string(50u << 20, ' ') + "</Root>";
    // Archives damaged after they were made: the same bytes with a wrong checksum, with a
    // byte of the document changed (stored, so the change reaches the text), and with two
    // entries of one name.
    auto archive = [&](const std::vector<kf::test::ZipEntry> &entries, int level) {
        MakeZip(valid.Path("tmp.mxf"), entries, level);
        return ReadFileBytes(valid.Path("tmp.mxf"));
    };
    auto replaceAll = [](std::string bytes, const std::string &from, const std::string &to) {
        // The search resumes after the inserted text, so a replacement that contains the searched
        // text is not replaced again.
        for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
            bytes.replace(at, from.size(), to);
        return bytes;
    };
    std::string badCrc = archive({{"x.xml", good}}, 6);
    if (!(badCrc[6] & 8))                           // no data descriptor: the local header
        badCrc[14] ^= 0x55;                         // holds the checksum too
    badCrc[badCrc.find("PK\x01\x02") + 16] ^= 0x55; // central directory
    // "<Fi\x01" and "e" are split into two literals because "\x01e" would be read as a single hex
    // escape. The replacement keeps the length, so the archive's offsets stay valid and only the
    // checksum disagrees.
    const std::string damagedText = replaceAll(archive({{"x.xml", good}}, 0), "<File",
                                               "<Fi\x01"
                                               "e");
    // Both entries are built under different names, and then every occurrence of y.xml is renamed
    // to x.xml, in the local header and the central directory alike.
    const std::string twoAlike = replaceAll(archive({{"x.xml", good}, {"y.xml", good}}, 6), "y.xml", "x.xml");
    // Records in fewer bytes than real ones take, and nesting deeper than a path can reach.
    std::string tinyRecords = head;
    // Each name comes from a multiply-add step, so the 300000 names differ. Each record is 23
    // bytes: 12 for the opening, 8 hex digits and 3 for the closing.
    uint32_t name = 1;
    for (int i = 0; i < 300000; ++i) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08x", name = name * 1664525u + 1013904223u);
        tinyRecords += "<File Name=\"" + std::string(hex) + "\"/>";
    }
    std::string paddedRecords = head; // as many bytes as real records, but packed far tighter
    // Each record is 16 bytes of tag and 26 spaces, 42 bytes in all.
    for (int i = 0; i < 300000; ++i)
        paddedRecords += "<File Name=\"a\"/>" + std::string(26, ' ');
    std::string manyAttributes = head + "<File";
    // A single File tag carries 100000 empty attributes, a0 to a99999.
    for (int i = 0; i < 100000; ++i)
        manyAttributes += " a" + std::to_string(i) + "=\"\"";
    std::string blankComments = head;
    // The 200000 empty comments with blanks between them must load, so the record checks must not
    // count comments or blanks as records.
    for (int i = 0; i < 200000; ++i)
        blankComments += "<!----> ";
    const std::vector<Case> cases = {
        {"not a zip", {}, "just some text\n", Fails, "not a saved analysis"},
        {"empty file", {}, "", Fails, "not a saved analysis"},
        {"truncated", {}, validBytes.substr(0, validBytes.size() / 2), Fails, "not a saved analysis"},
        {"no document", {{"readme.txt", good}}, "", Fails, "holds no document \"x.xml\""},
        {"two other documents", {{"a.xml", good}, {"b.xml", good}}, "", Fails, "holds no document"},
        {"its own document among others", {{"a.xml", "junk"}, {"x.xml", good}}, "", LoadsClean, ""},
        {"a single document of another name", {{"renamed.xml", good}}, "", LoadsClean, ""},
        {"entry ../x", {{"../x.xml", good}}, "", Fails, "holds no document"},
        {"absolute entry", {{"/tmp/x.xml", good}}, "", Fails, "holds no document"},
        {"zip bomb", {{"x.xml", bomb}}, "", Fails, "zip bomb"},
        {"malformed XML", {{"x.xml", head + file + "</Rot>"}}, "", Fails, "not well-formed XML: line 7"},
        {"cut short", {{"x.xml", head + file}}, "", Fails, "ends inside <Root>"},
        {"control character",
         {{"x.xml", head + "<File Name=\"a\x01\" Type=\"t\"/></Root>"}},
         "",
         Fails,
         "control character"},
        {"document type",
         {{"x.xml", "<!DOCTYPE r [<!ENTITY a \"aaaa\">]><Root/>"}},
         "",
         Fails,
         "document type declaration"},
        {"other root", {{"x.xml", "<html/>"}}, "", Fails, "root element is <html>"},
        {"empty Drive",
         {{"x.xml", "<Root><Drive></Drive>" + file + "</Root>"}},
         "",
         Fails,
         "not an absolute"},
        {"relative Drive", {{"x.xml", "<Root><Drive>data/</Drive></Root>"}}, "", Fails, "not an absolute"},
        {"Windows Drive", {{"x.xml", "<Root><Drive>C:\\</Drive></Root>"}}, "", Fails, "not an absolute"},
        {"no Drive", {{"x.xml", "<Root>" + file + "</Root>"}}, "", Fails, "before the analysed path"},
        {"name with a slash",
         {{"x.xml", head + "<File Name=\"../up\" Type=\"t\"/></Root>"}},
         "",
         Fails,
         "cannot be a file or folder name"},
        {"name ..",
         {{"x.xml", head + "<Folder Name=\"..\" Type=\"File Folder\"></Folder></Root>"}},
         "",
         Fails,
         "cannot be a file or folder name"},
        {"name longer than any file system allows",
         {{"x.xml", head + "<File Name=\"" + std::string(256, 'n') + "\" Type=\"t\"/></Root>"}},
         "",
         Fails,
         "cannot be a file or folder name"},
        {"File typed as folder",
         {{"x.xml", head + "<File Name=\"d\" Type=\"File Folder\"/>" + file + "</Root>"}},
         "",
         LoadsClean,
         ""},
        {"bad numbers",
         {{"x.xml", head + "<File Name=\"n\" Type=\"t\"/><Attr>abc</Attr><LAD Low=\"yesterday\"/>"
                           "<Size File=\"-5\" Alloc=\"many\"/></Root>"}},
         "",
         LoadsClean,
         "4 value(s)"},
        {"sizes no file system holds, days beyond any calendar",
         {{"x.xml", head + "<File Name=\"n\" Type=\"t\"/><LAD Low=\"1e300\"/><LMD Low=\"-1e9\"/>"
                           "<Size File=\"1e308\" Alloc=\"9.3e18\"/></Root>"}},
         "",
         LoadsClean,
         "4 value(s)"},
        {"a NameEnc that is not base64",
         {{"x.xml", head + "<File Name=\"readable\" NameEnc=\"@@\" Type=\"t\"/></Root>"}},
         "",
         LoadsClean,
         "1 name(s) in"},
        {"a checksum that does not match",
         {},
         badCrc,
         Fails,
         "checksum (CRC) of its document does not match"},
        {"a changed byte in the document", {}, damagedText, Fails, "checksum (CRC)"},
        {"two entries alike", {}, twoAlike, Fails, "names two entries alike"},
        {"entity declarations",
         {{"x.xml",
           "<?xml version=\"1.0\"?><!DOCTYPE Root [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;\">"
           "<!ENTITY e SYSTEM \"file:///etc/passwd\">]><Root>&b;&e;</Root>"}},
         "",
         Fails,
         "document type declaration"},
        {"nesting deeper than a path can reach",
         {{"x.xml", DeepDocument(200000)}},
         "",
         Fails,
         "nested more than 16384 deep"},
        {"records in a few bytes each",
         {{"x.xml", tinyRecords + "</Root>"}},
         "",
         Fails,
         "more than real records can fill (a record bomb?)"},
        {"records packed tighter than real ones pack",
         {{"x.xml", paddedRecords + "</Root>"}},
         "",
         Fails,
         "more than real records can be packed into (a record bomb?)"},
        {"a tag with a hundred thousand attributes",
         {{"x.xml", manyAttributes + "/></Root>"}},
         "",
         Fails,
         "more than 64 attributes"},
        {"blank runs between two hundred thousand comments",
         {{"x.xml", blankComments + "</Root>"}},
         "",
         LoadsClean,
         ""},
    };
    // `SCOPED_TRACE` names the case in every failure inside the loop.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempTree t;
        const std::string dir = t.Path("in/");
        t.Dir("in");
        const std::string mxf = dir + "x.mxf";
        if (c.entries.empty())
            WriteFileBytes(mxf, c.raw);
        else
            MakeZip(mxf, c.entries, 9);
        // The siblings named like the document and like a zip would show in the snapshot if a load
        // unpacked or wrote next to the archive.
        WriteFileBytes(dir + "x.xml", "mine");
        WriteFileBytes(dir + "x.zip", "mine too");
        const std::string before = FolderSnapshot(t.Root());
        TKestrafold engine;
        std::string message;
        const TLoadResult result = engine.LoadFromFile(mxf, message);
        // Every load, whether it fails or succeeds, must leave the folder byte for byte as it was.
        EXPECT_EQ(FolderSnapshot(t.Root()), before);
        // A failure must quote the archive's path and leave the engine with no tree, extensions,
        // drive or save path.
        if (c.outcome == Fails) {
            EXPECT_EQ(result, TLoadResult::Failed);
            EXPECT_NE(message.find("\"" + mxf + "\""), std::string::npos) << message;
            EXPECT_TRUE(engine.FoldList.empty());
            EXPECT_TRUE(engine.ExtList.empty());
            EXPECT_EQ(engine.sDrive, "");
            EXPECT_EQ(engine.sSavePath, "");
        } else {
            EXPECT_EQ(result, TLoadResult::Loaded);
            EXPECT_EQ(kf::test::CheckInvariants(engine), "");
        }
        // This applies to both outcomes. An empty expected text is found in any message, so those
        // cases check nothing here.
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }

    // Methods that shrink far more than deflate can are refused before anything is unpacked.
    if (kf::test::CanBzip2()) {
        TempTree t;
        MakeZip(t.Path("b.mxf"), {{"b.xml", bomb}}, 9, true);
        const std::string before = FolderSnapshot(t.Root());
        TKestrafold engine;
        std::string message;
        EXPECT_EQ(engine.LoadFromFile(t.Path("b.mxf"), message), TLoadResult::Failed);
        // 52428813 is the 52428800 spaces plus the 13 bytes of `<Root></Root>`. The size is
        // reported before anything is unpacked.
        EXPECT_NE(message.find("would unpack to 52428813 bytes from"), std::string::npos) << message;
        EXPECT_EQ(FolderSnapshot(t.Root()), before);
    }
}

TEST(AnalysisFile, BadNumbersBecomeCleanValuesAndTheElementDecidesTheKind)
{
    // The element name decides the kind: a File typed as a folder stays a file, and a Folder typed
    // as text stays a folder.
    const std::string doc = "<Root><Drive>/data/</Drive>"
                            "<File Name=\"d\" Type=\"File Folder\"/><Attr>abc</Attr><LAD Low=\"yesterday\"/>"
                            "<Size File=\"-5\" Alloc=\"many\"/>"
                            "<Folder Name=\"f\" Type=\"text\"><Attr>16</Attr><Size File=\"99\" Alloc=\"99\"/>"
                            "<File Name=\"in\" Type=\"t\"/><Attr>1e3</Attr></Folder></Root>";
    TempTree t;
    MakeZip(t.Path("x.mxf"), {{"x.xml", doc}});
    TKestrafold engine;
    std::string message;
    ASSERT_EQ(engine.LoadFromFile(t.Path("x.mxf"), message), TLoadResult::Loaded);
    // The five bad values are the Attr abc, the LAD yesterday, Size -5, Alloc many and the inner
    // Attr 1e3.
    EXPECT_NE(message.find("5 value(s)"), std::string::npos) << message;
    ASSERT_EQ(engine.FoldList.size(), 2u);
    const TFoldInfo *d = engine.FoldList[0];
    EXPECT_FALSE(d->isFolder());
    EXPECT_EQ(d->SubList(), nullptr);
    EXPECT_EQ(d->sType(), "File"); // the type of its extension, not the folder type
    EXPECT_EQ(d->iAttr, 0);
    EXPECT_EQ(d->LADate, 2.0); // 1 January 1900
    EXPECT_EQ(d->cSize, 0);
    EXPECT_EQ(d->cASize(), 0);
    const TFoldInfo *f = engine.FoldList[1];
    EXPECT_TRUE(f->isFolder());
    EXPECT_EQ(f->sType(), "File Folder");
    EXPECT_EQ(f->cSize, 0); // a folder's size is not taken from the file
    ASSERT_EQ(f->SubList()->size(), 1u);
    EXPECT_EQ((*f->SubList())[0]->iAttr, 0);
}

TEST(AnalysisFile, SaveReplacesOnlyItsTargetAndOnlyWhenComplete)
{
    TempTree src;
    src.File("a.txt", 3);
    TKestrafold engine;
    engine.Analyze(src.Root());
    TempTree t;
    WriteFileBytes(t.Path("r.xml"), "an unrelated document");
    WriteFileBytes(t.Path("r.zip"), "an unrelated archive");
    WriteFileBytes(t.Path("r.mxf"), "an older analysis");
    // An existing target has its mode kept across the replacement, as checked after the save.
    chmod(t.Path("r.mxf").c_str(), 0640);
    std::string error;
    ASSERT_TRUE(engine.SaveToFile(t.Path("r.mxf"), error)) << error;
    EXPECT_EQ(ReadFileBytes(t.Path("r.xml")), "an unrelated document");
    EXPECT_EQ(ReadFileBytes(t.Path("r.zip")), "an unrelated archive");
    // Only the three names are listed, so the save left no temporary file behind.
    EXPECT_EQ(Shell("ls -A '" + t.Root() + "'"), "r.mxf\nr.xml\nr.zip\n");
    struct stat st {};
    ASSERT_EQ(stat(t.Path("r.mxf").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(system(("unzip -tq '" + t.Path("r.mxf") + "' >/dev/null").c_str()), 0);

    // A new file gets the usual mode; a target named .xml is still a whole archive.
    ASSERT_TRUE(engine.SaveToFile(t.Path("data.xml"), error)) << error;
    ASSERT_EQ(stat(t.Path("data.xml").c_str(), &st), 0);
    // `umask` can only be read by setting it, so it is set to 0 and restored at once.
    const mode_t mask = umask(0);
    umask(mask);
    // A new file gets 0666 without the umask bits; for example, umask 022 gives 0644.
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
    // The entry is named after the target's base name, so a target named .xml still holds a single
    // data.xml inside a zip.
    EXPECT_EQ(Shell("unzip -Z1 '" + t.Path("data.xml") + "'"), "data.xml\n");
    TKestrafold loaded;
    std::string message;
    EXPECT_EQ(loaded.LoadFromFile(t.Path("data.xml"), message), TLoadResult::Loaded) << message;

    // Failures say so and leave the folder as it was.
    t.Dir("folder.mxf");
    const std::string before = FolderSnapshot(t.Root());
    // The three targets are one whose parent is missing, a directory named like an archive, and
    // the tree's root directory.
    for (const std::string &target : {t.Path("missing/x.mxf"), t.Path("folder.mxf"), t.Root()}) {
        EXPECT_FALSE(engine.SaveToFile(target, error)) << target;
        EXPECT_NE(error.find("cannot save \"" + target + "\""), std::string::npos) << error;
    }
    // No failed save may create, change or leave anything in the folder.
    EXPECT_EQ(FolderSnapshot(t.Root()), before);
}

TEST(AnalysisFile, SaveThroughALinkReplacesTheFileItNames)
{
    TempTree src;
    src.File("a.txt", 3);
    TKestrafold engine;
    engine.Analyze(src.Root());
    TempTree t;
    t.Dir("real");
    WriteFileBytes(t.Path("real/kept.mxf"), "an older analysis");
    // A relative link target is resolved from the link's own folder.
    ASSERT_EQ(symlink("real/kept.mxf", t.Path("link.mxf").c_str()), 0);
    std::string error;
    ASSERT_TRUE(engine.SaveToFile(t.Path("link.mxf"), error)) << error;
    struct stat st {};
    ASSERT_EQ(lstat(t.Path("link.mxf").c_str(), &st), 0);
    // The save replaced the file the link names, not the link, so the link is still a link.
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Shell("ls -A '" + t.Path("real") + "'"), "kept.mxf\n");
    // The entry is named after the real file's base name, not the link's.
    EXPECT_EQ(Shell("unzip -Z1 '" + t.Path("real/kept.mxf") + "'"), "kept.xml\n");
    TKestrafold loaded;
    std::string message;
    EXPECT_EQ(loaded.LoadFromFile(t.Path("link.mxf"), message), TLoadResult::Loaded) << message;
    EXPECT_EQ(loaded.sDrive, engine.sDrive);
}

TEST(AnalysisFile, DeepTreesLoadAndSaveWithoutRecursion)
{
    // Far deeper than a path can reach, yet within the limit.
    constexpr int kDepth = 16000;
    TempTree t;
    MakeZip(t.Path("deep.mxf"), {{"deep.xml", DeepDocument(kDepth)}});
    TKestrafold engine;
    std::string message;
    ASSERT_EQ(engine.LoadFromFile(t.Path("deep.mxf"), message), TLoadResult::Loaded) << message;
    const TFoldInfo *r = engine.FoldList.at(0);
    // The count starts at 1 for the top folder and adds one for each folder stepped into. The leaf
    // file adds nothing, so it ends at `kDepth`.
    int depth = 1;
    while (r->isFolder() && !r->SubList()->empty()) {
        r = r->SubList()->front();
        depth += r->isFolder();
    }
    EXPECT_EQ(depth, kDepth);
    EXPECT_EQ(r->sName(), "leaf.txt");
    std::string error;
    // Saving and reloading the same depth checks that both writing and reading avoid recursion.
    ASSERT_TRUE(engine.SaveToFile(t.Path("again.mxf"), error)) << error;
    TKestrafold again;
    EXPECT_EQ(again.LoadFromFile(t.Path("again.mxf"), message), TLoadResult::Loaded) << message;
}

TEST(AnalysisFile, AStoppedLoadLeavesNoAnalysis)
{
    TempTree t;
    t.File("a", 1);
    TKestrafold engine;
    engine.Analyze(t.Root());
    std::string error, message;
    ASSERT_TRUE(engine.SaveToFile(t.Path("s.mxf"), error));
    TKestrafold loading;
    // Terminated is set before the load starts, so the load stops at once, keeps no tree and
    // records no save path.
    loading.Terminated = true;
    EXPECT_EQ(loading.LoadFromFile(t.Path("s.mxf"), message), TLoadResult::Stopped);
    EXPECT_TRUE(loading.FoldList.empty());
    EXPECT_EQ(loading.sSavePath, "");
}

TEST(AnalysisFile, ALoadThatWouldNotFitInMemoryIsRefused)
{
    std::string doc = "<Root><Drive>/data/</Drive>";
    // The 5000 full records make a tree that needs far more than the limit set below.
    for (int i = 0; i < 5000; ++i)
        doc += "<File Name=\"f" + std::to_string(i) +
               ".txt\" Type=\"t\"/><Attr>32</Attr><LAD Low=\"2024-01-01T00:00:00.000\"/>"
               "<LMD Low=\"2024-01-01T00:00:00.000\"/><CreaD Low=\"2024-01-01T00:00:00.000\"/>"
               "<Size File=\"5\" Alloc=\"4096\"/><Owner Name=\"\" Domain=\"\"/>\r\n";
    doc += "</Root>";
    TempTree t;
    MakeZip(t.Path("x.mxf"), {{"x.xml", doc}});
    const TLoadLimits saved = LoadLimits();
    // The limit is 64 << 10 = 65536 bytes.
    LoadLimits().memoryAvailable = 64 << 10;
    TKestrafold engine;
    std::string message;
    const TLoadResult result = engine.LoadFromFile(t.Path("x.mxf"), message);
    // The limits are process-wide, so they are restored before any check can end the test and
    // leave later loads limited.
    LoadLimits() = saved;
    EXPECT_EQ(result, TLoadResult::Failed);
    EXPECT_NE(message.find("needs more memory than there is available"), std::string::npos) << message;
    EXPECT_TRUE(engine.FoldList.empty());
    // With the limits restored, the same file loads, so the refusal came from the limit and not
    // from the file.
    EXPECT_EQ(engine.LoadFromFile(t.Path("x.mxf"), message), TLoadResult::Loaded) << message;
}
