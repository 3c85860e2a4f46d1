/*
 * Looks up the cities of one country and makes a child list for each, handing the country down so
 * that the child works on the same one. The lookup's callback fills a local list by reference, so
 * it must run before the lookup returns.
 */
#include "screens/menu/radios/ZKICitiesRadiosMenuItem.h"

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "platform/ui/resources/Localization.h"
#include "screens/menu/radios/ZKIRadiosCityMenuItem.h"

ZKICitiesRadiosMenuItem::ZKICitiesRadiosMenuItem() : ZKIMenuItem(ui::L("Search by City"), Filter::Shown) {}

void ZKICitiesRadiosMenuItem::subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock) {
    const auto country = this->country();
    SubMenus children;
    // Without an identifier there is nothing to look up; the completion still runs, with an empty
    // list and no error.
    if (country->countryID) {
        ZKXDataProvider::allCitiesForCountryCode(*country->countryID, [&](const ENTList<ENTCity>& cities) {
            children.reserve(cities.size());
            for (const auto& city : cities) {
                // A city needs an identifier to make its list, whereas one without a name stays,
                // with an empty name.
                if (!city || !city->cityID) continue;
                auto item = ZKIRadiosCityMenuItem::menuForCity(*city->cityID, city->name.value_or(""));
                item->setCountry(country);
                children.emplace_back(std::move(item));
            }
        });
    }
    if (completion) completion(children);
}

std::optional<std::string> ZKICitiesRadiosMenuItem::contentDescription() const {
    return ui::L("Search by Cities in %@", {countryName()});
}
