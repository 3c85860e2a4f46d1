/*
 * Reads the countries from the catalogue and turns each into a radios menu bound to it. The
 * callback writes to a local list by reference, so the lookup has to call it before returning; the
 * completion then gets the finished list, or an empty one if nothing was added.
 */
#include "screens/menu/radios/ZKICountriesRadiosMenuItem.h"

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "platform/text/Text.h"
#include "platform/ui/resources/Localization.h"
#include "screens/menu/radios/ZKIRadioLeftMenuItem.h"

ZKICountriesRadiosMenuItem::ZKICountriesRadiosMenuItem()
    : ZKIMenuItem(ui::L("Search by Country"), Filter::Shown) {}

ZKIMenuItem::SubMenus ZKICountriesRadiosMenuItem::createSubMenusForCountries(
    const std::vector<std::shared_ptr<ENTCountry>>& countries) {
    SubMenus children;
    children.reserve(countries.size());
    for (const auto& country : countries) {
        if (!country) continue;
        auto menu = std::make_shared<ZKIRadioLeftMenuItem>();
        // Replaces the name the menu was constructed with; a country without a name gives an empty
        // one.
        menu->setMenuItemName(country->name.value_or(""));
        menu->setCountry(country);
        // The image name comes from the code, "FR" giving "fr"; without a code no image name is
        // set here.
        if (country->countryCode)
            menu->setMenuItemImageResourceName(platform::asciiLowercased(*country->countryCode));
        // Left on, each country's menu would offer the search by country again, and the menus
        // could nest without end.
        menu->setHasSearchByCountry(false);
        children.emplace_back(std::move(menu));
    }
    return children;
}

void ZKICountriesRadiosMenuItem::subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock) {
    SubMenus children;
    ZKXDataProvider::allCountriesOnComplete([&children](const ENTList<ENTCountry>& countries) {
        children = createSubMenusForCountries(countries);
    });
    if (completion) completion(children);
}

std::optional<std::string> ZKICountriesRadiosMenuItem::contentDescription() const {
    return ui::L("Search by Country");
}
