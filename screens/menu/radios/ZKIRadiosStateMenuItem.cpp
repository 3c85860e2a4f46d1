#include "screens/menu/radios/ZKIRadiosStateMenuItem.h"

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "platform/ui/resources/Localization.h"
#include "screens/menu/ZKIRadioItem.h"

ZKIRadiosStateMenuItem::ZKIRadiosStateMenuItem(std::shared_ptr<ENTState> state)
    : ZKIMenuItem(state ? state->name.value_or("") : std::string(), Filter::Shown),
      state_(std::move(state)) {}

void ZKIRadiosStateMenuItem::subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock) {
    SubMenus rows;
    if (state_ && state_->objectID)
        rows = ZKIRadioItem::subMenusWithRadios(ZKXDataProvider::allRadiosFromState(*state_->objectID));
    if (completion) completion(rows);
}

std::optional<std::string> ZKIRadiosStateMenuItem::contentDescription() const {
    return ui::L("State/Region - %@", {menuItemName()});
}
