#include "stats/TTreemapLayout.h"

#include <algorithm>
#include <cmath>

namespace kf {

namespace {
constexpr uint32_t kNoTile = UINT32_MAX;
constexpr double kLargestSize = 0x1p62;
// How many records are walked between two looks at the stop flag.
constexpr uint32_t kPollMask = 4095;
// The largest tile (in minimum tiles' areas, so twice the minimum side each way) that may
// join its folder's small items when these would be a sliver; a bigger one stays a tile.
constexpr double kSliverJoiner = 4;

// A size read from a record: saved analyses may hold anything. Below a byte there is nothing
// to draw, and nothing so small can make the scale of a map overflow.
double Usable(double size) {
    return size >= 1 ? std::min(size, kLargestSize) : 0; // NaN fails the test, too
}

// Total of the files below `list`, or a negative value when `stop` was set meanwhile.
double TotalBelow(const TFoldInfo::List &list, const std::atomic<bool> &stop) {
    double total = 0;
    uint32_t seen = 0;
    std::vector<std::pair<const TFoldInfo::List *, size_t>> stack{{&list, 0}};
    while (!stack.empty()) {
        auto &[current, pos] = stack.back();
        if (pos == current->size()) {
            stack.pop_back();
            continue;
        }
        const TFoldInfo *rec = (*current)[pos++];
        if (!rec)
            continue;
        if ((++seen & kPollMask) == 0 && stop.load(std::memory_order_relaxed))
            return -1;
        if (rec->isFolder())
            stack.emplace_back(rec->SubList(), 0);
        else
            total += Usable(CountedSize(*rec));
    }
    return total;
}

// Edges are rounded once, where they are computed, and neighbours share the very same value,
// so rounded tiles still meet without a gap or an overlap.
int16_t Pixel(double v) {
    return std::isnan(v) ? 0 : static_cast<int16_t>(std::clamp(std::floor(v + 0.5), -32768.0, 32767.0));
}

void SetRect(TTreemapTile &t, double x0, double y0, double x1, double y1) {
    t.x0 = Pixel(x0);
    t.y0 = Pixel(y0);
    t.x1 = Pixel(x1);
    t.y1 = Pixel(y1);
}

// The worst aspect ratio of a row of total area `sum` along a side of length `side`, whose
// largest and smallest members have the areas given (Bruls, Huizing, van Wijk).
double Worst(double sum, double largest, double smallest, double side) {
    const double side2 = side * side, sum2 = sum * sum;
    if (sum2 <= 0 || side2 <= 0 || smallest <= 0)
        return HUGE_VAL;
    return std::max(side2 * largest / sum2, sum2 / (side2 * smallest));
}
} // namespace

TTreemapLayout TTreemapLayout::Build(const TFoldInfo::List &list, const TFoldInfo *folder,
                                     const TTreemapOptions &options, const std::atomic<bool> &stop) {
    TTreemapLayout map;
    map.mWidth = std::clamp(options.width, 0, kMaxSide);
    map.mHeight = std::clamp(options.height, 0, kMaxSide);
    const double total = TotalBelow(list, stop);
    if (total < 0) {
        map.mStopped = true;
        return map;
    }
    map.mTotal = total;
    if (total <= 0 || map.mWidth <= 0 || map.mHeight <= 0)
        return map;
    // No padding: an entry's area is its share of the whole map, so the smallest size drawn on
    // its own follows from the total alone.
    const double side = std::max(1.0, options.minTileSide);
    const double smallest = total * side * side / (static_cast<double>(map.mWidth) * map.mHeight);
    map.Collect(list, folder, smallest, stop);
    if (!map.mStopped)
        map.Place(options.sliceAndDice);
    return map;
}

// Makes the tiles, in preorder, of everything that reaches `smallest`. A folder's tile is put
// in when the walk enters it, before its size is known; when it turns out too small, it and
// whatever was put in after it (nothing: a too small folder holds nothing big enough) is taken
// out again, so the list never holds more than the tiles drawn and the open folders.
void TTreemapLayout::Collect(const TFoldInfo::List &list, const TFoldInfo *folder, double smallest,
                             const std::atomic<bool> &stop) {
    struct Frame {
        const TFoldInfo::List *list;
        size_t pos;
        uint32_t tile;   // kNoTile: the folder is drawn inside its parent's small items
        bool childTiles; // whether its entries may have tiles of their own
        double size;     // of everything walked so far
        double merged;   // of what was too small for a tile
    };
    mTiles.push_back(TTreemapTile{folder, 0, 0, 0, 0, 0, 0, 0, TTileKind::Folder, 0});
    std::vector<Frame> stack{{&list, 0, 0, true, 0, 0}};
    uint32_t seen = 0;
    while (!stack.empty()) {
        Frame &frame = stack.back();
        if (frame.pos == frame.list->size()) {
            const Frame done = frame;
            stack.pop_back();
            bool kept = false;
            if (done.tile != kNoTile) {
                if (done.size > 0 && done.size >= smallest) {
                    kept = true;
                    mTiles[done.tile].size = done.size;
                    const double merged = MergeSliver(done.tile, done.merged, smallest);
                    if (mTiles.size() > done.tile + 1 && merged > 0) {
                        const auto index = static_cast<uint32_t>(mTiles.size());
                        mTiles.push_back(TTreemapTile{mTiles[done.tile].rec, merged, 0, 0, 0, 0, index + 1,
                                                      static_cast<uint16_t>(mTiles[done.tile].depth + 1),
                                                      TTileKind::SmallItems, 0});
                    }
                    mTiles[done.tile].next = static_cast<uint32_t>(mTiles.size());
                } else {
                    mTiles.resize(done.tile);
                }
            }
            if (!stack.empty()) {
                stack.back().size += done.size;
                if (!kept)
                    stack.back().merged += done.size;
            }
            continue;
        }
        const TFoldInfo *rec = (*frame.list)[frame.pos++];
        if (!rec)
            continue;
        if ((++seen & kPollMask) == 0 && stop.load(std::memory_order_relaxed)) {
            mStopped = true;
            mTiles.clear();
            mTiles.shrink_to_fit();
            return;
        }
        const auto depth = static_cast<uint16_t>(std::min<size_t>(stack.size(), kMaxDepth));
        if (rec->isFolder()) {
            uint32_t tile = kNoTile;
            if (frame.childTiles) {
                tile = static_cast<uint32_t>(mTiles.size());
                mTiles.push_back(TTreemapTile{rec, 0, 0, 0, 0, 0, 0, depth, TTileKind::Folder, 0});
            }
            const bool childTiles = tile != kNoTile && stack.size() < static_cast<size_t>(kMaxDepth);
            stack.push_back(Frame{rec->SubList(), 0, tile, childTiles, 0, 0}); // `frame` is gone now
            continue;
        }
        const double size = Usable(CountedSize(*rec));
        frame.size += size;
        if (frame.childTiles && size > 0 && size >= smallest) {
            const auto index = static_cast<uint32_t>(mTiles.size());
            mTiles.push_back(TTreemapTile{rec, size, 0, 0, 0, 0, index + 1, depth, TTileKind::File, 0});
        } else {
            frame.merged += size;
        }
    }
    mTiles.shrink_to_fit(); // the map is kept while it is shown: 32 bytes a tile, not up to twice that
}

// The small items of a folder would be a sliver when they add up to less than one tile's
// area: a line a pixel wide that nobody can point at, and that spoils the squareness of its
// row. Then the folder's smallest tile without contents (a file, or a folder drawn whole),
// when it is hardly above the minimum itself, joins them, so the small items make a whole
// tile; a tile well above the minimum stays, and the sliver with it. Returns the size the
// small items end up with. Only the folder's own tiles follow
// `folder` in the list, so taking one out touches nothing outside it.
double TTreemapLayout::MergeSliver(uint32_t folder, double merged, double smallest) {
    if (!(merged > 0) || merged >= smallest)
        return merged;
    uint32_t victim = kNoTile;
    for (auto k = folder + 1; k < mTiles.size(); k = mTiles[k].next)
        if (IsLeaf(mTiles, k) && (victim == kNoTile || mTiles[k].size < mTiles[victim].size))
            victim = k;
    if (victim == kNoTile || mTiles[victim].size > kSliverJoiner * smallest)
        return merged;
    merged += mTiles[victim].size;
    mTiles.erase(mTiles.begin() + victim);
    for (size_t k = victim; k < mTiles.size(); ++k)
        --mTiles[k].next;
    return merged;
}

void TTreemapLayout::Place(bool sliceAndDice) {
    if (mTiles.empty())
        return;
    SetRect(mTiles[0], 0, 0, mWidth, mHeight);
    std::vector<uint32_t> kids;
    for (size_t i = 0; i < mTiles.size(); ++i) {
        const TTreemapTile parent = mTiles[i];
        if (parent.kind != TTileKind::Folder || IsLeaf(mTiles, i))
            continue;
        kids.clear();
        for (uint32_t k = static_cast<uint32_t>(i) + 1; k < parent.next; k = mTiles[k].next)
            kids.push_back(k);
        if (sliceAndDice)
            SliceAndDice(kids, parent);
        else
            Squarify(kids, parent);
    }
}

void TTreemapLayout::Squarify(std::vector<uint32_t> &kids, const TTreemapTile &parent) {
    std::sort(kids.begin(), kids.end(), [this](uint32_t a, uint32_t b) {
        return mTiles[a].size != mTiles[b].size ? mTiles[a].size > mTiles[b].size : a < b;
    });
    // The space left is [fx, ex) x [fy, ey): rows are cut off its left or top, so its right and
    // bottom edges stay those of the parent.
    double fx = parent.x0, fy = parent.y0;
    const double ex = parent.x1, ey = parent.y1;
    double sum = 0;
    for (uint32_t k : kids)
        sum += mTiles[k].size;
    if (ex <= fx || ey <= fy || !(sum > 0)) {
        for (uint32_t k : kids)
            SetRect(mTiles[k], fx, fy, fx, fy);
        return;
    }
    const double scale = (ex - fx) * (ey - fy) / sum; // pixels per byte
    auto area = [&](size_t i) { return mTiles[kids[i]].size * scale; };
    const size_t n = kids.size();
    size_t i = 0;
    while (i < n) {
        const double fw = ex - fx, fh = ey - fy;
        const double side = std::min(fw, fh);
        double row = area(i);
        double worst = Worst(row, area(i), area(i), side);
        size_t j = i + 1;
        for (; j < n; ++j) {
            const double grown = row + area(j);
            const double w = Worst(grown, area(i), area(j), side);
            if (w > worst)
                break;
            row = grown;
            worst = w;
        }
        const bool last = j == n;
        if (fw >= fh) { // a column at the left, filled top to bottom
            const double xe = last ? ex : std::min(ex, fx + row / fh);
            const double thick = xe - fx;
            double y = fy;
            for (size_t k = i; k < j; ++k) {
                const double ye = k + 1 == j ? ey : std::min(ey, y + (thick > 0 ? area(k) / thick : 0));
                SetRect(mTiles[kids[k]], fx, y, xe, ye);
                y = ye;
            }
            fx = xe;
        } else { // a row at the top, filled left to right
            const double ye = last ? ey : std::min(ey, fy + row / fw);
            const double thick = ye - fy;
            double x = fx;
            for (size_t k = i; k < j; ++k) {
                const double xe = k + 1 == j ? ex : std::min(ex, x + (thick > 0 ? area(k) / thick : 0));
                SetRect(mTiles[kids[k]], x, fy, xe, ye);
                x = xe;
            }
            fy = ye;
        }
        i = j;
    }
}

// The classic layout: contents in list order, cut across the width at even depths and across
// the height at odd ones. Only the benchmark uses it, to show what squarifying gains.
void TTreemapLayout::SliceAndDice(const std::vector<uint32_t> &kids, const TTreemapTile &parent) {
    double sum = 0;
    for (uint32_t k : kids)
        sum += mTiles[k].size;
    const bool across = parent.depth % 2 == 0;
    const double start = across ? parent.x0 : parent.y0, end = across ? parent.x1 : parent.y1;
    double done = 0, at = start;
    for (size_t i = 0; i < kids.size(); ++i) {
        done += mTiles[kids[i]].size;
        const double to = i + 1 == kids.size() || !(sum > 0) ? end : start + (end - start) * (done / sum);
        if (across)
            SetRect(mTiles[kids[i]], at, parent.y0, to, parent.y1);
        else
            SetRect(mTiles[kids[i]], parent.x0, at, parent.x1, to);
        at = to;
    }
}

int TTreemapLayout::TileAt(int x, int y) const {
    const std::vector<int> path = PathAt(x, y);
    return path.empty() ? -1 : path.back();
}

std::vector<int> TTreemapLayout::PathAt(int x, int y) const {
    auto covers = [&](const TTreemapTile &t) { return x >= t.x0 && x < t.x1 && y >= t.y0 && y < t.y1; };
    std::vector<int> path;
    if (mTiles.empty() || !covers(mTiles[0]))
        return path;
    uint32_t at = 0;
    for (;;) {
        path.push_back(static_cast<int>(at));
        uint32_t inside = kNoTile;
        for (uint32_t k = at + 1; k < mTiles[at].next; k = mTiles[k].next)
            if (covers(mTiles[k])) {
                inside = k;
                break;
            }
        if (inside == kNoTile)
            return path;
        at = inside;
    }
}

int TTreemapLayout::TileShowing(const TFoldInfo *rec) const {
    if (mTiles.empty())
        return -1;
    const TFoldInfo *root = mTiles[0].rec;
    // The records from just below the root down to `rec`, bottom first.
    std::vector<const TFoldInfo *> path;
    for (const TFoldInfo *r = rec; r != root; r = r->PFoldInfo) {
        if (!r)
            return -1; // above the top without meeting the root: not in this map
        path.push_back(r);
    }
    uint32_t at = 0;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        uint32_t found = kNoTile, small = kNoTile;
        for (uint32_t k = at + 1; k < mTiles[at].next; k = mTiles[k].next) {
            if (mTiles[k].kind == TTileKind::SmallItems)
                small = k;
            else if (mTiles[k].rec == *it)
                found = k;
        }
        if (found == kNoTile)
            return static_cast<int>(small != kNoTile ? small : at);
        at = found;
    }
    return static_cast<int>(at);
}

double TTreemapLayout::MeanAspectRatio() const {
    double sum = 0;
    size_t count = 0;
    for (size_t i = 0; i < mTiles.size(); ++i) {
        const TTreemapTile &t = mTiles[i];
        const int w = t.x1 - t.x0, h = t.y1 - t.y0;
        if (!IsLeaf(mTiles, i) || w < 1 || h < 1)
            continue;
        sum += static_cast<double>(std::max(w, h)) / std::min(w, h);
        ++count;
    }
    return count ? sum / static_cast<double>(count) : 0;
}

} // namespace kf
