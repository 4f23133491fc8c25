/*
 * Keeps seven fixed palettes and applies them to the whole application. SetTheme switches the
 * application to the Fusion style when another style is in use, then installs the palette that
 * PaletteOf builds from the chosen entry. ApplyUserFont sets a window's font from the stored
 * registry settings, independently of the theme.
 */
#include "ui/main/TThemes.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include "common/TOptions.h"

namespace kf::ui {

namespace {
// One RGB value per palette colour group; caption is the menu text.
struct ThemeColours {
    const char *caption;
    QRgb window, base, alternate, button, highlight, text, highlightedText;
};

// Light themes except the last. Each keeps text readable (a contrast of at least 4.5 to 1)
// on every background it is drawn on: base, alternate rows, window, buttons, the selection,
// and the share bars (PercentBarColour).
constexpr ThemeColours kThemes[kThemeCount] = {
    {"Office 12", 0xeef1f6, 0xffffff, 0xf4f6fa, 0xe3e8f0, 0x356bc0, 0x1b1f27, 0xffffff},
    {"Office 2007 Blue", 0xd7e4f2, 0xffffff, 0xeef4fb, 0xc5d9f1, 0x2f6fb8, 0x15243a, 0xffffff},
    {"Air", 0xf7f9fb, 0xffffff, 0xf2f6f9, 0xedf2f6, 0x2a78b0, 0x222a33, 0xffffff},
    {"Windows Vista", 0xe9eef3, 0xffffff, 0xf1f5f9, 0xdde6ee, 0x1f6fc5, 0x1a1a1a, 0xffffff},
    {"Windows XP", 0xece9d8, 0xffffff, 0xf6f4ea, 0xe3dfc9, 0x316ac5, 0x000000, 0xffffff},
    {"Mac OS", 0xececec, 0xffffff, 0xf5f5f5, 0xe4e4e4, 0x2f69c6, 0x202020, 0xffffff},
    {"Sapphire", 0x1f2a3a, 0x172130, 0x1c2838, 0x2a3a52, 0x2c6cb8, 0xe6edf6, 0xffffff},
};

QPalette PaletteOf(const ThemeColours &t) {
    QPalette pal;
    const QColor text(t.text);
    pal.setColor(QPalette::Window, QColor(t.window));
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::Base, QColor(t.base));
    pal.setColor(QPalette::AlternateBase, QColor(t.alternate));
    pal.setColor(QPalette::ToolTipBase, QColor(t.base));
    pal.setColor(QPalette::ToolTipText, text);
    // Placeholder text is the text colour lightened to 160 percent, as QColor::lighter counts it.
    pal.setColor(QPalette::PlaceholderText, text.lighter(160));
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::Button, QColor(t.button));
    pal.setColor(QPalette::ButtonText, text);
    pal.setColor(QPalette::BrightText, Qt::red);
    pal.setColor(QPalette::Highlight, QColor(t.highlight));
    pal.setColor(QPalette::HighlightedText, QColor(t.highlightedText));
    // A window colour whose HSV value is below 128 marks a dark theme. A dark theme gets lighter
    // links and a different grey for disabled text.
    const bool dark = QColor(t.window).value() < 128;
    pal.setColor(QPalette::Link, dark ? QColor(t.highlight).lighter(160) : QColor(t.highlight));
    const QColor dim = dark ? QColor(120, 130, 145) : QColor(140, 140, 140);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, dim);
    return pal;
}
} // namespace

QString ThemeCaption(int theme) {
    return theme >= 0 && theme < kThemeCount ? QString::fromLatin1(kThemes[theme].caption) : QString();
}

bool SetTheme(int theme) {
    if (theme < 0 || theme >= kThemeCount)
        return false;
    // The style is replaced only when its name is not fusion in any letter case, so applying a
    // theme again keeps the current style object.
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(PaletteOf(kThemes[theme]));
    return true;
}

void ApplyUserFont(QWidget &window) {
    const TReginfo &r = Options().registry;
    if (r.sFontName.isEmpty() || r.sFontName == QLatin1String("Tahoma")) {
        // Back to the desktop's font (after another was chosen in Options).
        window.setFont(QFont());
        return;
    }
    // Starts from the application font, so a missing or out-of-range size keeps its size. For
    // example, "12" gives 12 points, while "4" or "abc" leave the size as it is.
    QFont f = QApplication::font();
    f.setFamily(r.sFontName);
    bool ok = false;
    const int size = r.sFontSize.toInt(&ok);
    if (ok && size >= 6 && size <= 48)
        f.setPointSize(size);
    window.setFont(f);
}

} // namespace kf::ui
