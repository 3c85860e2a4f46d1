#pragma once
// "Search by Genre": the genres that have a station in the country, by name, each a list of its
// stations in that country (ZKIGenresRadiosMenuItem). Answers before subMenusWithCompletionBlock()
// returns.
//
// Main thread only. Nothing here throws but std::bad_alloc and what the catalogue's lookups throw.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/entities/ENTGenre.h"
#include "screens/menu/ZKIMenuItem.h"

class ZKICountryGenresMenuItem : public ZKIMenuItem {
public:
    ZKICountryGenresMenuItem();

    // "subMenusWithGenres:": one list per genre, each with this item's country.
    SubMenus subMenusWithGenres(const std::vector<std::shared_ptr<ENTGenre>>& genres) const;

    void subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) override;
    // "Genres in %@" with the country's name.
    std::optional<std::string> contentDescription() const override;
    std::optional<std::string> screenName() const override { return "MENU_SEARCH_BY_COUNTRY"; }
};
