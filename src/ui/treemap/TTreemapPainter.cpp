#include "ui/treemap/TTreemapPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <thread>
#include <unordered_map>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "common/SizeText.h"
#include "common/TextHelpers.h"
#include "engine/TExtInfo.h"
#include "engine/TKestrafold.h"

namespace kf::ui {

namespace {

// Distinct, equally bright hues that stay readable under white or dark names.
constexpr QRgb kPalette[TTreemapPainter::kSmallItems + 1] = {
    0x4e79a7, 0xf28e2b, 0xe15759, 0x76b7b2, 0x59a14f, 0xedc948, 0xb07aa1, 0xff9da7, 0x9c755f, 0x8cd17d,
    0x9aa5b8, // other files
    0xd8c9a3, // small items
};

// Cushions: each nesting level below the root adds a ridge of height kRidge * kFalloff^depth
// over its rectangle, so the parabolas of the contents sit on the one of their folder and the
// hierarchy shows as shading. The ridges are lower than in the paper's pictures: slopes
// stay gentle, so a tile keeps its colour over most of its area and darkens towards its
// lower right edge. The light falls from the upper left, as in most desktops.
constexpr float kRidge = 0.3F, kFalloff = 0.7F;
constexpr float kAmbient = 0.30F, kDiffuse = 0.78F;
const float kLightNorm = std::sqrt(1.0F + 4.0F + 100.0F);
const float kLx = -1.0F / kLightNorm, kLy = -2.0F / kLightNorm, kLz = 10.0F / kLightNorm;

using Surface = std::array<float, 4>; // s1x, s2x, s1y, s2y: z = s1x x + s2x x^2 + s1y y + s2y y^2

void AddRidge(float a, float b, float h, float &s1, float &s2) {
    if (b <= a)
        return;
    s1 += 4 * h * (b + a) / (b - a);
    s2 -= 4 * h / (b - a);
}

// The colour classes: first the extensions of `order` that this map shows, each with its place
// in the order; then, in the colours left, the others covering most of the map.
std::vector<TTreemapLegendEntry> AssignColours(std::vector<TTreemapTile> &tiles,
                                               const std::vector<std::string> &order) {
    struct Group {
        double size = 0;
        int colour = TTreemapPainter::kOtherFiles;
    };
    std::unordered_map<std::string, Group> groups;
    for (const TTreemapTile &t : tiles)
        if (t.kind == TTileKind::File)
            groups[ExtKey(t.rec->sExt())].size += t.size;
    bool taken[TTreemapPainter::kTypeColours] = {};
    for (size_t i = 0; i < order.size() && i < static_cast<size_t>(TTreemapPainter::kTypeColours); ++i)
        if (auto it = groups.find(order[i]); it != groups.end()) {
            it->second.colour = static_cast<int>(i);
            taken[i] = true;
        }
    std::vector<std::pair<double, const std::string *>> bySize;
    bySize.reserve(groups.size());
    for (const auto &[key, group] : groups)
        bySize.emplace_back(group.size, &key);
    std::sort(bySize.begin(), bySize.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : *a.second < *b.second;
    });
    int free = 0;
    for (const auto &[size, key] : bySize) {
        Group &g = groups[*key];
        if (g.colour != TTreemapPainter::kOtherFiles)
            continue;
        while (free < TTreemapPainter::kTypeColours && taken[free])
            ++free;
        if (free == TTreemapPainter::kTypeColours)
            break;
        g.colour = free;
        taken[free] = true;
    }

