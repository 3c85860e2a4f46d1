/*
 * Turns the genres the catalogue returns for this item's country into child menus, one
 * ZKIGenresRadiosMenuItem per genre. Lookup, building and the call of the completion happen in one
 * pass, and the error block is not used.
 */
#include "screens/menu/radios/ZKICountryGenresMenuItem.h"

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "platform/ui/resources/Localization.h"
#include "screens/menu/radios/ZKIGenresRadiosMenuItem.h"

ZKICountryGenresMenuItem::ZKICountryGenresMenuItem() : ZKIMenuItem(ui::L("Search by Genre"), Filter::Shown) {}

ZKIMenuItem::SubMenus ZKICountryGenresMenuItem::subMenusWithGenres(
    const std::vector<std::shared_ptr<ENTGenre>>& genres) const {
    // A genre's list finds its stations by genre and country together, so each child is given this
    // country as well.
    const auto country = this->country();
    SubMenus children;
    children.reserve(genres.size());
    for (const auto& genre : genres) {
        // Null entries are skipped, so three genres with one null among them give two children.
        if (genre) children.emplace_back(ZKIGenresRadiosMenuItem::genreItemWithGenre(genre, country));
    }
    return children;
}

void ZKICountryGenresMenuItem::subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock) {
    const auto children = subMenusWithGenres(ZKXDataProvider::allGenresForCountryId(country()->countryID));
    if (completion) completion(children);
}

std::optional<std::string> ZKICountryGenresMenuItem::contentDescription() const {
    return ui::L("Genres in %@", {countryName()});
}
