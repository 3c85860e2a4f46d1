#pragma once
// The stations of one genre in one country, in the catalogue's order. Made for a genre it is named
// after the genre and has no filter bar; made plain it is "Search by Genre" with a filter bar and no
// genre, and lists nothing. Answers before subMenusWithCompletionBlock() returns.
//
// Main thread only. Nothing here throws but std::bad_alloc and what the catalogue's lookups throw.

#include <memory>
#include <optional>
#include <string>

#include "ZKXDataProvider/entities/ENTCountry.h"
#include "ZKXDataProvider/entities/ENTGenre.h"
#include "screens/menu/ZKIMenuItem.h"

class ZKIGenresRadiosMenuItem : public ZKIMenuItem {
public:
    // "init"
    ZKIGenresRadiosMenuItem();
    // "genreItemWithGenre:country:"
    static std::shared_ptr<ZKIGenresRadiosMenuItem> genreItemWithGenre(std::shared_ptr<ENTGenre> genre,
                                                                       std::shared_ptr<ENTCountry> country);

    const std::shared_ptr<ENTGenre>& genre() const { return genre_; }
    void setGenre(std::shared_ptr<ENTGenre> genre) { genre_ = std::move(genre); }

    void subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) override;
    // The rows are read a page at a time.
    void rowsWithCompletionBlock(RowsBlock completion, ErrorBlock onError) override;
    // "%@ - %@" with the genre's and the country's names.
    std::optional<std::string> contentDescription() const override;
    std::optional<std::string> screenName() const override { return "MENU_SEARCH_BY_GENRE"; }

private:
    std::shared_ptr<ENTGenre> genre_;
};
