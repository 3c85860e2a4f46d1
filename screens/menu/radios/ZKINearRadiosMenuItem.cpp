/*
 * Builds station rows from the coordinates the location manager holds and passes them to the
 * completion in the same call.
 */
#include "screens/menu/radios/ZKINearRadiosMenuItem.h"

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/ZKXLocationManager.h"
#include "platform/ui/resources/Localization.h"
#include "screens/menu/ZKIRadioItem.h"

ZKINearRadiosMenuItem::ZKINearRadiosMenuItem() : ZKIMenuItem(ui::L("Search Near Me"), Filter::Shown) {}

void ZKINearRadiosMenuItem::subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock) {
    // The position is read at each load and not kept in the item, so a later load uses whatever
    // coordinates the manager holds by then.
    const auto& location = ZKXLocationManager::sharedManager();
    const auto rows = ZKIRadioItem::subMenusWithRadios(
        ZKXDataProvider::allNearRadios(location.latitude(), location.longitude()));
    if (completion) completion(rows);
}

std::optional<std::string> ZKINearRadiosMenuItem::contentDescription() const {
    return ui::L("Search Near Me");
}
