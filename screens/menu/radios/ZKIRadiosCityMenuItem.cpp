#include "screens/menu/radios/ZKIRadiosCityMenuItem.h"

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "platform/ui/resources/Localization.h"
#include "screens/menu/ZKIRadioItem.h"

ZKIRadiosCityMenuItem::ZKIRadiosCityMenuItem(std::int64_t cityID, std::string name)
    : ZKIMenuItem(name, Filter::Shown), cityID_(cityID), name_(std::move(name)) {}

void ZKIRadiosCityMenuItem::subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock) {
    const auto rows = ZKIRadioItem::subMenusWithRadios(ZKXDataProvider::allRadiosFromCity(cityID_));
    if (completion) completion(rows);
}

std::optional<std::string> ZKIRadiosCityMenuItem::contentDescription() const {
    return ui::L("Search by City in %@", {name_});
}
