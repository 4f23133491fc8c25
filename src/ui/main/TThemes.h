#pragma once
// The seven visual themes of the Tools menu: the Fusion style with a palette of our own each.

#include <QString>
#include <QStringList>

class QWidget;

namespace kf::ui {

inline constexpr int kThemeCount = 7;

// Menu captions by iTheme (0 "Office 12" ... 6 "Sapphire").
[[nodiscard]] QString ThemeCaption(int theme);

// Applies the theme to the whole application; an index outside 0 to 6 changes nothing and
// returns false.
bool SetTheme(int theme);

// Gives the window the font of the settings (FontName, FontSize). The shipped "Tahoma" stands for
// the desktop's own font, in its own size; a size outside 6 to 48 points keeps the desktop's.
void ApplyUserFont(QWidget &window);

} // namespace kf::ui
