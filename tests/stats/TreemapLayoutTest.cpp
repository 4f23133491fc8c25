// The treemap layout: checked as properties over random trees and over the trees that break
// layouts (one giant among a million dwarfs, nothing but empty files, one child, deep chains,
// sizes a saved file may hold), against sums and searches done here the plain way.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>

#include "StatsTree.h"
#include "stats/TTreemapLayout.h"

namespace kf::test {

namespace {

constexpr std::atomic<bool> kGo{false};

double Usable(double size) {
    return size >= 1 ? std::min(size, 0x1p62) : 0;
}

// Subtree sizes the plain recursive way (the test trees are shallow).
double SizeOf(const TFoldInfo *rec) {
    if (!rec->isFolder())
        return Usable(rec->cSize);
    double sum = 0;
    for (const TFoldInfo *c : *rec->SubList())
        if (c)
            sum += SizeOf(c);
    return sum;
}

double SizeOfList(const TFoldInfo::List &list) {
    double sum = 0;
    for (const TFoldInfo *c : list)
        if (c)
            sum += SizeOf(c);
    return sum;
}

int64_t Area(const TTreemapTile &t) {
    return static_cast<int64_t>(t.x1 - t.x0) * (t.y1 - t.y0);
}

bool Inside(const TTreemapTile &in, const TTreemapTile &out) {
    return in.x0 >= out.x0 && in.y0 >= out.y0 && in.x1 <= out.x1 && in.y1 <= out.y1 && in.x0 <= in.x1 &&
           in.y0 <= in.y1;
}

bool Overlap(const TTreemapTile &a, const TTreemapTile &b) {
    return std::max(a.x0, b.x0) < std::min(a.x1, b.x1) && std::max(a.y0, b.y0) < std::min(a.y1, b.y1);
}

// Records below `list` that are big enough to be drawn on their own (the root's depth is 0).
void Drawable(const TFoldInfo::List &list, double smallest, int depth, std::set<const TFoldInfo *> &out) {
    if (depth > TTreemapLayout::kMaxDepth)
        return;
    for (const TFoldInfo *c : list) {
        if (!c)
            continue;
        const double s = SizeOf(c);
        if (s > 0 && s >= smallest) {
            out.insert(c);
            if (c->isFolder())
                Drawable(*c->SubList(), smallest, depth + 1, out);
        }
    }
}

// Everything the layout promises, for one map of `list`.
void CheckMap(const TTreemapLayout &map, const TFoldInfo::List &list, const TFoldInfo *folder,
              const TTreemapOptions &o, uint64_t seed) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(o.width) + "x" +
                 std::to_string(o.height) + ", min " + std::to_string(o.minTileSide));
    const auto &tiles = map.Tiles();
    const double total = SizeOfList(list);
    ASSERT_FALSE(map.Stopped());
    EXPECT_DOUBLE_EQ(map.TotalSize(), total);
    if (total <= 0) {
        EXPECT_TRUE(tiles.empty());
        return;
    }
    ASSERT_FALSE(tiles.empty());
    const TTreemapTile &root = tiles[0];
    EXPECT_EQ(root.rec, folder);
    EXPECT_EQ(root.x0, 0);
    EXPECT_EQ(root.y0, 0);
    EXPECT_EQ(root.x1, o.width);
    EXPECT_EQ(root.y1, o.height);
    EXPECT_EQ(root.next, tiles.size());

