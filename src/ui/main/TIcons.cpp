/*
 * Supplies the window's icons: a desktop theme icon when the theme has one, otherwise a rounded
 * square drawn in a colour with a one- or two-letter mark. ThemeIcon, WithNotReadMark and
 * RecordIcon each keep a process-wide cache, so the first answer for a key is reused from then on.
 * Because of that, PrepareIconTheme has to run before the first lookup; a lookup made before the
 * theme is chosen would keep a drawn fallback for good.
 */
#include "ui/main/TIcons.h"

#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include "platform/ShellTypes.h"

namespace kf::ui {

namespace {
// The half-pixel inset keeps the one-pixel border inside the pixmap. One character is set at 3/5
// of the size and two at 9/20, in integer pixels: 48 gives 28 and 21, and 16 gives 9 and 7.
QPixmap DrawnGlyph(int size, const QString &mark, const QColor &colour) {
    QPixmap pix(size, size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0.5, 0.5, size - 1.0, size - 1.0);
    QLinearGradient grad(box.topLeft(), box.bottomLeft());
    grad.setColorAt(0, colour.lighter(135));
    grad.setColorAt(1, colour.darker(115));
    p.setPen(QPen(colour.darker(150), 1));
    p.setBrush(grad);
    p.drawRoundedRect(box, size / 5.0, size / 5.0);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(mark.size() > 1 ? size * 9 / 20 : size * 3 / 5);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, mark);
    return pix;
}
} // namespace

void PrepareIconTheme() {
    // A theme that is already chosen, other than the bare "hicolor" fallback, is left alone.
    if (!QIcon::themeName().isEmpty() && QIcon::themeName() != QLatin1String("hicolor"))
        return;
    // Without a desktop platform theme Qt searches only its resources: add the XDG folders.
    QStringList paths = QIcon::themeSearchPaths();
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    // These are the XDG defaults for an unset XDG_DATA_DIRS.
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    QStringList candidates{QDir::homePath() + QStringLiteral("/.local/share/icons")};
    for (const QString &dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        candidates << dir + QStringLiteral("/icons");
    // Only folders that exist and are not listed yet are appended, so calling this twice adds
    // nothing.
    for (const QString &dir : candidates)
        if (!paths.contains(dir) && QDir(dir).exists())
            paths << dir;
    QIcon::setThemeSearchPaths(paths);
    // The first of these names found in any search path wins; when none is found, the theme name
    // stays as it was.
    for (const char *name : {"Adwaita", "breeze", "oxygen", "Tango"}) {
        for (const QString &base : QIcon::themeSearchPaths()) {
            if (QDir(base + QLatin1Char('/') + QLatin1String(name)).exists()) {
                QIcon::setThemeName(QLatin1String(name));
                return;
            }
        }
    }
}

QIcon ThemeIcon(const QString &name, const QString &mark, const QColor &colour) {
    static QHash<QString, QIcon> cache;
    // The colour is not part of the key, so the first colour asked for a given name and mark is
    // the one kept.
    const QString key = name + QLatin1Char('|') + mark;
    if (auto it = cache.constFind(key); it != cache.cend())
        return it.value();
    // An empty name skips the theme and always gives the drawn square, at 16, 24, 32 and 48
    // pixels.
    QIcon icon = name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
    if (icon.isNull()) {
        icon = QIcon();
        for (int size : {16, 24, 32, 48})
            icon.addPixmap(DrawnGlyph(size, mark, colour));
    }
    cache.insert(key, icon);
    return icon;
}

QIcon DriveImage(int index) {
    switch (index) {
    case 2:
        return ThemeIcon(QStringLiteral("drive-harddisk"), QStringLiteral("D"), QColor(90, 110, 140));
    case 3:
        return ThemeIcon(QStringLiteral("folder"), QStringLiteral("F"), QColor(215, 170, 60));
    case 4:
        return ThemeIcon(QStringLiteral("folder-open"), QStringLiteral("F"), QColor(230, 190, 80));
    case 5:
        return ThemeIcon(QStringLiteral("computer"), QStringLiteral("R"), QColor(70, 120, 190));
    case 6:
        return ThemeIcon(QStringLiteral("text-x-generic"), QStringLiteral("f"), QColor(150, 150, 150));
    case 7:
        return ThemeIcon(QStringLiteral("document-open"), QStringLiteral("L"), QColor(80, 150, 110));
    default:
        // Any index outside 2 to 7 gives a null icon.
        return {};
    }
}

// The cache is keyed by the source icon's cacheKey. The badge covers the lower-right 55% of each
// size: at 16 it is 8.8 pixels across, starts at 7.2 and carries a 7-pixel "!". A size the icon
// cannot supply becomes a transparent square, so only the badge shows there.
QIcon WithNotReadMark(const QIcon &icon) {
    static QHash<qint64, QIcon> cache;
    if (auto it = cache.constFind(icon.cacheKey()); it != cache.cend())
        return it.value();
    QIcon marked;
    for (int size : {16, 24, 32}) {
        QPixmap pix = icon.pixmap(size, size);
        if (pix.isNull()) {
            pix = QPixmap(size, size);
            pix.fill(Qt::transparent);
        }
        QPainter p(&pix);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal badge = size * 0.55;
        const QRectF box(size - badge, size - badge, badge - 0.5, badge - 0.5);
        p.setPen(QPen(QColor(150, 70, 0), 1));
        p.setBrush(QColor(245, 150, 30));
        p.drawEllipse(box);
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(static_cast<int>(badge * 0.8));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, QStringLiteral("!"));
        // The painter has to finish before the pixmap is copied into the icon.
        p.end();
        marked.addPixmap(pix);
    }
    cache.insert(icon.cacheKey(), marked);
    return marked;
}

// This reads the application palette on every call, so it follows palette changes.
QBrush NotReadBrush() {
    return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
}

// With own icons the index goes straight to DriveImage, whose results ThemeIcon caches. Otherwise
// the lookup falls back in turn: the named theme icon, then the theme's "folder" or
// "text-x-generic", then drawn picture 3 or 6. The result is cached by index.
QIcon RecordIcon(int32_t iconIndex, bool ownIcons) {
    if (ownIcons)
        return DriveImage(iconIndex);
    static QHash<int32_t, QIcon> cache;
    if (auto it = cache.constFind(iconIndex); it != cache.cend())
        return it.value();
    const QString name = IconNameAt(iconIndex);
    QIcon icon = name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
    if (icon.isNull())
        icon = QIcon::fromTheme(name == QLatin1String("folder") ? name : QStringLiteral("text-x-generic"));
    if (icon.isNull())
        icon = DriveImage(name == QLatin1String("folder") ? 3 : 6);
    cache.insert(iconIndex, icon);
    return icon;
}

} // namespace kf::ui
