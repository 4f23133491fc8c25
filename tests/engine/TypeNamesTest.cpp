// Type names come from the MIME database's own patterns where they decide, and must be the
// names the database gives; unknown extensions cost no database call and no type row.

#include <gtest/gtest.h>

#include <QFile>
#include <QMimeDatabase>

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "common/TOptions.h"
#include "engine/TAnalysisFile.h"
#include "engine/TExtInfo.h"
#include "engine/TKestrafold.h"
#include "engine/TTypeTable.h"
#include "platform/MimeGlobs.h"
#include "platform/ShellTypes.h"
#include "support/TempTree.h"
#include "support/TreeDump.h"
#include "support/ZipFixture.h"

using namespace kf;
using kf::test::TempTree;

namespace {

// What the MIME database says of an extension, asked the plain way.
QString DatabaseTypeName(const std::string &ext)
{
    static QMimeDatabase db;
    const QString qext = QString::fromUtf8(ext.data(), static_cast<qsizetype>(ext.size()));
    const QString bare = qext.mid(1);
    if (bare.isEmpty())
        return QStringLiteral("File");
    const QMimeType mime = db.mimeTypeForFile(QLatin1String("x") + qext, QMimeDatabase::MatchExtension);
    if (!mime.isValid() || mime.isDefault())
        return bare.toUpper() + QLatin1String(" File");
    return mime.comment();
}

// Names as real home folders and /usr have them: dotfiles, numbered logs and backups,
// versioned libraries, maildir names, and a file for every suffix pattern of the database
// (in its own case and in capitals).
std::vector<std::string> RealNames()
{
    std::vector<std::string> names;
    const char *const words[] = {"bash",  "git", "vim", "npm",   "cargo",   "config", "local",  "cache",   "profile",
                                 "xinit", "zsh", "ssh", "gnupg", "mozilla", "java",   "python", "lesshst", "wget"};
    const char *const tails[] = {"rc", "ignore", "history", "_logout", "env", "", "hsts", "-cookies", "modules"};
    for (const char *w : words)
        for (const char *tail : tails)
            for (int i = 0; i < 12; ++i)
                names.push_back("." + std::string(w) + tail + (i ? std::to_string(i) : ""));
    for (int i = 1; i <= 120; ++i) {
        names.push_back("syslog." + std::to_string(i));
        names.push_back("messages." + std::to_string(i) + ".gz");
    }
    for (const char *lib : {"libc.so.6", "libz.so.1.2.13", "libstdc++.so.6.0.30", "python3.11", "perl5.36.0",
                            "ld-linux-x86-64.so.2", "vmlinuz-6.1.0-18-amd64", "initrd.img-6.1.0-18-amd64"})
        names.push_back(lib);
    for (int i = 0; i < 40; ++i)
        names.push_back("1700000" + std::to_string(i) + ".M" + std::to_string(i * 7) +
                        "P123.host,S=" + std::to_string(i * 100) + ":2,S");
    for (const char *odd : {"Makefile",    "README", "core",  "a.",       "b..",
                            "x.~1~",       "notes~", "c.c",   "d.C",      "e.gs",
                            "f.GS",        "g.JPG",  "h.Txt", "i.tar.gz", "j.TAR.GZ",
                            "k.1",         "l.9",    "m.10",  "n.anim3",  "caf\xc3\xa9.t\xc3\xabxt",
                            "bad.\xff\xfe"})
        names.push_back(odd);
    QFile globs(QStringLiteral("/usr/share/mime/globs2"));
    if (globs.open(QIODevice::ReadOnly)) {
        int n = 0;
        for (const QByteArray &line : globs.readAll().split('\n')) {
            const QList<QByteArray> f = line.split(':');
            if (f.size() < 3 || line.startsWith('#') || !f[2].startsWith("*.") || f[2].mid(2).contains('*') ||
                f[2].contains('[') || f[2].contains('?') || f[2].contains('/'))
                continue;
            const std::string ext = f[2].mid(1).toStdString();
            names.push_back("p" + std::to_string(n) + ext);
            names.push_back("P" + std::to_string(n++) + QByteArray::fromStdString(ext).toUpper().toStdString());
        }
    }
    return names;
}

} // namespace

