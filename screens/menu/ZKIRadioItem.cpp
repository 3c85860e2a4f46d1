/*
 * Turns stations into rows and works out a row's subtitle from the object it holds at that moment,
 * so a changed flag or a replaced object shows at the next read.
 */
#include "screens/menu/ZKIRadioItem.h"

ZKIMenuItem::SubMenus ZKIRadioItem::subMenusWithRadios(const std::vector<std::shared_ptr<ENTRadio>>& radios,
                                                       bool subtitleHidden) {
    SubMenus rows;
    rows.reserve(radios.size());
    for (const auto& radio : radios) {
        // No row can be made from a null station, as the base constructor reads its title; the
        // result may then be shorter than the list.
        if (!radio) continue;
        auto row = radioItemWithRadio(radio);
        row->setSubtitleHidden(subtitleHidden);
        rows.emplace_back(std::move(row));
    }
    return rows;
}

std::optional<std::string> ZKIRadioItem::menuItemSubTitle() const {
    if (subtitleHidden()) return std::string();
    if (const auto radio = std::dynamic_pointer_cast<ENTRadio>(streamableObject()))
        return radio->cityAndFrequency().value_or("");
    return std::string();
}
