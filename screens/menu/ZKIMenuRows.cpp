/*
 * Gives one view over two kinds of storage: when a source is set it answers everything, otherwise
 * the held items do. Iteration and subMenus() go through at(), so its bounds check covers them as
 * well.
 */
#include "screens/menu/ZKIMenuRows.h"

#include <stdexcept>
#include <variant>

#include "ZKXDataProvider/StringUtils.h"
#include "screens/menu/ZKIStreamableMenuItem.h"

ZKIMenuRows::ZKIMenuRows(const ZKIMenuItem::SubMenus& subMenus) {
    for (const auto& subMenu : subMenus) {
        // Null items are dropped too, so positions can shift: an item, a section and an item
        // become rows 0 and 1.
        if (const auto* item = std::get_if<Item>(&subMenu); item && *item) items_.push_back(*item);
    }
}

ZKIMenuRows::Item ZKIMenuRows::at(std::size_t index) const {
    if (index >= size()) throw std::out_of_range("ZKIMenuRows: no row " + std::to_string(index));
    return source_ ? source_->at(index) : items_[index];
}

ZKIMenuRows ZKIMenuRows::filtered(std::string_view part) const {
    if (source_) return ZKIMenuRows(source_->filtered(part));
    std::vector<Item> kept;
    for (const auto& item : items_) {
        if (StringUtils::containsIgnoringCaseAndDiacritics(item->menuItemName(), part)) kept.push_back(item);
    }
    return ZKIMenuRows(std::move(kept));
}

ZKIMenuRows::Objects ZKIMenuRows::playableObjectsFrom(std::size_t index) const {
    // Unlike at(), an index past the end gives an empty list.
    if (source_) return index < source_->size() ? source_->playableObjectsFrom(index) : Objects{};
    Objects objects;
    for (auto i = index; i < items_.size(); ++i) {
        // Rows that cannot play are skipped: from index 1 of playable, plain, playable, only the
        // last row's object comes back.
        if (const auto playable = std::dynamic_pointer_cast<ZKIStreamableMenuItem>(items_[i]))
            objects.push_back(playable->streamableObject());
    }
    return objects;
}

ZKIMenuItem::SubMenus ZKIMenuRows::subMenus() const {
    ZKIMenuItem::SubMenus all;
    all.reserve(size());
    for (const auto& item : *this) all.emplace_back(item);
    return all;
}