    std::vector<TTreemapLegendEntry> legend;
    double other = 0;
    for (const auto &[size, key] : bySize) {
        const int colour = groups[*key].colour;
        if (colour == TTreemapPainter::kOtherFiles) {
            other += size;
            continue;
        }
        const QString label = key->empty() ? QStringLiteral("no extension") : DisplayName(*key).toLower();
        legend.push_back({label, QColor(kPalette[colour]), size});
    }
    double small = 0;
    for (size_t i = 0; i < tiles.size(); ++i) {
        TTreemapTile &t = tiles[i];
        if (t.kind == TTileKind::File) {
            t.colour = static_cast<uint8_t>(groups[ExtKey(t.rec->sExt())].colour);
        } else {
            t.colour = TTreemapPainter::kSmallItems;
            if (TTreemapLayout::IsLeaf(tiles, i))
                small += t.size;
        }
    }
    if (other > 0)
        legend.push_back(
            {QStringLiteral("other files"), QColor(kPalette[TTreemapPainter::kOtherFiles]), other});
    if (small > 0)
        legend.push_back(
            {QStringLiteral("small items"), QColor(kPalette[TTreemapPainter::kSmallItems]), small});
    return legend;
}

// Shades the rows [top, bottom) of every tile drawn without anything inside it.
void ShadeBand(QImage &image, const std::vector<TTreemapTile> &tiles, int top, int bottom,
               const std::atomic<bool> &stop) {
    std::vector<Surface> surfaces; // one per depth along the current path
    std::vector<float> nx;
    for (size_t i = 0; i < tiles.size(); ++i) {
        const TTreemapTile &t = tiles[i];
        if ((i & 255) == 0 && stop.load(std::memory_order_relaxed))
            return;
        if (surfaces.size() <= t.depth)
            surfaces.resize(t.depth + 1u);
        Surface s = t.depth > 0 ? surfaces[t.depth - 1u] : Surface{};
        if (t.depth > 0) { // the root's one big cushion would only darken the whole map's rim
            const float h = kRidge * std::pow(kFalloff, static_cast<float>(t.depth - 1));
            AddRidge(t.x0, t.x1, h, s[0], s[1]);
            AddRidge(t.y0, t.y1, h, s[2], s[3]);
        }
        surfaces[t.depth] = s;
        if (!TTreemapLayout::IsLeaf(tiles, i))
            continue;
        const int y0 = std::max<int>(t.y0, top), y1 = std::min<int>(t.y1, bottom);
        if (t.x1 <= t.x0 || y1 <= y0)
            continue;
        const QColor base(kPalette[std::min<int>(t.colour, TTreemapPainter::kSmallItems)]);
        const float r = static_cast<float>(base.red()), g = static_cast<float>(base.green()),
                    b = static_cast<float>(base.blue());
        nx.resize(static_cast<size_t>(t.x1 - t.x0));
        for (int x = t.x0; x < t.x1; ++x) {
            const float px = static_cast<float>(x) + 0.5F;
            nx[static_cast<size_t>(x - t.x0)] = -(2 * s[1] * px + s[0]);
        }
        for (int y = y0; y < y1; ++y) {
            const float py = static_cast<float>(y) + 0.5F;
            const float ny = -(2 * s[3] * py + s[2]);
            const float lightY = ny * kLy + kLz, ny2 = ny * ny + 1;
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y)) + t.x0;
            for (size_t k = 0; k < nx.size(); ++k) {
                const float n = nx[k];
                const float cosa = (n * kLx + lightY) / std::sqrt(n * n + ny2);
                const float i = kAmbient + kDiffuse * std::max(0.0F, cosa);
                line[k] =
                    qRgb(static_cast<int>(std::min(255.0F, r * i)), static_cast<int>(std::min(255.0F, g * i)),
                         static_cast<int>(std::min(255.0F, b * i)));
            }
        }
    }
}

// Cushions over as many threads as the machine has cores (at most four): each shades a band
// of rows, all reading the same tiles.
void Shade(QImage &image, const std::vector<TTreemapTile> &tiles, int height, const std::atomic<bool> &stop) {
    const int bands = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
    if (bands == 1 || height < 64) {
        ShadeBand(image, tiles, 0, height, stop);
        return;
    }
    std::vector<std::thread> helpers;
    for (int k = 1; k < bands; ++k)
        helpers.emplace_back([&image, &tiles, &stop, k, bands, height] {
            ShadeBand(image, tiles, height * k / bands, height * (k + 1) / bands, stop);
        });
    ShadeBand(image, tiles, 0, height / bands, stop);
    for (std::thread &t : helpers)
        t.join();
}