TEST(TypeNames, EqualWhatTheMimeDatabaseGivesOnRealNames)
{
    Options().registry = TReginfo{};
    TempTree t;
    const std::vector<std::string> names = RealNames();
    // Spread over folders, as trees are.
    for (size_t i = 0; i < names.size(); ++i)
        t.File("d" + std::to_string(i % 37) + "/" + names[i], i % 5);
    TKestrafold e;
    const uint64_t asked = MimeDatabaseQueries();
    e.Analyze(t.Root());
    const uint64_t queries = MimeDatabaseQueries() - asked;

    // Case variants of an extension share the row, and the type, of the form met first.
    std::map<std::string, std::string> firstForm;
    std::set<std::string> distinct;
    size_t files = 0;
    std::vector<const TFoldInfo::List *> order{&e.FoldList};
    std::vector<const TFoldInfo *> records;
    std::function<void(const TFoldInfo::List &)> walk = [&](const TFoldInfo::List &list) {
        for (const TFoldInfo *r : list) {
            if (r->isFolder()) {
                walk(*r->SubList());
                continue;
            }
            firstForm.emplace(ExtKey(r->sExt()), std::string(r->sExt()));
            distinct.insert(std::string(r->sExt()));
            records.push_back(r);
        }
    };
    walk(e.FoldList);
    for (const TFoldInfo *r : records) {
        const std::string &ext = firstForm.at(ExtKey(r->sExt()));
        EXPECT_EQ(r->sType(), DatabaseTypeName(ext)) << e.FullName(r) << " (as " << ext << ")";
        ++files;
    }
    EXPECT_EQ(files, names.size());
    EXPECT_EQ(kf::test::CheckInvariants(e), "");
    // Every row says what its records say.
    for (const auto &row : e.ExtList)
        EXPECT_EQ(row->sType(), DatabaseTypeName(row->Ext)) << row->Ext;
    // The database was asked about a few of the extensions, not about each (thousands of them,
    // nearly all unknown to it). Asked again, it is not asked at all.
    EXPECT_GT(distinct.size(), 2000u);
    if (TMimeGlobs::System().Usable()) {
        EXPECT_LT(queries, distinct.size() / 4) << queries << " of " << distinct.size();
        const uint64_t again = MimeDatabaseQueries();
        TKestrafold second;
        second.Analyze(t.Root());
        EXPECT_EQ(MimeDatabaseQueries(), again);
    }

    // Saved and loaded, the generic names come back as the same names.
    TempTree store;
    std::string error, message;
    ASSERT_TRUE(e.SaveToFile(store.Path("types.mxf"), error)) << error;
    TKestrafold loaded;
    ASSERT_EQ(loaded.LoadFromFile(store.Path("types.mxf"), message), TLoadResult::Loaded) << message;
    EXPECT_EQ(TAnalysisWriter::Document(loaded), TAnalysisWriter::Document(e));
}

