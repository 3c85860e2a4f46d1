/*
 * Supplies the default behaviour that the kinds of menu item inherit. Children can be asked for as
 * a list or as rows, and the default row request is answered by wrapping the list. The static
 * helpers turn mixed texts, items and sections into such a list, and the country getters fall back
 * step by step when nothing is set.
 */
#include "screens/menu/ZKIMenuItem.h"

#include "ZKXDataProvider/entities/ENTCountry.h"
#include "platform/ui/resources/Localization.h"
#include "screens/menu/ZKIMenuRows.h"
#include "services/ZKUDefaults.h"

ZKIMenuItem::ZKIMenuItem(std::string menuItemName, Filter filter)
    : menuItemName_(std::move(menuItemName)), hasSearch_(filter == Filter::Shown) {}

std::shared_ptr<ZKIMenuItem> ZKIMenuItem::menuItemWithName(std::string name) {
    return std::make_shared<ZKIMenuItem>(std::move(name));
}

std::vector<ZKIMenuItem::Element> ZKIMenuItem::localizedArrayString(const std::vector<Element>& elements) {
    std::vector<Element> localized;
    localized.reserve(elements.size());
    for (const auto& element : elements) {
        if (const auto* text = std::get_if<std::string>(&element)) {
            localized.emplace_back(ui::L(*text));
        } else {
            // Items are shared, not cloned, and a section is copied with the same items in it;
            // their names stay as they are.
            localized.push_back(element);
        }
    }
    return localized;
}

ZKIMenuItem::SubMenus ZKIMenuItem::localizedSubMenusWithStringsAndItems(
    const std::vector<Element>& elements) {
    SubMenus subMenus;
    subMenus.reserve(elements.size());
    // The localised list is a temporary owned by this loop, so its elements can be moved out
    // without touching the caller's. For example, a text, an item and a section of two give three
    // children, the section counting as one.
    for (auto& element : localizedArrayString(elements)) {
        if (auto* text = std::get_if<std::string>(&element)) {
            subMenus.emplace_back(menuItemWithName(std::move(*text)));
        } else if (auto* item = std::get_if<std::shared_ptr<ZKIMenuItem>>(&element)) {
            subMenus.emplace_back(std::move(*item));
        } else {
            subMenus.emplace_back(std::get<Section>(std::move(element)));
        }
    }
    return subMenus;
}

void ZKIMenuItem::subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock) {
    if (completion) completion({});
}

void ZKIMenuItem::rowsWithCompletionBlock(RowsBlock completion, ErrorBlock onError) {
    subMenusWithCompletionBlock(
        [completion = std::move(completion)](const SubMenus& subMenus) {
            // The rows live only for this call; a receiver that needs them longer must copy them.
            if (completion) completion(ZKIMenuRows(subMenus));
        },
        std::move(onError));
}

// A kind that answers subMenusWithCompletionBlock() this way must override
// rowsWithCompletionBlock(), since the default version of that calls back into
// subMenusWithCompletionBlock() and the two would recurse without end.
void ZKIMenuItem::subMenusFromRows(CompletionBlock completion, ErrorBlock onError) {
    rowsWithCompletionBlock(
        [completion = std::move(completion)](const ZKIMenuRows& rows) {
            if (completion) completion(rows.subMenus());
        },
        std::move(onError));
}

std::shared_ptr<ENTCountry> ZKIMenuItem::country() const {
    return country_ ? country_ : ZKUDefaults::currentCountry();
}

std::string ZKIMenuItem::countryName() const {
    // Looked up once, so the null check and the name concern the same country.
    const auto country = this->country();
    return country ? country->name.value_or("") : std::string();
}
