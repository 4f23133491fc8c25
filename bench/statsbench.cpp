// Times every summary and every file list over a million-file analysis, one at a time, and
// the "Files" and "AllFileFold" reports of its largest folder in each format.
//
//   kf_statsbench [TREE]   scans TREE (default /tmp/kfbench/tree-1000000 when it exists),
//                          otherwise builds a synthetic 1,000,000-file analysis in memory.
//
// Each operation runs three times; the first run and the best are printed with the goal.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>

#include "engine/TKestrafold.h"
#include "reports/ContentsRows.h"
#include "reports/ReportDispatch.h"
#include "stats/Duplicates.h"
#include "stats/FileLists.h"
#include "stats/Summaries.h"
#include "stats/SummaryBuckets.h"

using namespace kf;

namespace {

// Appended rather than `"d" + std::to_string(d)`, which GCC 12 at -O3 warns about wrongly
// (-Wrestrict inside std::string).
std::string Numbered(const char *prefix, int n)
{
    std::string name = prefix;
    name += std::to_string(n);
    return name;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Number of timed operations whose best run exceeded their goal; it decides the final line
// printed.
int gSlow = 0;

// Runs the operation three times and reports the first and the best wall time, while the count
// shown comes from the third run. A goal of 0 or less only lists the result; otherwise a best time
// above the goal adds one to gSlow. For example, goal 0.2 with runs of 0.31, 0.18 and 0.19 s
// prints first 0.310, best 0.180 and ok.
void Time(const std::string &what, double goal, const std::function<size_t()> &run)
{
    double first = 0, best = 1e9;
    size_t count = 0;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        count = run();
        const double s = Seconds(start);
        if (i == 0)
            first = s;
        best = std::min(best, s);
    }
    if (goal <= 0) { // a list without a goal of its own: shown for comparison
        std::printf("%-44s first %7.3f s  best %7.3f s  no goal         (%zu)\n", what.c_str(), first, best,
                    count);
        std::fflush(stdout);
        return;
    }
    const bool ok = best <= goal;
    gSlow += ok ? 0 : 1;
    std::printf("%-44s first %7.3f s  best %7.3f s  goal %4.1f s  %-4s  (%zu)\n", what.c_str(), first, best,
                goal, ok ? "ok" : "SLOW", count);
    std::fflush(stdout);
}

// Thirty extensions, the last one empty; BuildSynthetic picks one by the file's running number
// modulo 30.
const char *const kExts[] = {".txt", ".TXT", ".jpg", ".png", ".log", ".c",    ".h",   ".cpp", ".py",  ".o",
                             ".zip", ".gz",  ".mp3", ".avi", ".doc", ".pdf",  ".tmp", ".bak", ".xml", ".html",
                             ".js",  ".css", ".md",  ".so",  ".a",   ".json", ".csv", ".mkv", ".wav", ""};

// A million files in 10,100 folders: /all/dNN/eNN/, 99 files each (and a few at the top), names
// repeating every 250,000 files so the duplicate finders have work.
void BuildSynthetic(TKestrafold &engine)
{
    engine.sDrive = "/synthetic/";
    // A fixed seed makes repeated builds with the same standard library get the same sizes and
    // dates.
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> logSize(0, 31);
    std::uniform_real_distribution<double> age(0, 2000);
    TRecordArena &arena = engine.Arena();
    // Types are looked up once instead of per file: typeOfExt[i] is the type index of kExts[i].
    const uint32_t folderType = engine.FolderTypeIndex();
    std::vector<uint32_t> typeOfExt;
    for (const char *ext : kExts)
        typeOfExt.push_back(engine.FileTypeIndex(ext));
    // Every date is this value minus a uniform age in [0, 2000), in the units LMDate uses.
    const double now = 46000.0;
    int n = 0;
    auto folder = [&](TFoldInfo *parent, const std::string &name) {
        TFolderRec *f = arena.NewFolder(name);
        f->SetTypeIndex(folderType);
        f->PFoldInfo = parent;
        f->LMDate = now - age(rng);
        (parent ? parent->SubList() : &engine.FoldList)->push_back(f);
        return f;
    };
    auto file = [&](TFoldInfo *parent) {
        // Name and extension both follow the running count n. The number part repeats every
        // 250,000 files and the extension every 30, so a whole name comes back after 750,000
        // files: file5.c at n = 5 and again at n = 750,005.
        const size_t e = static_cast<size_t>(n) % std::size(kExts);
        const std::string name = "file" + std::to_string(n % 250000) + kExts[e];
        TFoldInfo *r = arena.NewFile(name);
        r->SetTypeIndex(typeOfExt[e]);
        r->PFoldInfo = parent;
        // Every 50th file is empty; the rest get floor(2^u) bytes for u uniform in [0, 31), so
        // from 1 byte to just under 2^31.
        r->cSize = n % 50 == 0 ? 0 : std::floor(std::exp2(logSize(rng)));
        r->SetcASize(std::ceil(r->cSize / 4096) * 4096);
        r->LMDate = now - age(rng);
        r->LADate = r->LMDate + 1;
        r->CreaDate = r->LMDate - 0.5;
        // Bit 1 is set on every 7th file and bit 2 on every 11th, so both are set on every 77th; n
        // = 77 gives 3.
        r->iAttr = (n % 7 == 0 ? 1 : 0) | (n % 11 == 0 ? 2 : 0);
        // Every third file has uid 0, and the others alternate 1000 and 1001 by parity: n = 4
        // gives 1000, n = 5 gives 1001.
        r->SetUid(n % 3 == 0 ? 0 : 1000 + n % 2);
        parent->SubList()->push_back(r);
        // Each folder's file count is raised one by one here, and only for files directly inside
        // it.
        parent->SetcFiles(parent->cFiles() + 1);
        ++n;
    };
    TFoldInfo *all = folder(nullptr, "all");
    // One top folder, 100 dNN and 100 eNN inside each, 10,101 folders in all. Each eNN gets 99
    // files and each dNN 100 of its own: 100 × (100 × 99 + 100) = 1,000,000 files.
    for (int d = 0; d < 100; ++d) {
        TFoldInfo *dd = folder(all, Numbered("d", d));
        for (int e = 0; e < 100; ++e) {
            TFoldInfo *ee = folder(dd, Numbered("e", e));
            for (int i = 0; i < 99; ++i)
                file(ee);
        }
        for (int i = 0; i < 100; ++i)
            file(dd);
    }
    engine.RebuildExtList();
}

// The folder record of the scope's list holding the most files (for the rebuilt File Types).
TFoldInfo *LargestFolder(TKestrafold &engine)
{
    // Only top-level records of FoldList are candidates, and the earlier one wins a tie. Because
    // bestFiles starts at 0 and the test is strict, nullptr comes back when no folder holds a
    // file.
    TFoldInfo *best = nullptr;
    uint32_t bestFiles = 0;
    // go stays false throughout; it is only passed along to ForEachFile.
    const std::atomic<bool> go{false};
    for (TFoldInfo *rec : engine.FoldList) {
        if (!rec || !rec->isFolder())
            continue;
        uint32_t files = 0;
        ForEachFile(*rec->SubList(), go, [&](TFoldInfo *) { ++files; });
        if (files > bestFiles) {
            bestFiles = files;
            best = rec;
        }
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    std::string tree = argc > 1 ? argv[1] : "/tmp/kfbench/tree-1000000";
    struct stat st {};
    // Scans only when the path exists and is a folder; anything else, a plain file there included,
    // falls back to the synthetic build.
    const bool scan = stat(tree.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    TKestrafold engine;
    const auto start = Clock::now();
    if (scan) {
        engine.Analyze(tree);
        std::printf("analysis: scanned %s in %.1f s\n", engine.sDrive.c_str(), Seconds(start));
    } else {
        BuildSynthetic(engine);
        std::printf("analysis: synthetic, built in memory in %.1f s (no tree at %s)\n", Seconds(start),
                    tree.c_str());
    }
    const std::atomic<bool> go{false};
    const TSummaryScope root = AnalysisScope(engine);
    size_t files = 0, folders = 0;
    ForEachFile(engine.FoldList, go, [&](TFoldInfo *) { ++files; });
    std::printf("files %zu, extensions %zu\n", files, engine.ExtList.size());

    TStatsSettings s = TStatsSettings::FromOptions();
    s.dNow = LocalNow();
    // The big-file limit is set to 100 MiB, 104,857,600 bytes.
    s.cBigFileBytes = 100.0 * 1048576;
    s.SetOldFiles(QStringLiteral("Modified"), QStringLiteral("6"), QStringLiteral("Months"));
    // A folder of the tree stands in for the browser cache and for the path list: the first
    // and the second folder inside the largest top folder.
    TFoldInfo *largest = LargestFolder(engine);
    // Takes at most two subfolder paths of the largest folder, in list order. Missing ones are
    // filled with the analysis root, so samples[0] and samples[1] always exist below.
    std::vector<std::string> samples;
    if (largest)
        for (TFoldInfo *rec : *largest->SubList())
            if (rec && rec->isFolder() && samples.size() < 2)
                samples.push_back(engine.GetPath(rec));
    while (samples.size() < 2)
        samples.push_back(engine.sDrive);
    s.sInetCachePaths = {samples[0]};
    s.custTypes = {
        {QStringLiteral("Compressed Files"), QStringLiteral("*.ZIP *.RAR *.GZ *.7Z *.BZ2 *.XZ ")},
        {QStringLiteral("Junk Files"), QStringLiteral("*.TMP *.BAK *.OLD *.LOG ")},
        {QStringLiteral("Temporary Files"), QStringLiteral("*.TMP *.TEMP ")},
        {QStringLiteral("Image Files"), QStringLiteral("*.JPG *.JPEG *.PNG *.GIF *.BMP *.SVG ")},
        {QStringLiteral("Audio Files"), QStringLiteral("*.MP3 *.WAV *.OGG *.FLAC ")},
        {QStringLiteral("Video Files"), QStringLiteral("*.AVI *.MKV *.MP4 *.MOV ")},
        {QStringLiteral("Documents"), QStringLiteral("*.DOC *.PDF *.TXT *.MD *.ODT ")},
        {QStringLiteral("Source Code"), QStringLiteral("*.C *.H *.CPP *.PY *.JS *.CSS ")},
        {QStringLiteral("Web Files"), QStringLiteral("*.HTML *.HTM *.CSS *.JS ")},
        {QStringLiteral("Data Files"), QStringLiteral("*.JSON *.CSV *.XML ")},
        {QStringLiteral("Objects"), QStringLiteral("*.O *.A *.SO ")},
        {QStringLiteral("Archives 2"), QStringLiteral("*.TAR *.CAB ")},
        {QStringLiteral("Fonts"), QStringLiteral("*.TTF *.OTF ")},
        {QStringLiteral("Databases"), QStringLiteral("*.DB *.SQLITE ")},
        {QStringLiteral("Spreadsheets"), QStringLiteral("*.XLS *.ODS ")},
        {QStringLiteral("Presentations"), QStringLiteral("*.PPT *.ODP ")},
    };
    // The six built-in categories take their patterns from the first six custom types, in order:
    // compressed, junk, temporary, image, audio and video.
    s.sCFilter = s.custTypes[0].sTypes.toStdString();
    s.sJFilter = s.custTypes[1].sTypes.toStdString();
    s.sTFilter = s.custTypes[2].sTypes.toStdString();
    s.sIFilter = s.custTypes[3].sTypes.toStdString();
    s.sAFilter = s.custTypes[4].sTypes.toStdString();
    s.sVFilter = s.custTypes[5].sTypes.toStdString();

    std::printf("-- summaries\n");
    // First, while no folder has its totals: the worst case of the all-folders list.
    Time("AllFileFold (all folders)", 0.5, [&] {
        const auto rows = FillAllFoldInfo(root, 0, go);
        folders = rows.size();
        return rows.size();
    });
    Time("FileTypes (analysis root: scan rows)", 0.2, [&] { return FillExtInfo(root, go).size(); });
    if (largest) {
        // The same File Types page scoped to one folder, labelled with the number of files that
        // ForEachFile finds under it.
        const TSummaryScope sub = FolderScope(engine, largest);
        size_t subFiles = 0;
        ForEachFile(sub.List(), go, [&](TFoldInfo *) { ++subFiles; });
        Time("FileTypes (rebuilt, " + std::to_string(subFiles) + " files)", 0.2,
             [&] { return FillExtInfo(sub, go).size(); });
    }
    Time("Attribute", 0.2, [&] { return FillAttrInfo(root, go).size(); });
    Time("Size", 0.2, [&] { return FillSizeInfo(root, go).size(); });
    Time("Date (modified)", 0.2, [&] { return FillDateInfo(root, 1, s, go).size(); });
    Time("Time (modified)", 0.2, [&] { return FillTimeInfo(root, 1, go).size(); });
    Time("Owner", 0.5, [&] { return FillOwnerInfo(root, go).size(); });
    Time("Sp (5 categories + 16 custom types)", 0.2, [&] { return FillSpInfo(root, s, go).size(); });
    std::printf("folders %zu\n", folders);

    std::printf("-- file lists\n");
    for (int k = 0; k < kFilterKeyCount; ++k) {
        const auto key = static_cast<TFilterKey>(k);
        // Only filters for which FilterKeepsOrder is true get a goal of 1 s; the rest are timed
        // without one.
        const double goal = FilterKeepsOrder(key) ? 1.0 : 0;
        Time(std::string("list ") + FilterKeyName(key), goal,
             [&] { return CollectFilterList(root, key, s, go).size(); });
    }
    Time("list type \"Documents\"", 0,
         [&] { return CollectTypeList(root, QStringLiteral("Documents"), s, go).size(); });
    Time("list path " + samples[1], 0, [&] { return CollectPathList(root, samples[1], go).size(); });

    std::printf("-- drill-downs (the largest row of each page)\n");
    // Index of the row with the most files, with rows[0] winning any tie.
    auto largestRow = [](const auto &rows) {
        size_t best = 0;
        for (size_t i = 1; i < rows.size(); ++i)
            if (rows[i].Files > rows[best].Files)
                best = i;
        return best;
    };
    // Each page is filled once outside the timing to pick its largest row, and only the drill-down
    // into that row is timed.
    const auto ext = FillExtInfo(root, go);
    if (!ext.empty())
        Time("ext " + ext[largestRow(ext)].Ext, 0,
             [&] { return CollectExtFiles(root, ext[largestRow(ext)].Ext, go).size(); });
    const auto attr = FillAttrInfo(root, go);
    Time("attribute " + attr[largestRow(attr)].Attr.toStdString(), 0,
         [&] { return CollectAttrFiles(root, attr[largestRow(attr)].Attr, go).size(); });
    const auto size = FillSizeInfo(root, go);
    Time("size " + size[largestRow(size)].SizeRange.toStdString(), 0,
         [&] { return CollectSizeFiles(root, size[largestRow(size)].SrNo, go).size(); });
    const auto date = FillDateInfo(root, 1, s, go);
    Time("date " + date[largestRow(date)].DateRange.toStdString(), 0,
         [&] { return CollectDateFiles(root, date[largestRow(date)].SrNo, 1, s, go).size(); });
    const auto time = FillTimeInfo(root, 1, go);
    Time("time " + time[largestRow(time)].TimeRange.toStdString(), 0,
         [&] { return CollectTimeFiles(root, time[largestRow(time)].SrNo, 1, go).size(); });
    const auto owner = FillOwnerInfo(root, go);
    Time("owner " + owner[largestRow(owner)].sOwner.toStdString(), 0,
         [&] { return CollectOwnerFiles(root, owner[largestRow(owner)].sOwner, go).size(); });
    const auto sp = FillSpInfo(root, s, go);
    Time("custom type " + sp[largestRow(sp)].sType.toStdString(), 0,
         [&] { return CollectSpFiles(root, sp[largestRow(sp)].sType, s, go).size(); });
    std::printf("-- reports of the largest folder%s\n", largest ? "" : ": none");
    // The reports go to a folder of their own, removed at the end.
    char outTemplate[] = "/tmp/kf_statsbench-XXXXXX";
    // mkdtemp replaces the X's with a unique suffix and creates the folder; on failure it returns
    // null and no report is written.
    const char *outPath = mkdtemp(outTemplate);
    if (largest && outPath) {
        const QDir out(QString::fromLocal8Bit(outPath));
        const TSummaryScope scope = FolderScope(engine, largest);
        TReportContext context;
        context.sPath = scope.Path();
        context.now = QDateTime::currentDateTime();
        // Rows, folder rows and the total size in context.iTotSize are read once, outside the
        // timings, so each report timing covers writing only.
        const TFileRows contents = ReadContentsRows(scope.List(), &context.iTotSize);
        const auto folds = FillAllFoldInfo(scope, 0, go);
        const TSummaryRows foldRows = SummaryRowsOf(folds);
        // Each format writes files.<word> and folders.<word> into the same temporary folder, and
        // each of the three runs overwrites the previous one.
        for (const TReportFormat format : {TReportFormat::HTML, TReportFormat::CSV, TReportFormat::XML}) {
            const QString word = ReportFormatWord(format);
            // The count shown is the bytes written: a failed write shows 0.
            auto report = [&](const QString &name, auto write) {
                const QString file = out.filePath(name + QLatin1Char('.') + word);
                QString error;
                if (!write(file, &error))
                    std::printf("  %s\n", error.toStdString().c_str());
                return static_cast<size_t>(QFileInfo(file).size());
            };
            Time("Files report " + word.toStdString() + " (" + std::to_string(contents.size()) + " rows)", 0,
                 [&] {
                     return report(QStringLiteral("files"), [&](const QString &file, QString *error) {
                         return ExportFilesReport(format, contents, context, file, error);
                     });
                 });
            Time("AllFileFold report " + word.toStdString() + " (" + std::to_string(folds.size()) + " rows)",
                 0, [&] {
                     return report(QStringLiteral("folders"), [&](const QString &file, QString *error) {
                         return ExportSummaryReport(format, foldRows, context, file, error);
                     });
                 });
        }
    }
    // Removed whether or not any report was written; when largest is null the folder is still
    // empty.
    if (outPath)
        QDir(QString::fromLocal8Bit(outPath)).removeRecursively();
    // The exit status is 0 even when goals are missed; only this line tells.
    std::printf("%s\n", gSlow ? "some operations missed their goal" : "every operation met its goal");
    return 0;
}
