// How long the analysis takes to follow the disk after a file operation on a million-file
// analysis: the records of 10,000 trashed files taken out (the totals of the folders above,
// the extension rows, the lists), and 10,000 files moved within the analysis re-attached.
// The disk work is timed apart, against gio trash and mv (bench/fileops-bench).
//
//   /usr/bin/time -f '%e s %M KB' kf_treeopsbench
//
// The analysis is synthetic, built in memory through the record builder: 100 x 100 folders
// of 99 files and one folder of 10,000 files, 1,000,000 files in all, every folder's totals
// computed as the folder tree computes them when it shows them. Goal: each adjustment of
// 10,000 files under 0.2 s (it must not walk the whole tree per item).

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/TFolderInfo.h"
#include "engine/TKestrafold.h"
#include "engine/TRecordBuilder.h"

using namespace kf;

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

const char *const kExts[] = {".txt", ".jpg", ".png", ".log", ".c",   ".h",
                             ".cpp", ".o",   ".zip", ".mp3", ".pdf", ""};

struct TSynthetic {
    std::vector<TFoldInfo *> spread;  // one file of every folder of 99
    std::vector<TFoldInfo *> crowded; // the files of the folder of 10,000
    TFoldInfo *target = nullptr;      // an empty folder to move files into
    size_t files = 0;
};

TSynthetic Build(TKestrafold &engine) {
    engine.sDrive = "/synthetic/";
    TRecordBuilder builder(engine);
    std::vector<uint32_t> types;
    for (const char *ext : kExts) {
        uint32_t type = 0;
        (void)builder.FileType(ext, type);
        types.push_back(type);
    }
    TSynthetic s;
    auto folder = [&](TFoldInfo *parent, const std::string &name) {
        TFolderRec *f = builder.NamedFolder(name, parent);
        (parent ? parent->SubList() : &engine.FoldList)->push_back(f);
        return f;
    };
    auto file = [&](TFoldInfo *parent) {
        const size_t e = s.files % std::size(kExts);
        TFoldInfo *r = builder.NamedFile("file" + std::to_string(s.files) + kExts[e], types[e], parent);
        r->cSize = static_cast<double>((s.files * 7919) % 1000000);
        r->SetcASize(std::ceil(r->cSize / 4096) * 4096);
        parent->SubList()->push_back(r);
        ++s.files;
        return r;
    };
    TFoldInfo *all = folder(nullptr, "all");
    for (int d = 0; d < 100; ++d) {
        TFoldInfo *dd = folder(all, "d" + std::to_string(d));
        for (int e = 0; e < 100; ++e) {
            TFoldInfo *ee = folder(dd, "e" + std::to_string(e));
            for (int i = 0; i < 99; ++i) {
                TFoldInfo *r = file(ee);
                if (i == 50)
                    s.spread.push_back(r);
            }
        }
    }
    TFoldInfo *crowd = folder(all, "crowd");
    for (int i = 0; i < 10000; ++i)
        s.crowded.push_back(file(crowd));
    s.target = folder(nullptr, "target");
    builder.Finish();
    engine.RebuildExtList();
    return s;
}

// Computes every folder's totals, as the tree does for the folders it shows.
void Prime(TFoldInfo::List &list) {
    for (TFoldInfo *r : list)
        if (r && r->isFolder()) {
            ReadTotals(*r);
            Prime(*r->SubList());
        }
}

// The totals of the top folder, kept and recomputed, agree.
bool Agrees(TKestrafold &engine) {
    TFoldInfo *all = engine.FoldList.front();
    const TFolderInfo fresh = ReadSize(*all->SubList());
    return all->cFiles() == fresh.cFiles && all->cSize == fresh.cFoldSize && all->cASize() == fresh.cASize;
}

void Report(const char *what, size_t count, size_t files, double seconds, bool agrees) {
    std::printf("%-44s %zu of %zu files: %.3f s (goal < 0.2 s) %s%s\n", what, count, files, seconds,
                seconds < 0.2 ? "ok" : "MISSED", agrees ? "" : "  TOTALS WRONG");
}

} // namespace

int main() {
    for (const bool crowded : {false, true}) {
        TKestrafold engine;
        auto start = Clock::now();
        TSynthetic s = Build(engine);
        Prime(engine.FoldList);
        if (!crowded)
            std::printf("analysis: synthetic, %zu files, built and totalled in %.1f s\n", s.files,
                        Seconds(start));
        std::vector<TFoldInfo *> &chosen = crowded ? s.crowded : s.spread;
        start = Clock::now();
        const size_t taken = engine.RemoveRecords(chosen).size();
        Report(crowded ? "trash adjustment, one folder:" : "trash adjustment, 10,000 folders:", taken,
               s.files, Seconds(start), Agrees(engine) && taken == chosen.size());

        TKestrafold other;
        TSynthetic t = Build(other);
        Prime(other.FoldList);
        std::vector<TFoldInfo *> &moving = crowded ? t.crowded : t.spread;
        start = Clock::now();
        size_t moved = 0;
        for (TFoldInfo *r : moving)
            moved += other.MoveRecord(r, t.target, r->sName()) ? 1 : 0;
        Report(crowded ? "move re-attachment, one folder:" : "move re-attachment, 10,000 folders:", moved,
               t.files, Seconds(start), Agrees(other) && moved == moving.size());
    }
    return 0;
}
