/*
 * Assembles the top-level menu, shaped by the kind of device. Every item is made anew on each
 * call, given its icon, and put either straight into the list or into sections; the inherited
 * conversion then turns that list into children for the completion.
 */
#include "screens/menu/ZKILeftMenu.h"

#include <string>

#include "platform/ui/app/Version.h"
#include "platform/ui/resources/Localization.h"
#include "screens/menu/charts/ZKITopsMenuItem.h"
#include "screens/menu/favorites/ZKIFavoriteLeftMenuItem.h"
#include "screens/menu/podcasts/ZKIPodcastsLeftMenuItem.h"
#include "screens/menu/radios/ZKIRadioLeftMenuItem.h"

namespace {

// Answers the base type, so items of different kinds fit together in one list or section.
std::shared_ptr<ZKIMenuItem> withImage(std::shared_ptr<ZKIMenuItem> item, const char* image) {
    item->setMenuItemImageResourceName(std::string(image));
    return item;
}

// The name is localised here because the later conversion translates bare texts, not the names of
// items.
std::shared_ptr<ZKIMenuItem> item(const char* key, const char* image) {
    return withImage(ZKIMenuItem::menuItemWithName(ui::L(key)), image);
}

}  // namespace

void ZKILeftMenu::subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock) {
    auto radioMenu = std::make_shared<ZKIRadioLeftMenuItem>();
    // Set before withImage(), whose result no longer gives access to this setter.
    radioMenu->setHasSearchByCountry(true);
    const auto radios = withImage(radioMenu, "mainMenuRadio");
    const auto podcasts = withImage(std::make_shared<ZKIPodcastsLeftMenuItem>(), "mainMenuPodcast");
    const auto tops = withImage(std::make_shared<ZKITopsMenuItem>(), "mainMenuTops");
    const auto favorites = withImage(std::make_shared<ZKIFavoriteLeftMenuItem>(), "mainMenuArchive");
    const auto preferences = item("Preferences", "mainMenuPreferences");
    std::vector<Element> elements;
    if (Version::isIpad()) {
        elements = {Section{item("Search", "SearchButton")}, Section{radios, podcasts, tops, favorites},
                    Section{preferences}};
    } else {
        elements = {item("Home", "mainMenuHome"), radios, podcasts, tops, favorites, preferences};
    }
    const auto subMenus = localizedSubMenusWithStringsAndItems(elements);
    if (completion) completion(subMenus);
}