TEST(TypeNames, TheGlobTableVouchesOnlyForWhatItIsSureOf)
{
    const std::string globs = "# comment\n"
                              "50:text/plain:*.txt\n"
                              "50:text/x-csrc:*.c:cs\n"
                              "50:text/x-c++src:*.C:cs\n"
                              "50:text/x-genie:*.gs:cs\n"
                              "50:text/x-genie:*.gs\n"
                              "50:application/x-one:*.dup\n"
                              "50:application/x-two:*.dup\n"
                              "50:application/x-trash:*~\n"
                              "50:application/x-troff-man:*.[1-9]\n"
                              "60:application/x-sharedlib:*.so.[0-9]*\n"
                              "50:text/x-makefile:makefile\n"
                              "10:text/x-readme:readme*\n"
                              "50:application/x-literal:x.lit\n"
                              "50:text/x-gone:*.gone\n";
    const std::string higher = "0:text/x-gone:__NOGLOBS__\n";
    const TMimeGlobs table({higher, globs}, true);
    using V = TMimeGlobs::TVerdict;
    const struct {
        const char *ext;
        V verdict;
        const char *mime;
    } cases[] = {
        {".txt", V::Type, "text/plain"},
        {".TXT", V::Type, "text/plain"}, // not case-sensitive
        {".gs", V::Type, "text/x-genie"},
        {".GS", V::Ask, ""},  // case-sensitive: may not match at all
        {".c", V::Ask, ""},   // ".c" and ".C" fold together: two types
        {".dup", V::Ask, ""}, // two types: weights and names decide
        {".bak~", V::Type, "application/x-trash"},
        {".1", V::Ask, ""}, // a class: the database reads it
        {".10", V::None, ""},
        {".so", V::None, ""},
        {".gone", V::Ask, ""}, // a higher folder deleted the type's patterns
        {".lit", V::Type, "application/x-literal"},
        {".unknownthing", V::None, ""},
        {".t\xc3\xabxt", V::Ask, ""}, // beyond ASCII
    };
    for (const auto &c : cases) {
        std::string mime;
        EXPECT_EQ(table.Match(c.ext, mime), c.verdict) << c.ext;
        if (c.verdict == V::Type) {
            EXPECT_EQ(mime, c.mime) << c.ext;
        }
    }
    std::string mime;
    EXPECT_EQ(TMimeGlobs({globs}, false).Match(".txt", mime), V::Ask);
    EXPECT_EQ(TMimeGlobs({"garbage line\n"}, true).Match(".txt", mime), V::Ask);
}

// A full type table never ends the program: further types share the generic row, and a load
// says so.
TEST(TypeNames, AFullTypeTableFallsBackToGenericNames)
{
    Options().registry = TReginfo{};
    TTypeTable &table = TTypeTable::Instance();
    struct Restore {
        ~Restore() { TTypeTable::Instance().SetLimit(TTypeTable::kMaxEntries); }
    } restore;
    TempTree t;
    // A saved analysis naming hundreds of types nobody has seen.
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Root>\r\n<Drive>/data/</Drive>\r\n"
                      "<CustScan>0</CustScan>\r\n<Filters />\r\n";
    for (int i = 0; i < 300; ++i)
        doc += "<File Name=\"f" + std::to_string(i) + ".q" + std::to_string(i) + "\" Type=\"Made-up type " +
               std::to_string(i) + "\"/><Attr>0</Attr><Size File=\"1\" Alloc=\"4096\"/>\r\n";
    doc += "</Root>\r\n";
    kf::test::MakeZip(t.Path("many.mxf"), {{"many.xml", doc}});
    // And a tree with hundreds of extensions nobody knows.
    for (int i = 0; i < 300; ++i)
        t.File("tree/g" + std::to_string(i) + ".z" + std::to_string(i) + "qq", 1);

    {
        TKestrafold warm; // the rows every scan takes (the folder type) exist before the table is full
        warm.Analyze(t.Root());
    }
    table.SetLimit(0); // full: no new row at all
    const uint64_t before = table.Overflows();
    TKestrafold scanned;
    scanned.Analyze(t.Path("tree"));
    // Unknown extensions need no row of their own: nothing overflowed.
    EXPECT_EQ(table.Overflows(), before);
    for (const TFoldInfo *r : scanned.FoldList)
        EXPECT_EQ(r->sType(), GenericTypeName(r->sExt()));

    TKestrafold loaded;
    std::string message;
    ASSERT_EQ(loaded.LoadFromFile(t.Path("many.mxf"), message), TLoadResult::Loaded) << message;
    EXPECT_EQ(table.Overflows() - before, 300u);
    EXPECT_NE(message.find("300 type name(s)"), std::string::npos) << message;
    ASSERT_EQ(loaded.FoldList.size(), 300u);
    for (const TFoldInfo *r : loaded.FoldList) {
        EXPECT_EQ(r->sType(), GenericTypeName(r->sExt()));
        EXPECT_EQ(r->cSize, 1);
    }
    EXPECT_EQ(loaded.ExtList.size(), 300u);

    // With room again, the names are kept.
    table.SetLimit(TTypeTable::kMaxEntries);
    TKestrafold again;
    ASSERT_EQ(again.LoadFromFile(t.Path("many.mxf"), message), TLoadResult::Loaded) << message;
    EXPECT_EQ(message, "");
    EXPECT_EQ(again.FoldList[7]->sType(), "Made-up type 7");
}
