/*
 * Defines each shared colour once as a fixed value, and lists them by name for printing.
 * describePalette() works from palette(), which calls the colour operations, so a changed value
 * shows up in the text by itself. A new colour, however, has to be added to palette() by hand.
 */
#include "kit/OrbelinColors.h"

#include <cmath>
#include <sstream>

ui::Color OrbelinColors::selectedLeftMenuItemColor() {
    return ui::Color::rgb255(174, 49, 49, 1.0);
}

ui::Color OrbelinColors::mainRedColor() {
    return ui::Color::rgb255(173, 49, 49, 1.0);
}

ui::Color OrbelinColors::mainGrayColor() {
    return ui::Color::rgb255(51, 51, 51, 1.0);
}

ui::Color OrbelinColors::statusBackgroundColor() {
    return ui::Color::rgb255(54, 54, 54, 1.0);
}

ui::Color OrbelinColors::letterRadionAlarmColor() {
    return ui::Color::rgb255(102, 102, 102, 1.0);
}

ui::Color OrbelinColors::tintSettingColor() {
    return ui::Color::rgb255(150, 52, 52, 1.0);
}

// Same value as tintSettingColor() but written out separately, so changing one leaves the other as
// it was.
ui::Color OrbelinColors::backGroundSettingColor() {
    return ui::Color::rgb255(150, 52, 52, 1.0);
}

ui::Color OrbelinColors::shadowMenuPlayerColor() {
    return ui::Color::rgb255(85, 85, 85, 0.5);
}

ui::Color OrbelinColors::mainPlayerColor() {
    return ui::Color::rgb255(243, 239, 239, 1.0);
}

ui::Color OrbelinColors::deleteButtonBackgroundColor() {
    return ui::Color::rgb255(127, 127, 127, 1.0);
}

ui::Color OrbelinColors::tutorialBackgroundColor() {
    return ui::Color::rgb255(193, 69, 69, 1.0);
}

// The names are plain strings that the compiler does not check against the operations: a rename
// must be made in both places.
std::vector<std::pair<std::string, ui::Color>> OrbelinColors::palette() {
    return {{"selectedLeftMenuItemColor", selectedLeftMenuItemColor()},
            {"mainRedColor", mainRedColor()},
            {"mainGrayColor", mainGrayColor()},
            {"statusBackgroundColor", statusBackgroundColor()},
            {"letterRadionAlarmColor", letterRadionAlarmColor()},
            {"tintSettingColor", tintSettingColor()},
            {"backGroundSettingColor", backGroundSettingColor()},
            {"shadowMenuPlayerColor", shadowMenuPlayerColor()},
            {"mainPlayerColor", mainPlayerColor()},
            {"deleteButtonBackgroundColor", deleteButtonBackgroundColor()},
            {"tutorialBackgroundColor", tutorialBackgroundColor()}};
}

std::string OrbelinColors::describePalette() {
    std::ostringstream out;
    // Turns a component between 0 and 1 back into 0 to 255. It rounds because a product such as
    // 172.9999 would print as 172 instead of 173 if truncated.
    const auto component = [](double value) { return std::lround(value * 255); };
    bool first = true;
    for (const auto& [name, color] : palette()) {
        // The separator goes before each line but the first, so the text has no trailing newline.
        if (!first) out << '\n';
        first = false;
        // Tenths are all the palette's alphas need; "1.0" as the colours are written.
        std::ostringstream alpha;
        // In fixed notation the precision counts decimals; without it, 1.0 would print as "1". The
        // separate stream keeps these settings away from `out`.
        alpha.setf(std::ios::fixed);
        alpha.precision(1);
        alpha << color.alpha;
        // Gives, for example, "shadowMenuPlayerColor 85, 85, 85, 0.5".
        out << name << ' ' << component(color.red) << ", " << component(color.green) << ", "
            << component(color.blue) << ", " << alpha.str();
    }
    return out.str();
}
