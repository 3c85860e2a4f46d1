#pragma once
// The root of the navigation tree, which the phone's and the tablet's menus show. Its children come
// before subMenusWithCompletionBlock() returns, each with its icon among the application's images:
//
//   item          icon                   phone   tablet section
//   "Search"      "SearchButton"         -       0
//   "Home"        "mainMenuHome"         0       -
//   Radios        "mainMenuRadio"        1       1
//   Podcasts      "mainMenuPodcast"      2       1
//   Tops          "mainMenuTops"         3       1
//   Favourites    "mainMenuArchive"      4       1
//   "Preferences" "mainMenuPreferences"  5       2
//
// A phone gets the six items, a tablet three sections of one, four and one items. Names are the
// localised texts of "Home", "Radios", "Podcasts", "Tops", "Favorte_menu_left", "Preferences" and
// "Search", by which the menu screens recognise them and decide what they open. Radios is the radios
// menu of the current country (ZKIRadioLeftMenuItem, with the searches across countries), Podcasts
// the current country's podcasts (ZKIPodcastsLeftMenuItem), Tops the charts (ZKITopsMenuItem) and
// Favourites the user's favourites (ZKIFavoriteLeftMenuItem).
//
// The favourites items derive from this class (as their own kinds) and override what they use.
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <string>

#include "screens/menu/ZKIMenuItem.h"

class ZKILeftMenu : public ZKIMenuItem {
public:
    ZKILeftMenu() : ZKIMenuItem("Left Menu") {}

    void subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) override;

protected:
    ZKILeftMenu(std::string name, Filter filter) : ZKIMenuItem(std::move(name), filter) {}
};
