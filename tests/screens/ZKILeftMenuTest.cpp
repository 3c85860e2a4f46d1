// The root menu: six items on a phone, three sections on a tablet, each with its icon, all answered
// before the load returns.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/resources/ImageCatalog.h"
#include "screens/menu/ZKILeftMenu.h"
#include "screens/menu/charts/ZKITopsMenuItem.h"
#include "screens/menu/favorites/ZKIFavoriteLeftMenuItem.h"
#include "screens/menu/podcasts/ZKIPodcastsLeftMenuItem.h"
#include "screens/menu/radios/ZKIRadioLeftMenuItem.h"
#include "tests/support/app/AppEnvironment.h"

namespace {

using Item = std::shared_ptr<ZKIMenuItem>;
// Name and icon.
using Row = std::pair<std::string, std::string>;

// Flattens a section into name and icon pairs, so one comparison covers the names, the icons and
// their order. The icon is an optional, and value() throws on an item that has none, which fails
// the test instead of comparing an empty string.
std::vector<Row> rowsOf(const ZKIMenuItem::Section& items) {
    std::vector<Row> rows;
    for (const auto& item : items)
        rows.emplace_back(item->menuItemName(), item->menuItemImageResourceName().value());
    return rows;
}

// Loads the menu and returns what the completion block stored. The block writes to a local by
// reference, so it has to run before this function ends, and the expectation straight after the
// call checks just that. With no answer the callers get an empty list, and their own comparisons
// then fail too.
ZKIMenuItem::SubMenus rootMenu() {
    std::optional<ZKIMenuItem::SubMenus> answer;
    ZKILeftMenu menu;
    menu.subMenusWithCompletionBlock([&](const ZKIMenuItem::SubMenus& subMenus) { answer = subMenus; },
                                     [](const platform::Error&) { ADD_FAILURE() << "the root menu failed"; });
    EXPECT_TRUE(answer) << "no answer before the load returned";
    return answer.value_or(ZKIMenuItem::SubMenus{});
}

TEST(ZKILeftMenuTest, APhoneGetsSixItemsFromHomeToPreferences) {
    app::test::AppEnvironment env(ui::Device::phone());
    EXPECT_EQ(ZKILeftMenu().menuItemName(), "Left Menu");
    ZKIMenuItem::Section items;
    // std::get throws when an entry is a section, so this loop also proves that the phone's menu
    // is flat.
    for (const auto& subMenu : rootMenu()) items.push_back(std::get<Item>(subMenu));
    // The vectors compare element by element, so a changed order fails like a changed name.
    EXPECT_EQ(rowsOf(items), (std::vector<Row>{{"Home", "mainMenuHome"},
                                               {"Radios", "mainMenuRadio"},
                                               {"Podcasts", "mainMenuPodcast"},
                                               {"Tops", "mainMenuTops"},
                                               {"Favorites", "mainMenuArchive"},
                                               {"Preferences", "mainMenuPreferences"}}));
    // Every icon is among the application's images.
    for (const auto& [name, icon] : rowsOf(items)) EXPECT_TRUE(ui::ImageCatalog::file(icon)) << icon;
    // The branches are the lists they name.
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKIRadioLeftMenuItem>(items[1]));
    // A cast to the wrong class yields a null pointer, which EXPECT_TRUE reports. The indices rely
    // on the order compared above.
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKIPodcastsLeftMenuItem>(items[2]));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKITopsMenuItem>(items[3]));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKIFavoriteLeftMenuItem>(items[4]));
}

TEST(ZKILeftMenuTest, ATabletGetsSearchTheFourBranchesAndPreferencesAsThreeSections) {
    app::test::AppEnvironment env(ui::Device::tablet());
    std::vector<std::vector<Row>> sections;
    // On a tablet the other alternative of the variant is expected: a single item at the top level
    // would throw here.
    for (const auto& subMenu : rootMenu())
        sections.push_back(rowsOf(std::get<ZKIMenuItem::Section>(subMenu)));
    // The outer vector holds the sections in order: one row, then four, then one. Search and
    // Preferences are sections of their own even though they hold a single item.
    EXPECT_EQ(sections, (std::vector<std::vector<Row>>{{{"Search", "SearchButton"}},
                                                       {{"Radios", "mainMenuRadio"},
                                                        {"Podcasts", "mainMenuPodcast"},
                                                        {"Tops", "mainMenuTops"},
                                                        {"Favorites", "mainMenuArchive"}},
                                                       {{"Preferences", "mainMenuPreferences"}}}));
    // The other five icons also appear in the phone's menu, where they are looked up in the
    // catalog, so this one is left to check.
    EXPECT_TRUE(ui::ImageCatalog::file("SearchButton"));
}

}  // namespace
