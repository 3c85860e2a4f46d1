#pragma once
// The radios menu of a country: the root menu's "Radios" (the current country, with the searches
// across countries) or a country's own menu opened from the countries list (its name the country's,
// without them). Its children, each holding this menu's country unless said otherwise, come before
// subMenusWithCompletionBlock() returns:
//
//   1. with a stored state of this country: the popular list of that state, then the popular list of
//      the country ("Most popular - <country>"); otherwise one popular list "Most popular";
//   2. "Search by Genre"; 3. "Search by City";
//   4. "Search by State/Region", when the country is browsed by states;
//   5. the current country's menu only: "Search by Country" (not on a device whose region is China),
//      "Search Near Me" (no country: it follows the position), then one row per radio list by rank;
//   6. a country's own menu completes the "badge_location" task at each load instead.
//
// Main thread only. Nothing here throws but std::bad_alloc and what the catalogue's lookups throw.

#include <optional>
#include <string>

#include "screens/menu/ZKIMenuItem.h"

class ZKIRadioLeftMenuItem : public ZKIMenuItem {
public:
    ZKIRadioLeftMenuItem();

    // Whether this is the current country's menu, with the searches across countries.
    bool hasSearchByCountry() const { return hasSearchByCountry_; }
    void setHasSearchByCountry(bool hasSearchByCountry) { hasSearchByCountry_ = hasSearchByCountry; }

    void subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) override;
    // "Search Radios in %@" with the country's name.
    std::optional<std::string> contentDescription() const override;
    std::optional<std::string> screenName() const override { return "MENU_RADIOS"; }

private:
    bool hasSearchByCountry_ = false;
};
