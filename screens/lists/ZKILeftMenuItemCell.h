#pragma once
// The row of the tablet's menu: the item's icon above its name. Chosen, the row is white with the
// icon and the name in the main grey; otherwise it is clear on the menu's dark background, icon and
// name white. The icon is the resource image of the item's image name (tinted to the look), or the
// item's image address loaded over "listPlaceholder" when it has no name.
//
// Test ids "<row>.icon" and "<row>.title" once nameOutlets() gives the row's prefix.
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>
#include <string>

#include "platform/ui/lists/TableView.h"
#include "platform/ui/resources/Image.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "screens/menu/ZKIMenuItem.h"

class ZKILeftMenuItemCell : public ui::TableViewCell {
public:
    static constexpr double kIconSize = 30;

    using ui::TableViewCell::TableViewCell;

    // A new row with its views.
    static std::shared_ptr<ZKILeftMenuItemCell> make();

    void configureWithMenuItem(const std::shared_ptr<ZKIMenuItem>& item);
    void updateToSelected(bool selected);
    void nameOutlets(const std::string& prefix);

    std::shared_ptr<ui::Label> menuItemName() const { return menuItemName_.lock(); }
    std::shared_ptr<ui::ImageView> menuItemImage() const { return menuItemImage_.lock(); }

private:
    std::weak_ptr<ui::Label> menuItemName_;
    std::weak_ptr<ui::ImageView> menuItemImage_;
    ui::Image originalImage_;
};