// Whether dark text reads better than white on the shaded tile around a point.
bool IsLight(const QImage &image, QPointF at) {
    const int x = std::clamp(static_cast<int>(at.x()), 0, image.width() - 1);
    const int y = std::clamp(static_cast<int>(at.y()), 0, image.height() - 1);
    const QRgb c = image.pixel(x, y);
    return 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c) > 150;
}

// A name cut to the width; empty when too little of it would be left to recognise it.
QString Fitted(const QFontMetricsF &fm, const QString &name, double width) {
    const QString shown = fm.elidedText(name, Qt::ElideMiddle, width);
    return shown == name || shown.size() >= 7 ? shown : QString();
}

// Names on the tiles that can hold them: files and whole folders in the middle of their
// tile, folders with contents in a tab at their top left (only the outer two levels, so the
// map does not drown in labels).
void Label(QImage &image, const std::vector<TTreemapTile> &tiles, double dpr, const std::atomic<bool> &stop) {
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(11 * dpr))));
    QFont bold = font;
    bold.setBold(true);
    const QFontMetricsF fm(font), fmBold(bold);
    const double lineHeight = fm.height();
    const double minWidth = 5 * fm.averageCharWidth();
    constexpr int kMaxLabels = 4000; // beyond this many, names are too small to read anyway
    int labels = 0;
    std::vector<QRectF> tabs; // folder tabs drawn: a folder's first child starts in the same corner
    for (int pass = 0; pass < 2; ++pass) { // names on tiles first, folder tabs over them
        for (size_t i = 1; i < tiles.size() && labels < kMaxLabels; ++i) {
            const TTreemapTile &t = tiles[i];
            if ((i & 255) == 0 && stop.load(std::memory_order_relaxed))
                return;
            if (t.kind == TTileKind::SmallItems || !t.rec)
                continue;
            const bool leaf = TTreemapLayout::IsLeaf(tiles, i);
            const QRectF r(t.x0, t.y0, t.x1 - t.x0, t.y1 - t.y0);
            if (pass == 0 && leaf) {
                if (r.width() < minWidth || r.height() < lineHeight + 2 * dpr)
                    continue;
                const QString name = Fitted(fm, DisplayName(t.rec->sName()), r.width() - 4 * dpr);
                if (name.isEmpty())
                    continue;
                p.setFont(font);
                if (IsLight(image, r.center())) {
                    p.setPen(QColor(25, 25, 25));
                } else {
                    p.setPen(QColor(0, 0, 0, 140));
                    p.drawText(r.translated(dpr, dpr), Qt::AlignCenter, name);
                    p.setPen(Qt::white);
                }
                p.drawText(r, Qt::AlignCenter, name);
                ++labels;
            } else if (pass == 1 && !leaf && t.depth <= 2) {
                if (r.width() < 2 * minWidth || r.height() < 3 * lineHeight)
                    continue;
                const QString name = Fitted(fmBold, DisplayName(t.rec->sName()), r.width() - 12 * dpr);
                if (name.isEmpty())
                    continue;
                QRectF tab(r.left() + 2 * dpr, r.top() + 2 * dpr, fmBold.horizontalAdvance(name) + 8 * dpr,
                           fmBold.height() + 2 * dpr);
                for (const QRectF &other : tabs) // below its folder's tab, when they would meet
                    if (other.intersects(tab))
                        tab.moveTop(other.bottom() + 2 * dpr);
                if (tab.bottom() > r.bottom() - lineHeight)
                    continue;
                tabs.push_back(tab);
                QPainterPath path;
                path.addRoundedRect(tab, 3 * dpr, 3 * dpr);
                p.fillPath(path, QColor(30, 34, 40, 170));
                p.setFont(bold);
                p.setPen(Qt::white);
                p.drawText(tab, Qt::AlignCenter, name);
                ++labels;
            }
        }
    }
}

