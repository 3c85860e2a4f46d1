#pragma once
// The favourites: the lists of favourite stations, podcasts and chart songs, in that order, read
// from the favourites manager (ZKUFavoritesManager) at every load, newest first, each answered
// before subMenusWithCompletionBlock() returns and never with an error. An empty list shows "There
// are no %@ added to your %@" with the localised kind ("Radios", "Podcasts" or "Tops") and
// "Favorites". A favourite turned off from its list stays in it until the list loads again.
//
//   kind                         name        screen name
//   ZKIFavoriteLeftMenuItem      favourites  "MENU_FAVORITES"       (no filter)
//   ZKIRadioFavoriteMenuItem     "Radios"    "MENU_FAVORITE_RADIOS"   station rows (subtitle shown)
//   ZKIPodcastFavoriteMenuItem   "Podcasts"  "MENU_FAVORITE_PODCASTS" rows of podcasts with an id
//   ZKITopFavoriteMenuItem       "Tops"      "MENU_FAVORITE_TOPS"     chart-song rows
//
// Each list's subtitle is its name; the favourites' name and subtitle are the localised
// "Favorte_menu_left".
//
// Main thread only. Nothing here throws but std::bad_alloc and what the favourites' reads throw.

#include <optional>
#include <string>

#include "screens/menu/ZKILeftMenu.h"

class ZKIFavoriteLeftMenuItem : public ZKILeftMenu {
public:
    ZKIFavoriteLeftMenuItem();

    void subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) override;
    std::optional<std::string> contentDescription() const override;
    std::optional<std::string> screenName() const override { return "MENU_FAVORITES"; }
};

// What the three lists share: named by their kind, with the filter, and the empty message.
class ZKIFavoriteListMenuItem : public ZKILeftMenu {
public:
    std::optional<std::string> contentDescription() const override { return menuItemName(); }
    // "There are no %@ added to your %@" with the kind and "Favorites", localised.
    std::optional<std::string> emptyMessage() const override;

protected:
    explicit ZKIFavoriteListMenuItem(const char* kind);

private:
    const char* kind_;
};

class ZKIRadioFavoriteMenuItem : public ZKIFavoriteListMenuItem {
public:
    ZKIRadioFavoriteMenuItem() : ZKIFavoriteListMenuItem("Radios") {}
    void subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) override;
    std::optional<std::string> screenName() const override { return "MENU_FAVORITE_RADIOS"; }
};

class ZKIPodcastFavoriteMenuItem : public ZKIFavoriteListMenuItem {
public:
    ZKIPodcastFavoriteMenuItem() : ZKIFavoriteListMenuItem("Podcasts") {}
    void subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) override;
    std::optional<std::string> screenName() const override { return "MENU_FAVORITE_PODCASTS"; }
};

class ZKITopFavoriteMenuItem : public ZKIFavoriteListMenuItem {
public:
    ZKITopFavoriteMenuItem() : ZKIFavoriteListMenuItem("Tops") {}
    void subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) override;
    std::optional<std::string> screenName() const override { return "MENU_FAVORITE_TOPS"; }
};