    // The records big enough have a tile, each with its own size. The one exception: when a
    // folder's small items would be a sliver, its smallest tile without contents joins them
    // if it is no more than four minimum tiles itself.
    const double smallest = total * std::max(1.0, o.minTileSide) * std::max(1.0, o.minTileSide) /
                            (static_cast<double>(o.width) * o.height);
    std::set<const TFoldInfo *> expected;
    Drawable(list, smallest, 1, expected);
    std::map<const TFoldInfo *, size_t> drawn;
    for (size_t i = 1; i < tiles.size(); ++i) {
        const TTreemapTile &t = tiles[i];
        if (t.kind == TTileKind::SmallItems)
            continue;
        EXPECT_TRUE(drawn.emplace(t.rec, i).second) << "two tiles for one record";
        EXPECT_DOUBLE_EQ(t.size, SizeOf(t.rec));
        EXPECT_EQ(t.kind == TTileKind::Folder, t.rec->isFolder());
        EXPECT_TRUE(expected.count(t.rec)) << "a tile for a record below the minimum";
    }
    std::set<const TFoldInfo *> foldersWithAJoiner;
    for (const TFoldInfo *r : expected) {
        if (drawn.count(r))
            continue;
        EXPECT_LE(SizeOf(r), 4 * smallest) << "a big tile joined the small items";
        const TFoldInfo *parent = r->PFoldInfo;
        if (parent != folder && !drawn.count(parent)) {
            // Its folder's only tile joined the small items, then the folder itself joined those
            // of its own folder.
            EXPECT_TRUE(expected.count(parent));
            continue;
        }
        const size_t p = parent == folder ? 0 : drawn.at(parent);
        EXPECT_TRUE(foldersWithAJoiner.insert(parent).second) << "more than one tile joined the small items";
        size_t small = 0;
        for (uint32_t k = static_cast<uint32_t>(p) + 1; k < tiles[p].next; k = tiles[k].next) {
            if (tiles[k].kind == TTileKind::SmallItems) {
                small = k;
            } else if (TTreemapLayout::IsLeaf(tiles, k)) {
                EXPECT_GE(tiles[k].size, SizeOf(r)) << "not the smallest tile joined the small items";
            }
        }
        if (small) {
            EXPECT_GE(tiles[small].size, smallest);
            EXPECT_LT(tiles[small].size - SizeOf(r), smallest) << "the small items were no sliver";
        } else {
            EXPECT_TRUE(TTreemapLayout::IsLeaf(tiles, p)); // it was the folder's only tile
        }
    }

    for (size_t i = 0; i < tiles.size(); ++i) {
        const TTreemapTile &p = tiles[i];
        ASSERT_GT(p.next, i);
        ASSERT_LE(p.next, tiles.size());
        if (TTreemapLayout::IsLeaf(tiles, i))
            continue;
        ASSERT_EQ(p.kind, TTileKind::Folder);
        std::vector<uint32_t> kids;
        double sizes = 0;
        int64_t areas = 0;
        for (uint32_t k = static_cast<uint32_t>(i) + 1; k < p.next; k = tiles[k].next) {
            ASSERT_LE(tiles[k].next, p.next);
            EXPECT_EQ(tiles[k].depth, p.depth + 1);
            kids.push_back(k);
            sizes += tiles[k].size;
            areas += Area(tiles[k]);
        }
        // The small items hold exactly the rest, so the contents fill their folder.
        EXPECT_NEAR(sizes, p.size, p.size * 1e-9);
        EXPECT_EQ(areas, Area(p)) << "tile " << i << " is not covered exactly";
        for (size_t a = 0; a < kids.size(); ++a) {
            const TTreemapTile &c = tiles[kids[a]];
            EXPECT_TRUE(Inside(c, p)) << "tile " << kids[a] << " leaves its folder";
            for (size_t b = a + 1; b < kids.size(); ++b)
                EXPECT_FALSE(Overlap(c, tiles[kids[b]])) << kids[a] << " and " << kids[b] << " overlap";
            // Each edge is rounded once: the area may be off by a pixel's worth along each side.
            const double ideal = c.size / p.size * static_cast<double>(Area(p));
            const double slack = (c.x1 - c.x0) + (c.y1 - c.y0) + 3;
            EXPECT_LE(std::abs(static_cast<double>(Area(c)) - ideal), slack)
                << "tile " << kids[a] << " of " << c.size << " bytes in " << p.size;
        }
    }

