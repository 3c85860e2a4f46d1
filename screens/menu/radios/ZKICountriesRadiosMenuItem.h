#pragma once
// "Search by Country": every country that has a station, by name, each its own radios menu
// (ZKIRadioLeftMenuItem without the searches across countries) named after it, with its flag (the
// image named by its lower-case code). Answers before subMenusWithCompletionBlock() returns.
//
// Main thread only. Nothing here throws but std::bad_alloc and what the catalogue's lookups throw.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/entities/ENTCountry.h"
#include "screens/menu/ZKIMenuItem.h"

class ZKICountriesRadiosMenuItem : public ZKIMenuItem {
public:
    ZKICountriesRadiosMenuItem();

    // "createSubMenusForCountries:"
    static SubMenus createSubMenusForCountries(const std::vector<std::shared_ptr<ENTCountry>>& countries);

    void subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) override;
    std::optional<std::string> contentDescription() const override;
    std::optional<std::string> screenName() const override { return "MENU_COUNTRIES_RADIOS"; }
};
