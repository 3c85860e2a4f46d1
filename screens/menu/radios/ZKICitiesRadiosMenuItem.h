#pragma once
// "Search by City": the cities of the country that have a station, by name, each a list of its
// stations (ZKIRadiosCityMenuItem). Answers before subMenusWithCompletionBlock() returns. The
// country's identifier is passed whole (64 bits).
//
// Main thread only. Nothing here throws but std::bad_alloc and what the catalogue's lookups throw.

#include <optional>
#include <string>

#include "screens/menu/ZKIMenuItem.h"

class ZKICitiesRadiosMenuItem : public ZKIMenuItem {
public:
    ZKICitiesRadiosMenuItem();

    void subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) override;
    // "Search by Cities in %@" with the country's name.
    std::optional<std::string> contentDescription() const override;
    std::optional<std::string> screenName() const override { return "MENU_SEARCH_BY_CITY"; }
};