    // Hit tests: the deepest tile over the pixel, found by looking at every tile.
    std::mt19937_64 rng(seed);
    for (int n = 0; n < 300; ++n) {
        const int x = static_cast<int>(rng() % static_cast<uint64_t>(o.width + 2)) - 1;
        const int y = static_cast<int>(rng() % static_cast<uint64_t>(o.height + 2)) - 1;
        int best = -1;
        for (size_t i = 0; i < tiles.size(); ++i) {
            const TTreemapTile &t = tiles[i];
            if (x >= t.x0 && x < t.x1 && y >= t.y0 && y < t.y1 && (best < 0 || t.depth > tiles[best].depth))
                best = static_cast<int>(i);
        }
        ASSERT_EQ(map.TileAt(x, y), best) << "at " << x << "," << y;
    }
}

// A random tree: folders of random width and depth, files of sizes that run from nothing to
// huge, now and then an empty folder.
void Grow(StatsTree &t, TFoldInfo *parent, std::mt19937_64 &rng, int depth) {
    const int entries = static_cast<int>(rng() % (depth == 0 ? 14 : 9));
    for (int i = 0; i < entries; ++i) {
        const auto roll = rng() % 10;
        if (roll < 3 && depth < 5) {
            Grow(t, t.Folder(parent, "d" + std::to_string(i)), rng, depth + 1);
        } else {
            double size = 0;
            if (roll != 9)
                size = std::floor(std::exp2(static_cast<double>(rng() % 3000) / 100.0));
            t.File(parent, "f" + std::to_string(i) + (roll % 2 ? ".jpg" : ".txt"), size);
        }
    }
}

TTreemapLayout Build(const TFoldInfo::List &list, const TFoldInfo *folder, const TTreemapOptions &o) {
    return TTreemapLayout::Build(list, folder, o, kGo);
}

} // namespace

TEST(TreemapLayout, RandomTreesKeepEveryPromise) {
    for (uint64_t seed = 1; seed <= 120; ++seed) {
        std::mt19937_64 rng(seed);
        StatsTree t;
        Grow(t, nullptr, rng, 0);
        TTreemapOptions o;
        o.width = 1 + static_cast<int>(rng() % 700);
        o.height = 1 + static_cast<int>(rng() % 500);
        const double sides[] = {0, 1, 2, 4, 9, 40};
        o.minTileSide = sides[rng() % 6];
        CheckMap(Build(t.engine.FoldList, nullptr, o), t.engine.FoldList, nullptr, o, seed);
        // The same tree from one of its folders, as when the user selects it.
        for (TFoldInfo *rec : t.engine.FoldList)
            if (rec->isFolder()) {
                CheckMap(Build(*rec->SubList(), rec, o), *rec->SubList(), rec, o, seed);
                break;
            }
    }
}

