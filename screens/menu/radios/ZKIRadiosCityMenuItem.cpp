/*
 * Looks up the identifiers of a city's stations and wraps them in rows. The city is known only by
 * its identifier and name, so no country is consulted.
 */
#include "screens/menu/radios/ZKIRadiosCityMenuItem.h"

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "platform/ui/resources/Localization.h"
#include "screens/menu/ZKIStationRows.h"

ZKIRadiosCityMenuItem::ZKIRadiosCityMenuItem(std::int64_t cityID, std::string name)
    : ZKIMenuItem(name, Filter::Shown), cityID_(cityID), name_(std::move(name)) {}

void ZKIRadiosCityMenuItem::subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) {
    subMenusFromRows(std::move(completion), std::move(onError));
}

void ZKIRadiosCityMenuItem::rowsWithCompletionBlock(RowsBlock completion, ErrorBlock) {
    auto rows =
        ZKIMenuRows(std::make_shared<ZKIStationRows>(ZKXDataProvider::radioIdsFromCity(cityID_), false));
    if (completion) completion(rows);
}

std::optional<std::string> ZKIRadiosCityMenuItem::contentDescription() const {
    return ui::L("Search by City in %@", {name_});
}
