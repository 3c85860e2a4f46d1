/*
 * Shows the stations of a radio list as radio rows, fetched and delivered within one call. The
 * list's stored name feeds the title, the description and the screen name.
 */
#include "screens/menu/radios/ZKIRadiosListMenuItem.h"

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "platform/text/Text.h"
#include "platform/ui/resources/Localization.h"
#include "screens/menu/ZKIRadioItem.h"

ZKIRadiosListMenuItem::ZKIRadiosListMenuItem() : ZKIMenuItem(std::string(), Filter::Shown) {}

ZKIRadiosListMenuItem::ZKIRadiosListMenuItem(std::shared_ptr<ENTRadioList> radioList)
    : ZKIMenuItem(ui::L(radioList ? radioList->name.value_or("") : std::string()), Filter::Shown),
      radioList_(std::move(radioList)) {}

std::string ZKIRadiosListMenuItem::listName() const {
    return radioList_ ? radioList_->name.value_or("") : std::string();
}

void ZKIRadiosListMenuItem::subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock) {
    SubMenus rows;
    // Without a list or its identifier the rows stay empty, and the completion still runs.
    if (radioList_ && radioList_->objectID)
        rows = ZKIRadioItem::subMenusWithRadios(ZKXDataProvider::allRadiosByList(*radioList_->objectID));
    if (completion) completion(rows);
}

std::optional<std::string> ZKIRadiosListMenuItem::contentDescription() const {
    return ui::L(listName());
}

std::optional<std::string> ZKIRadiosListMenuItem::screenName() const {
    // Built from the stored name, not the localised one, so it does not change with the language:
    // "Jazz" gives "MENU_JAZZ", and no list gives "MENU_".
    return "MENU_" + platform::asciiUppercased(listName());
}
