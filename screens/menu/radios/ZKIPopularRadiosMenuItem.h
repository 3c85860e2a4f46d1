#pragma once
// The most popular stations of a country, in the catalogue's order: "Most popular", or "Most popular
// - <country>" when made for a country (which it then keeps). The stations are read on a global queue
// and the rows reach the completion on the main queue, after subMenusWithCompletionBlock() returned;
// an item gone by then hands the completion no rows. The rows take this item's subtitleHidden.
//
// Made with std::make_shared (the load refers to it weakly). Main thread only. Nothing here throws
// but std::bad_alloc and what the catalogue's lookups throw.

#include <memory>
#include <optional>
#include <string>

#include "ZKXDataProvider/entities/ENTCountry.h"
#include "screens/menu/ZKIMenuItem.h"

class ZKIPopularRadiosMenuItem : public ZKIMenuItem {
public:
    // "init"
    ZKIPopularRadiosMenuItem();
    // "initWithCountry:"
    explicit ZKIPopularRadiosMenuItem(std::shared_ptr<ENTCountry> country);

    void subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) override;
    // The stations' identifiers are read on a global queue; the rows a page at a time.
    void rowsWithCompletionBlock(RowsBlock completion, ErrorBlock onError) override;
    // "%@ - %@" with "Most popular" and the country's name.
    std::optional<std::string> contentDescription() const override;
    std::optional<std::string> screenName() const override { return "MENU_MOST_POPULAR_BY_COUNTRY"; }
};
