/*
 * Turns the states of this item's country into child menus, one ZKIRadiosStateMenuItem per state,
 * and hands them over before the load returns. subMenusWithStates does the building and
 * subMenusWithCompletionBlock the lookup.
 */
#include "screens/menu/radios/ZKIStateCountryMenuItem.h"

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "platform/ui/resources/Localization.h"
#include "screens/menu/radios/ZKIRadiosStateMenuItem.h"

ZKIStateCountryMenuItem::ZKIStateCountryMenuItem()
    : ZKIMenuItem(ui::L("Search by State/Region"), Filter::Shown) {}

ZKIMenuItem::SubMenus ZKIStateCountryMenuItem::subMenusWithStates(
    const std::vector<std::shared_ptr<ENTState>>& states) const {
    const auto country = this->country();
    SubMenus children;
    children.reserve(states.size());
    for (const auto& state : states) {
        // Null states are left out, so the result may be shorter than the reserved size.
        if (!state) continue;
        auto item = ZKIRadiosStateMenuItem::createRadiosStateMenuItemWithState(state);
        // The factory takes only the state, so the country has to be set separately.
        item->setCountry(country);
        children.emplace_back(std::move(item));
    }
    return children;
}

void ZKIStateCountryMenuItem::subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock) {
    const auto countryID = country()->countryID;
    // A country without an identifier is not looked up; the completion then gets an empty list.
    const auto children =
        countryID ? subMenusWithStates(ZKXDataProvider::allStatesByCountry(*countryID)) : SubMenus{};
    if (completion) completion(children);
}

std::optional<std::string> ZKIStateCountryMenuItem::contentDescription() const {
    return ui::L("State/Region - %@", {countryName()});
}
