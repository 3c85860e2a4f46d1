/*
 * Offers three lists, each of which reads its favourites from the shared manager and passes them
 * to a static row builder; the podcast and song builders also serve the podcast and chart menus.
 * No rows are kept here between loads, so each load builds them again from what the manager then
 * holds.
 */
#include "screens/menu/favorites/ZKIFavoriteLeftMenuItem.h"

#include <memory>

#include "platform/ui/resources/Localization.h"
#include "screens/menu/ZKIRadioItem.h"
#include "screens/menu/charts/ZKIChartMenuItem.h"
#include "screens/menu/podcasts/ZKIPodcastsLeftMenuItem.h"
#include "services/ZKUFavoritesManager.h"

ZKIFavoriteLeftMenuItem::ZKIFavoriteLeftMenuItem()
    : ZKILeftMenu(ui::L("Favorte_menu_left"), Filter::Hidden) {}

void ZKIFavoriteLeftMenuItem::subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock) {
    if (!completion) return;
    completion({std::make_shared<ZKIRadioFavoriteMenuItem>(), std::make_shared<ZKIPodcastFavoriteMenuItem>(),
                std::make_shared<ZKITopFavoriteMenuItem>()});
}

std::optional<std::string> ZKIFavoriteLeftMenuItem::contentDescription() const {
    return ui::L("Favorte_menu_left");
}

// The pointer is stored, not the text, so `kind` must outlive the item; the string literals passed
// by the subclasses do. It serves as the localisation key for both the name and the empty message.
ZKIFavoriteListMenuItem::ZKIFavoriteListMenuItem(const char* kind)
    : ZKILeftMenu(ui::L(kind), Filter::Shown), kind_(kind) {}

std::optional<std::string> ZKIFavoriteListMenuItem::emptyMessage() const {
    // The two words are localised before they go into the localised sentence. With texts equal to
    // their keys, "Radios" gives "There are no Radios added to your Favorites".
    return ui::L("There are no %@ added to your %@", {ui::L(kind_), ui::L("Favorites")});
}

void ZKIRadioFavoriteMenuItem::subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock) {
    // The rows are built before the completion is tested, so the manager is read even when there
    // is no completion to call.
    const auto rows =
        ZKIRadioItem::subMenusWithRadios(ZKUFavoritesManager::sharedManager()->favoriteRadios());
    if (completion) completion(rows);
}

void ZKIPodcastFavoriteMenuItem::subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock) {
    const auto rows = ZKIPodcastsLeftMenuItem::subMenusWithPodcasts(
        ZKUFavoritesManager::sharedManager()->favoritePodcasts());
    if (completion) completion(rows);
}

void ZKITopFavoriteMenuItem::subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock) {
    const auto rows =
        ZKIChartMenuItem::subMenusWithSongs(ZKUFavoritesManager::sharedManager()->favoriteMusics());
    if (completion) completion(rows);
}
