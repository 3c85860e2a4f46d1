/*
 * Pins the palette's fixed colours, the text that describes the palette and the spelling of the
 * main font's name. One table of expected components is compared with both the single colour
 * functions and the list from palette(), so the two cannot drift apart. The description is then
 * checked against the palette's length and at three of its lines. No harness is set up, as nothing
 * here needs a window or a device.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "kit/OrbelinColors.h"
#include "kit/OrbelinFont.h"

namespace {

TEST(OrbelinColors, EachOperationAnswersItsFixedColour) {
    struct Case {
        const char* name;
        ui::Color (*color)();
        double red, green, blue, alpha;
    };
    // The order of the rows matters: row i is compared with entry i of palette(), so a new colour
    // goes in at the same position in both.
    const Case cases[] = {
        {"selectedLeftMenuItemColor", OrbelinColors::selectedLeftMenuItemColor, 174, 49, 49, 1.0},
        {"mainRedColor", OrbelinColors::mainRedColor, 173, 49, 49, 1.0},
        {"mainGrayColor", OrbelinColors::mainGrayColor, 51, 51, 51, 1.0},
        {"statusBackgroundColor", OrbelinColors::statusBackgroundColor, 54, 54, 54, 1.0},
        {"letterRadionAlarmColor", OrbelinColors::letterRadionAlarmColor, 102, 102, 102, 1.0},
        {"tintSettingColor", OrbelinColors::tintSettingColor, 150, 52, 52, 1.0},
        {"backGroundSettingColor", OrbelinColors::backGroundSettingColor, 150, 52, 52, 1.0},
        {"shadowMenuPlayerColor", OrbelinColors::shadowMenuPlayerColor, 85, 85, 85, 0.5},
        {"mainPlayerColor", OrbelinColors::mainPlayerColor, 243, 239, 239, 1.0},
        {"deleteButtonBackgroundColor", OrbelinColors::deleteButtonBackgroundColor, 127, 127, 127, 1.0},
        {"tutorialBackgroundColor", OrbelinColors::tutorialBackgroundColor, 193, 69, 69, 1.0},
    };
    const auto palette = OrbelinColors::palette();
    // Asserted, not expected, because the loop indexes palette by row and would read past the end
    // of a shorter list.
    ASSERT_EQ(palette.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const ui::Color color = c.color();
        // The table holds components out of 255 and the colour holds fractions of 1, so a red of
        // 174 must come out as 174 / 255, about 0.682. Alpha is a fraction in both and is compared
        // as it is.
        EXPECT_DOUBLE_EQ(color.red, c.red / 255);
        EXPECT_DOUBLE_EQ(color.green, c.green / 255);
        EXPECT_DOUBLE_EQ(color.blue, c.blue / 255);
        EXPECT_DOUBLE_EQ(color.alpha, c.alpha);
        // The palette lists the same colours under the operations' names, in this order.
        EXPECT_EQ(palette[i].first, c.name);
        EXPECT_EQ(palette[i].second, color);
    }
}

TEST(OrbelinColors, TheDescriptionHasOneLinePerColourWithItsComponentsAndAlpha) {
    std::istringstream text(OrbelinColors::describePalette());
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), OrbelinColors::palette().size());
    EXPECT_EQ(lines.front(), "selectedLeftMenuItemColor 174, 49, 49, 1.0");
    EXPECT_EQ(lines[7], "shadowMenuPlayerColor 85, 85, 85, 0.5");
    EXPECT_EQ(lines.back(), "tutorialBackgroundColor 193, 69, 69, 1.0");
}

TEST(OrbelinFont, TheMainFontNameIsSpeltAsTheCodeAlwaysHad) {
    EXPECT_EQ(OrbelinFont::zki_mainFont(), "QuickSand Regular");
}

}  // namespace
