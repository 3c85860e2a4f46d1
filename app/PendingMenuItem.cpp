/*
 * Builds the phone's root menu from a fixed table of localisation keys and icon names, whose order
 * is the menu's order.
 */
#include "app/PendingMenuItem.h"

#include "platform/ui/resources/Localization.h"

std::vector<std::shared_ptr<PendingMenuItem>> PendingMenuItem::phoneRootMenu() {
    std::vector<std::shared_ptr<PendingMenuItem>> items;
    // The explicit std::pair in the first entry fixes the element type; the other entries convert
    // to it.
    for (const auto& [key, image] : {std::pair{"Home", "menu_home"},
                                     {"Radios", "menu_radios"},
                                     {"Podcasts", "menu_podcasts"},
                                     {"Tops", "menu_tops"},
                                     {"Favorte_menu_left", "menu_favorites"},
                                     {"Preferences", "menu_preferences"}})
        items.push_back(std::make_shared<PendingMenuItem>(ui::L(key), image));
    return items;
}