// The legend strip: a swatch and a name per colour, as many as fit, with each group's share.
void DrawLegend(QImage &image, const QRect &strip, const std::vector<TTreemapLegendEntry> &legend,
                double total, double dpr) {
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(strip, QColor(0xf4, 0xf4, 0xf2));
    p.setPen(QColor(0xc8, 0xc8, 0xc4));
    p.drawLine(strip.topLeft(), strip.topRight());
    QFont font;
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(11 * dpr))));
    p.setFont(font);
    const QFontMetricsF fm(font);
    const double swatch = 10 * dpr, gap = 14 * dpr;
    double x = strip.left() + 6 * dpr;
    const double mid = strip.top() + strip.height() / 2.0;
    for (const TTreemapLegendEntry &e : legend) {
        const double share = total > 0 ? e.size * 100 / total : 0;
        const QString text = share > 0 && share < 0.5
                                 ? QStringLiteral("%1 <1%").arg(e.label)
                                 : QStringLiteral("%1 %2%").arg(e.label).arg(std::lround(share));
        const double width = swatch + 4 * dpr + fm.horizontalAdvance(text);
        if (x + width > strip.right() - 4 * dpr)
            break;
        p.fillRect(QRectF(x, mid - swatch / 2, swatch, swatch), e.colour);
        p.setPen(QColor(0x30, 0x30, 0x30));
        p.drawText(QRectF(x + swatch + 4 * dpr, strip.top(), width, strip.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, text);
        x += width + gap;
    }
}

} // namespace

std::vector<std::string> TTreemapPainter::ColourOrder(const TKestrafold &engine) {
    std::vector<std::pair<double, std::string>> rows;
    for (const auto &row : engine.ExtList)
        if (row)
            rows.emplace_back(row->Size, ExtKey(row->Ext));
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<std::string> order;
    for (auto &[size, key] : rows) {
        if (order.size() == static_cast<size_t>(kTypeColours))
            break;
        if (std::find(order.begin(), order.end(), key) == order.end())
            order.push_back(std::move(key));
    }
    return order;
}

QColor TTreemapPainter::ClassColour(int colourClass) {
    return QColor(kPalette[std::clamp(colourClass, 0, kSmallItems)]);
}

TTreemapPicture TTreemapPainter::Paint(const TFoldInfo::List &list, const TFoldInfo *folder,
                                       const TTreemapRequest &request, const std::atomic<bool> &stop) {
    TTreemapPicture picture;
    const double dpr = request.devicePixelRatio > 0 ? request.devicePixelRatio : 1;
    const int width =
        std::clamp(static_cast<int>(std::lround(request.width * dpr)), 0, TTreemapLayout::kMaxSide);
    const int height =
        std::clamp(static_cast<int>(std::lround(request.height * dpr)), 0, TTreemapLayout::kMaxSide);
    if (width <= 0 || height <= 0)
        return picture;
    const int strip = static_cast<int>(std::lround(20 * dpr));
    const bool legend = request.legend && height >= 4 * strip;
    const int mapHeight = legend ? height - strip : height;

    TTreemapOptions options;
    options.width = width;
    options.height = mapHeight;
    options.minTileSide = request.minTileSide * dpr;
    picture.layout = TTreemapLayout::Build(list, folder, options, stop);
    if (picture.layout.Stopped())
        return picture;
    auto &tiles = picture.layout.Tiles();
    picture.legend = AssignColours(tiles, request.colourOrder);

    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return picture;
    if (tiles.empty()) {
        image.fill(QColor(0xe9, 0xe7, 0xe2));
        QPainter p(&image);
        QFont font;
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(12 * dpr))));
        p.setFont(font);
        p.setPen(QColor(0x55, 0x55, 0x55));
        p.drawText(QRect(0, 0, width, mapHeight), Qt::AlignCenter | Qt::TextWordWrap,
                   QStringLiteral("Nothing to show: no file here holds any data."));
    } else {
        Shade(image, tiles, mapHeight, stop);
        Label(image, tiles, dpr, stop);
    }
    if (stop.load(std::memory_order_relaxed))
        return picture;
    if (legend)
        DrawLegend(image, QRect(0, mapHeight, width, strip), picture.legend, picture.layout.TotalSize(), dpr);
    image.setDevicePixelRatio(dpr);
    picture.image = std::move(image);
    return picture;
}

} // namespace kf::ui
