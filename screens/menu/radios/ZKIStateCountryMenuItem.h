#pragma once
// "Search by State/Region": the country's states by name, each a list of its stations
// (ZKIRadiosStateMenuItem). Answers before subMenusWithCompletionBlock() returns.
//
// Main thread only. Nothing here throws but std::bad_alloc and what the catalogue's lookups throw.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/entities/ENTState.h"
#include "screens/menu/ZKIMenuItem.h"

class ZKIStateCountryMenuItem : public ZKIMenuItem {
public:
    ZKIStateCountryMenuItem();

    // "subMenusWithStates:": one list per state, each with this item's country.
    SubMenus subMenusWithStates(const std::vector<std::shared_ptr<ENTState>>& states) const;

    void subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) override;
    // "State/Region - %@" with the country's name.
    std::optional<std::string> contentDescription() const override;
    std::optional<std::string> screenName() const override { return "MENU_SEARCH_BY_STATE"; }
};
