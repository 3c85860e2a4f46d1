/*
 * Looks up the identifiers of a state's stations and wraps them in rows for subMenusFromRows. The
 * state alone selects the stations; the item's country plays no part in the lookup.
 */
#include "screens/menu/radios/ZKIRadiosStateMenuItem.h"

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "platform/ui/resources/Localization.h"
#include "screens/menu/ZKIStationRows.h"

ZKIRadiosStateMenuItem::ZKIRadiosStateMenuItem(std::shared_ptr<ENTState> state)
    : ZKIMenuItem(state ? state->name.value_or("") : std::string(), Filter::Shown),
      state_(std::move(state)) {}

void ZKIRadiosStateMenuItem::subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) {
    subMenusFromRows(std::move(completion), std::move(onError));
}

void ZKIRadiosStateMenuItem::rowsWithCompletionBlock(RowsBlock completion, ErrorBlock) {
    std::vector<std::int64_t> radioIds;
    // Without a state identifier the lookup is skipped and the completion gets rows over an empty
    // list.
    if (state_ && state_->objectID) radioIds = ZKXDataProvider::radioIdsFromState(*state_->objectID);
    if (completion) completion(ZKIMenuRows(std::make_shared<ZKIStationRows>(std::move(radioIds), false)));
}

std::optional<std::string> ZKIRadiosStateMenuItem::contentDescription() const {
    return ui::L("State/Region - %@", {menuItemName()});
}
