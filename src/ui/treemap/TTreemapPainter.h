#pragma once
// A treemap as a picture: the layout of a folder's subtree painted as cushions
// (van Wijk and van de Wetering), coloured by file type, with names on the tiles big enough to
// hold them and a legend strip below.
//
// Colours follow the grouping of the File Types page: files are grouped by extension (compared
// without regard to case). The extensions that take most space in the whole analysis keep
// their colour on the map of any of its folders, so a colour means the same while the user
// moves around; colours those leave free go to the groups taking most of this map's area.
// The rest share "other files", and the areas of entries too small to draw on their own share
// "small items". The legend names the groups by their share of the map.
//
// Painting needs QtGui only (QImage, QPainter and fonts, no window), so it runs on a worker
// thread and in the command line's offscreen picture alike. It reads records as the layout
// does: nobody may write them meanwhile.

#include <atomic>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <QString>

#include "stats/TTreemapLayout.h"

namespace kf {
class TKestrafold;
}

namespace kf::ui {

struct TTreemapLegendEntry {
    QString label; // ".jpg", "other files", "small items"
    QColor colour;
    double size = 0; // bytes drawn in that colour
};

struct TTreemapPicture {
    QImage image;          // in device pixels, with its device pixel ratio set; null when stopped
    TTreemapLayout layout; // in the image's device pixels, the map at the top left
    std::vector<TTreemapLegendEntry> legend;
};

struct TTreemapRequest {
    int width = 0, height = 0; // the whole picture, map and legend, in logical pixels
    double devicePixelRatio = 1;
    double minTileSide = 4; // logical pixels
    bool legend = true;     // a strip at the bottom, when the picture is tall enough for it
    // Extension keys (ExtKey) in the order in which they claim the colours; see ColourOrder.
    std::vector<std::string> colourOrder;
};

class TTreemapPainter {
public:
    // Lays out `list` (the contents of `folder`, null for an analysis' top list) and paints it.
    // Returns a picture without an image when `stop` was set meanwhile.
    [[nodiscard]] static TTreemapPicture Paint(const TFoldInfo::List &list, const TFoldInfo *folder,
                                               const TTreemapRequest &request, const std::atomic<bool> &stop);

    // The extensions of an analysis that take most space (from its ExtList), largest first:
    // the colour order for the maps of its folders. Reads the analysis: not while it changes.
    [[nodiscard]] static std::vector<std::string> ColourOrder(const TKestrafold &engine);

    // The base colour of a colour class (TTreemapTile::colour) as Paint assigns them.
    [[nodiscard]] static QColor ClassColour(int colourClass);
    static constexpr int kTypeColours = 10;
    static constexpr int kOtherFiles = kTypeColours;
    static constexpr int kSmallItems = kTypeColours + 1;
};

} // namespace kf::ui
