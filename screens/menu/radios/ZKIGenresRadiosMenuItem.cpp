/*
 * Lists the stations that match a genre and a country. The factory names and fills the item; a
 * load then goes through subMenusFromRows, while rowsWithCompletionBlock supplies the station
 * identifiers wrapped in ZKIStationRows.
 */
#include "screens/menu/radios/ZKIGenresRadiosMenuItem.h"

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "platform/ui/resources/Localization.h"
#include "screens/menu/ZKIStationRows.h"

ZKIGenresRadiosMenuItem::ZKIGenresRadiosMenuItem() : ZKIMenuItem(ui::L("Search by Genre"), Filter::Shown) {}

std::shared_ptr<ZKIGenresRadiosMenuItem> ZKIGenresRadiosMenuItem::genreItemWithGenre(
    std::shared_ptr<ENTGenre> genre, std::shared_ptr<ENTCountry> country) {
    auto item = std::make_shared<ZKIGenresRadiosMenuItem>();
    // Replaces the constructor's "Search by Genre". A null genre or one without a name gives an
    // empty name. This must come before setGenre, which moves the pointer away.
    item->setMenuItemName(genre ? genre->name.value_or("") : std::string());
    item->setHasSearch(false);
    item->setGenre(std::move(genre));
    item->setCountry(std::move(country));
    return item;
}

void ZKIGenresRadiosMenuItem::subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) {
    subMenusFromRows(std::move(completion), std::move(onError));
}

void ZKIGenresRadiosMenuItem::rowsWithCompletionBlock(RowsBlock completion, ErrorBlock) {
    const auto countryID = country()->countryID;
    std::vector<std::int64_t> radioIds;
    // Both identifiers are needed for the lookup. If either is missing the list stays empty, and
    // the completion is still called with rows over no stations.
    if (genre_ && genre_->genreID && countryID)
        radioIds = ZKXDataProvider::radioIdsForGenre(*genre_->genreID, *countryID);
    if (completion) completion(ZKIMenuRows(std::make_shared<ZKIStationRows>(std::move(radioIds), false)));
}

std::optional<std::string> ZKIGenresRadiosMenuItem::contentDescription() const {
    return ui::L("%@ - %@", {genre_ ? genre_->name.value_or("") : std::string(), countryName()});
}
