/*
 * Assembles the radios menu as a list of child items, chosen by the stored state, the country's
 * use of states and hasSearchByCountry_. Most children pass through one helper that gives them the
 * country. The finished list goes through localizedSubMenusWithStringsAndItems and reaches the
 * completion in the same call.
 */
#include "screens/menu/radios/ZKIRadioLeftMenuItem.h"

#include <memory>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "kit/ZKITasksManager.h"
#include "platform/ui/resources/Localization.h"
#include "screens/menu/radios/ZKICitiesRadiosMenuItem.h"
#include "screens/menu/radios/ZKICountriesRadiosMenuItem.h"
#include "screens/menu/radios/ZKICountryGenresMenuItem.h"
#include "screens/menu/radios/ZKINearRadiosMenuItem.h"
#include "screens/menu/radios/ZKIPopularRadiosMenuItem.h"
#include "screens/menu/radios/ZKIPopularRadiosStateMenuItem.h"
#include "screens/menu/radios/ZKIRadiosListMenuItem.h"
#include "screens/menu/radios/ZKIStateCountryMenuItem.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUDeviceInfo.h"

namespace {

// The stored state, when it lies in `country`.
std::shared_ptr<ENTState> storedStateOf(const ENTCountry& country) {
    auto state = ZKXDataProvider::stateById(ZKUDefaults::currentStateId());
    // Both country identifiers must be present as well as equal, so two missing ones do not count
    // as a match. A stored state of country 5 is ignored in the menu of country 7.
    if (!state || !state->countryID || !country.countryID || *state->countryID != *country.countryID)
        return nullptr;
    return state;
}

}  // namespace

ZKIRadioLeftMenuItem::ZKIRadioLeftMenuItem() : ZKIMenuItem(ui::L("Radios")) {}

void ZKIRadioLeftMenuItem::subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock) {
    // Read once: the children list the country this menu shows now.
    const auto country = this->country();
    std::vector<Element> children;
    // Sets the country on the item before storing it, which is how items made without a country,
    // such as the plain popular list, get theirs.
    const auto add = [&children, &country](std::shared_ptr<ZKIMenuItem> item) {
        item->setCountry(country);
        children.emplace_back(std::move(item));
    };
    if (const auto state = storedStateOf(*country)) {
        add(std::make_shared<ZKIPopularRadiosStateMenuItem>(state));
        // The country goes to the constructor here so that the title names it and the row can be
        // told from the state's list above.
        add(std::make_shared<ZKIPopularRadiosMenuItem>(country));
    } else {
        add(std::make_shared<ZKIPopularRadiosMenuItem>());
    }
    add(std::make_shared<ZKICountryGenresMenuItem>());
    add(std::make_shared<ZKICitiesRadiosMenuItem>());
    // In a country's own menu without a stored state, the list ends with three children (popular,
    // genres, cities) or four with this one.
    if (country->use_states) add(std::make_shared<ZKIStateCountryMenuItem>());
    if (hasSearchByCountry_) {
        if (!ZKUDeviceInfo::currentCountryIsChina()) add(std::make_shared<ZKICountriesRadiosMenuItem>());
        // Appended directly, because the helper would give it this menu's country.
        children.emplace_back(std::make_shared<ZKINearRadiosMenuItem>());
        for (const auto& list : ZKXDataProvider::allRadioLists()) {
            if (list) add(std::make_shared<ZKIRadiosListMenuItem>(list));
        }
    } else {
        ZKITasksManager::sharedManager()->completeTask(ZKITasksManager::kTaskLocation);
    }
    const auto subMenus = localizedSubMenusWithStringsAndItems(children);
    if (completion) completion(subMenus);
}

std::optional<std::string> ZKIRadioLeftMenuItem::contentDescription() const {
    return ui::L("Search Radios in %@", {countryName()});
}
