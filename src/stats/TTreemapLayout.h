#pragma once
// The layout of a treemap: the records below one folder as nested rectangles whose areas are
// their sizes, a folder's rectangle holding those of its contents.
//
// Rows are squarified (Bruls, Huizing and van Wijk): each folder's contents, largest first,
// are laid in rows along the shorter side of the space left, a row growing while that makes
// its worst aspect ratio better. There is no padding, so every rectangle's area is its share of
// the root's area; an entry whose rectangle would be smaller than the minimum tile is not drawn
// on its own but merged into one "small items" rectangle of its folder, so the map is always
// filled. When those would make less than one tile, the folder's smallest tile without
// contents joins them if it is hardly bigger itself, so the small items are rarely a sliver. A folder with
// nothing big enough inside is drawn whole, as one tile.
//
// Sized for big trees: tiles are 32 bytes and made only for what is drawn. Building walks the
// subtree twice (once for the total, which sets the smallest size drawn, then once to make the
// tiles) with an explicit stack, since the depth of a tree read from a saved file is not ours
// to trust; nothing is kept per record that is not drawn. Records are only read, never
// written: the caller makes sure nobody writes them while a build runs on another thread.

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/TFoldInfo.h"

namespace kf {

enum class TTileKind : uint8_t {
    File,
    Folder,     // its contents' tiles follow it; without any, the whole folder is one tile
    SmallItems, // the entries of `rec` (a folder, or the root) too small to draw on their own
};

// One rectangle. Tiles are kept in preorder: a folder's tiles follow it, up to `next`.
struct TTreemapTile {
    const TFoldInfo *rec;   // not owned; null for the analysed folder itself (and its small items)
    double size;            // the bytes it stands for
    int16_t x0, y0, x1, y1; // pixels, [x0, x1) x [y0, y1)
    uint32_t next;          // the first tile after this one and everything inside it
    uint16_t depth;         // 0 for the root
    TTileKind kind;
    uint8_t colour; // free for the painter
};
static_assert(sizeof(TTreemapTile) == 32, "tiles must stay small: one per rectangle drawn");

struct TTreemapOptions {
    int width = 0, height = 0; // pixels, 1 .. TTreemapLayout::kMaxSide
    double minTileSide = 4;    // an entry whose area is below this squared is merged
    bool sliceAndDice = false; // the plain alternating layout, for comparison
};

class TTreemapLayout {
public:
    static constexpr int kMaxSide = 16384;
    // Folders nested deeper below the root are drawn whole: no one sees 1000 nested cushions,
    // and it bounds the painter's stack.
    static constexpr int kMaxDepth = 1000;

    // Lays out `list`, the contents of `folder` (null for the analysed folder's top list).
    // Sizes below a byte (negative ones, not numbers) count as 0, sizes beyond 2^62 bytes as
    // 2^62. Polls `stop` while it walks; a stopped build has no tiles and says Stopped(). A
    // subtree without any byte has no tiles either (there is nothing to draw).
    [[nodiscard]] static TTreemapLayout Build(const TFoldInfo::List &list, const TFoldInfo *folder,
                                              const TTreemapOptions &options, const std::atomic<bool> &stop);

    [[nodiscard]] const std::vector<TTreemapTile> &Tiles() const { return mTiles; }
    [[nodiscard]] std::vector<TTreemapTile> &Tiles() { return mTiles; }
    [[nodiscard]] bool Stopped() const { return mStopped; }
    [[nodiscard]] double TotalSize() const { return mTotal; }
    [[nodiscard]] int Width() const { return mWidth; }
    [[nodiscard]] int Height() const { return mHeight; }
    [[nodiscard]] static bool IsLeaf(const std::vector<TTreemapTile> &tiles, size_t i) {
        return tiles[i].next == i + 1;
    }

    // The deepest tile covering the pixel (x, y), or -1 outside the map.
    [[nodiscard]] int TileAt(int x, int y) const;
    // The tiles covering the pixel, from the root down to the deepest; empty outside the map.
    [[nodiscard]] std::vector<int> PathAt(int x, int y) const;
    // The tile that shows `rec`: its own, or else the small-items tile (or the whole tile) of
    // the nearest folder above it that is drawn. -1 when `rec` is not below the root. Follows
    // the records' parent links.
    [[nodiscard]] int TileShowing(const TFoldInfo *rec) const;
    // Mean of long side / short side over the tiles drawn without anything inside them (those
    // of at least one pixel each way).
    [[nodiscard]] double MeanAspectRatio() const;

private:
    void Collect(const TFoldInfo::List &list, const TFoldInfo *folder, double smallest,
                 const std::atomic<bool> &stop);
    [[nodiscard]] double MergeSliver(uint32_t folder, double merged, double smallest);
    void Place(bool sliceAndDice);
    void Squarify(std::vector<uint32_t> &kids, const TTreemapTile &parent);
    void SliceAndDice(const std::vector<uint32_t> &kids, const TTreemapTile &parent);

    std::vector<TTreemapTile> mTiles;
    double mTotal = 0;
    int mWidth = 0, mHeight = 0;
    bool mStopped = false;
};

} // namespace kf
