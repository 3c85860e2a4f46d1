#pragma once
// The application's colour palette: one class operation per colour the screens share, each a fixed
// colour from red, green and blue between 0 and 255 and an alpha.
//
// Class operations only; any thread. Nothing throws but std::bad_alloc.

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/views/Color.h"

class OrbelinColors {
public:
    OrbelinColors() = delete;

    // The phone's left menu, selected row.
    static ui::Color selectedLeftMenuItemColor();
    // The equaliser list's tint and the home tabs.
    static ui::Color mainRedColor();
    // Lists, home tabs, left menu rows, account and tasks screens.
    static ui::Color mainGrayColor();
    static ui::Color statusBackgroundColor();
    // The alarm's station rows.
    static ui::Color letterRadionAlarmColor();
    // The alarm's station list.
    static ui::Color tintSettingColor();
    static ui::Color backGroundSettingColor();
    // Half transparent: the home button's shadow.
    static ui::Color shadowMenuPlayerColor();
    static ui::Color mainPlayerColor();
    // The delete button of the grid cells.
    static ui::Color deleteButtonBackgroundColor();
    // The first-use tip balloon.
    static ui::Color tutorialBackgroundColor();

    // Every colour above by its operation's name, in the order they are declared.
    static std::vector<std::pair<std::string, ui::Color>> palette();
    // One line per colour of palette(): "mainRedColor 173, 49, 49, 1.0" (components 0..255, alpha with at
    // least one decimal), separated by newlines.
    static std::string describePalette();
};