TEST(TreemapLayout, TreesThatBreakLayouts) {
    struct Case {
        const char *name;
        std::function<void(StatsTree &)> make;
        int width, height;
        size_t tiles; // expected count; 0 when only the promises are checked
    };
    const Case cases[] = {
        {"nothing", [](StatsTree &) {}, 200, 100, 0},
        {"only empty files",
         [](StatsTree &t) {
             for (int i = 0; i < 50; ++i)
                 t.File(nullptr, "e" + std::to_string(i), 0);
         },
         200, 100, 0},
        {"an empty folder", [](StatsTree &t) { t.Folder(nullptr, "empty"); }, 200, 100, 0},
        {"nothing but sizes below a byte",
         [](StatsTree &t) {
             t.File(nullptr, "denormal", 5e-324);
             t.File(nullptr, "half", 0.5);
         },
         200, 100, 0},
        {"a single child: it fills the map", [](StatsTree &t) { t.File(nullptr, "only", 5000); }, 300, 200,
         2},
        {"a single folder holding a single file",
         [](StatsTree &t) { t.File(t.Folder(nullptr, "d"), "only", 5000); }, 300, 200, 3},
        {"sizes a saved file may hold",
         [](StatsTree &t) {
             t.File(nullptr, "negative", -100);
             t.File(nullptr, "nan", std::nan(""));
             t.File(nullptr, "below a byte", 0.5);
             t.File(nullptr, "denormal", 5e-324);
             t.File(nullptr, "infinite", HUGE_VAL);
             t.File(nullptr, "giant", 1e300);
             t.File(nullptr, "normal", 1e18);
         },
         400, 300, 4},
        {"small items that would be a sliver take in the smallest tile",
         [](StatsTree &t) {
             t.File(nullptr, "huge", 1e6);
             t.File(nullptr, "just big enough", 300);
             t.File(nullptr, "tiny", 1);
         },
         100, 100, 3},
        {"equal sizes",
         [](StatsTree &t) {
             for (int i = 0; i < 100; ++i)
                 t.File(nullptr, "same" + std::to_string(i), 4096);
         },
         100, 100, 101},
        {"a one pixel strip",
         [](StatsTree &t) {
             for (int i = 1; i <= 20; ++i)
                 t.File(nullptr, "s" + std::to_string(i), i * 1000.0);
         },
         1, 600, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StatsTree t;
        c.make(t);
        TTreemapOptions o;
        o.width = c.width;
        o.height = c.height;
        o.minTileSide = 1;
        const TTreemapLayout map = Build(t.engine.FoldList, nullptr, o);
        CheckMap(map, t.engine.FoldList, nullptr, o, 0);
        if (c.tiles) {
            EXPECT_EQ(map.Tiles().size(), c.tiles);
        }
    }
}

// Memory follows what is drawn: a million files too small to see cost no tile, and the giant
// beside them gets nearly the whole map.
TEST(TreemapLayout, OneGiantAndAMillionDwarfs) {
    StatsTree t;
    TFoldInfo *dwarfs = t.Folder(nullptr, "dwarfs");
    TRecordArena &arena = t.engine.Arena();
    const uint32_t type = t.engine.FileTypeIndex(".bin");
    for (int i = 0; i < 1000000; ++i) {
        TFoldInfo *f = arena.NewFile("x.bin");
        f->SetTypeIndex(type);
        f->PFoldInfo = dwarfs;
        f->cSize = 1;
        dwarfs->SubList()->push_back(f);
    }
    TFoldInfo *giant = t.File(nullptr, "giant.iso", 1e12);
    TTreemapOptions o;
    o.width = 800;
    o.height = 600;
    const TTreemapLayout map = Build(t.engine.FoldList, nullptr, o);
    const auto &tiles = map.Tiles();
    // The root, the giant, and the small items of the root standing for the dwarfs' folder.
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_LE(tiles.capacity(), 4u);
    EXPECT_EQ(tiles[1].rec, giant);
    EXPECT_EQ(tiles[2].kind, TTileKind::SmallItems);
    EXPECT_DOUBLE_EQ(tiles[2].size, 1e6);
    EXPECT_GE(Area(tiles[1]), 800 * 600 - 800); // the rest is the dwarfs' share, under a pixel's row
    EXPECT_EQ(map.TileShowing(dwarfs->SubList()->front()), 2);

    // Seen on their own, the dwarfs fill the map as their folder's small items.
    const TTreemapLayout inside = Build(*dwarfs->SubList(), dwarfs, o);
    ASSERT_EQ(inside.Tiles().size(), 1u);
    EXPECT_DOUBLE_EQ(inside.TotalSize(), 1e6);
    EXPECT_EQ(inside.TileAt(799, 599), 0);
}

// The depth of a tree read from a file is not trusted: walking it must not use the call stack,
// and tiles stop at the deepest level worth drawing.
TEST(TreemapLayout, DeepChainsAreWalkedWithoutRecursion) {
    StatsTree t;
    TFoldInfo *parent = nullptr;
    for (int i = 0; i < 200000; ++i)
        parent = t.Folder(parent, "d");
    TFoldInfo *bottom = t.File(parent, "bottom.txt", 1e9);
    TTreemapOptions o;
    o.width = 64;
    o.height = 64;
    const TTreemapLayout map = Build(t.engine.FoldList, nullptr, o);
    const auto &tiles = map.Tiles();
    ASSERT_EQ(tiles.size(), static_cast<size_t>(TTreemapLayout::kMaxDepth) + 1);
    EXPECT_DOUBLE_EQ(map.TotalSize(), 1e9);
    for (const TTreemapTile &tile : tiles)
        EXPECT_EQ(Area(tile), 64 * 64);
    EXPECT_EQ(map.TileAt(10, 10), static_cast<int>(tiles.size()) - 1);
    EXPECT_EQ(map.TileShowing(bottom), static_cast<int>(tiles.size()) - 1);
}

TEST(TreemapLayout, TileShowingFindsTheRecordOrWhereItIsMerged) {
    std::mt19937_64 rng(7);
    StatsTree t;
    Grow(t, nullptr, rng, 0);
    TFoldInfo *big = t.Folder(nullptr, "big");
    t.File(big, "huge.bin", 1e12);
    TFoldInfo *tiny = t.File(big, "tiny.bin", 1);
    TFoldInfo *lost = t.File(t.Folder(big, "small"), "lost.bin", 2);
    TTreemapOptions o;
    o.width = 500;
    o.height = 400;
    const TTreemapLayout map = Build(t.engine.FoldList, nullptr, o);
    const auto &tiles = map.Tiles();
    std::map<const TFoldInfo *, int> own;
    for (size_t i = 1; i < tiles.size(); ++i)
        if (tiles[i].kind != TTileKind::SmallItems)
            own[tiles[i].rec] = static_cast<int>(i);
    for (const auto &[rec, index] : own)
        EXPECT_EQ(map.TileShowing(rec), index);
    for (const TFoldInfo *merged : {tiny, lost}) {
        const int shown = map.TileShowing(merged);
        ASSERT_GE(shown, 0);
        EXPECT_EQ(tiles[static_cast<size_t>(shown)].kind, TTileKind::SmallItems);
        EXPECT_EQ(tiles[static_cast<size_t>(shown)].rec, big);
    }
    // A map of a folder does not show what lies beside it.
    const TTreemapLayout inner = Build(*big->SubList(), big, o);
    for (const TFoldInfo *rec : t.engine.FoldList)
        if (rec != big) {
            EXPECT_EQ(inner.TileShowing(rec), -1);
        }
    EXPECT_EQ(inner.TileShowing(big), 0);
}

TEST(TreemapLayout, AStopEndsTheBuildWithoutTiles) {
    StatsTree t;
    for (int i = 0; i < 10000; ++i)
        t.File(nullptr, "f", 100);
    TTreemapOptions o;
    o.width = o.height = 100;
    const std::atomic<bool> stop{true};
    const TTreemapLayout map = TTreemapLayout::Build(t.engine.FoldList, nullptr, o, stop);
    EXPECT_TRUE(map.Stopped());
    EXPECT_TRUE(map.Tiles().empty());
}

// Squarified rows are what the layout is for: on a folder of many files of mixed sizes its
// tiles are far squarer than slices.
TEST(TreemapLayout, SquarifiedTilesAreSquarerThanSlices) {
    StatsTree t;
    std::mt19937_64 rng(3);
    for (int i = 0; i < 400; ++i)
        t.File(nullptr, "f", std::floor(std::exp2(10 + static_cast<double>(rng() % 1600) / 100.0)));
    TTreemapOptions o;
    o.width = 800;
    o.height = 500;
    const double squares = Build(t.engine.FoldList, nullptr, o).MeanAspectRatio();
    o.sliceAndDice = true;
    const double slices = Build(t.engine.FoldList, nullptr, o).MeanAspectRatio();
    EXPECT_LT(squares, 2.0);
    EXPECT_GT(slices, 4 * squares);
}

} // namespace kf::test
