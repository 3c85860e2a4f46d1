/*
 * Builds the entries of the side menu and hands them to the caller's block before the call
 * returns. A tablet gets three sections, with the search entry alone in the first; a phone gets
 * one flat list that starts with Home and has no search entry. Both shapes pass through
 * localizedSubMenusWithStringsAndItems, and its result is what the block receives.
 */
#include "screens/ZKILeftMenu.h"

#include <string>

#include "platform/ui/app/Version.h"
#include "platform/ui/resources/Localization.h"
#include "screens/ZKIRadioLeftMenuItem.h"

namespace {

// The key is localised here, so the item's name is the translated text and not the key.
std::shared_ptr<ZKIMenuItem> item(const char* key, const char* image) {
    auto item = ZKIMenuItem::menuItemWithName(ui::L(key));
    item->setMenuItemImageResourceName(std::string(image));
    return item;
}

}  // namespace

void ZKILeftMenu::subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock) {
    // FIXME: the podcasts, charts and favourites branches are plain items until their lists are
    // built; the menus recognise them by name already.
    auto radios = std::make_shared<ZKIRadioLeftMenuItem>();
    radios->setHasSearchByCountry(true);
    radios->setMenuItemImageResourceName(std::string("mainMenuRadio"));
    const auto podcasts = item("Podcasts", "mainMenuPodcast");
    const auto tops = item("Tops", "mainMenuTops");
    const auto favorites = item("Favorte_menu_left", "mainMenuArchive");
    const auto preferences = item("Preferences", "mainMenuPreferences");
    std::vector<Element> elements;
    if (Version::isIpad()) {
        elements = {Section{item("Search", "SearchButton")}, Section{radios, podcasts, tops, favorites},
                    Section{preferences}};
    } else {
        elements = {item("Home", "mainMenuHome"), radios, podcasts, tops, favorites, preferences};
    }
    const auto subMenus = localizedSubMenusWithStringsAndItems(elements);
    // The block is optional; without one the menu is built and dropped.
    if (completion) completion(subMenus);
}
