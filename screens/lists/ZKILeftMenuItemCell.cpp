/*
 * Builds the tablet menu's row and switches it between its plain and chosen looks. make() lays out
 * the icon and the title, configureWithMenuItem() fills them from an item and keeps the untinted
 * image, and updateToSelected() makes each tint from that kept image. A row is therefore
 * configured first and given its look afterwards.
 */
#include "screens/lists/ZKILeftMenuItemCell.h"

#include "kit/Color.h"
#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/ZKIQuickSandRegularLabel.h"
#include "platform/services/ImageLoader.h"
#include "platform/ui/resources/ImageCatalog.h"

namespace {

using ui::Edge;

constexpr double kIconTop = 14;
constexpr double kTitleHeight = 18;

}  // namespace

std::shared_ptr<ZKILeftMenuItemCell> ZKILeftMenuItemCell::make() {
    auto cell = std::make_shared<ZKILeftMenuItemCell>();
    cell->setBackgroundColor(ui::Color::clear());
    auto selected = std::make_shared<ui::View>();
    selected->setBackgroundColor(ui::Color::white());
    cell->setSelectedBackgroundView(selected);
    const auto& content = cell->contentView();

    auto icon = std::make_shared<ui::ImageView>(ui::Image());
    icon->setContentMode(ui::ContentMode::AspectFit);
    content->addSubview(icon);
    icon->pin(Edge::Top, kIconTop);
    icon->pin(Edge::CenterX);
    icon->pin(Edge::Width, kIconSize);
    icon->pin(Edge::Height, kIconSize);
    cell->menuItemImage_ = icon;

    auto title = LabelStyle{kQuicksandRegular, 13, ui::Color::white(), ui::TextAlignment::Center}
                     .make<ZKIQuickSandRegularLabel>("", "");
    content->addSubview(title);
    // The title spans 50 to 68 from the top of the row: 14 above the icon, 30 of icon, a gap of 6,
    // then 18 of title.
    title->pin(Edge::Top, icon, Edge::Bottom, 6);
    title->pin(Edge::Leading, 4);
    title->pin(Edge::Trailing, 4);
    title->pin(Edge::Height, kTitleHeight);
    cell->menuItemName_ = title;
    return cell;
}

void ZKILeftMenuItemCell::nameOutlets(const std::string& prefix) {
    if (const auto icon = menuItemImage()) icon->setTestId(prefix + ".icon");
    if (const auto title = menuItemName()) title->setTestId(prefix + ".title");
}

// The item must not be none, and the cell must come from make(), which creates the two views
// filled here.
void ZKILeftMenuItemCell::configureWithMenuItem(const std::shared_ptr<ZKIMenuItem>& item) {
    const auto icon = menuItemImage();
    const auto& name = item->menuItemImageResourceName();
    const auto& address = item->menuItemImageResourceURL();
    if (name && !name->empty()) {
        icon->setImage(ui::ImageCatalog::named(*name));
    } else if (address && !address->empty()) {
        platform::ImageLoader::shared()->setImage(icon, *address, ui::ImageCatalog::named("listPlaceholder"));
    }
    menuItemName()->setText(item->menuItemName());
    // Kept untinted so that each change of look starts from the resource image and not from an
    // earlier tint. A row without an image name stores an empty image, which also drops the one a
    // reused cell held.
    originalImage_ = name && !name->empty() ? ui::ImageCatalog::named(*name) : ui::Image();
}

void ZKILeftMenuItemCell::updateToSelected(bool selected) {
    const auto color = selected ? OrbelinColors::mainGrayColor() : ui::Color::white();
    menuItemName()->setTextColor(color);
    // An icon loaded from an address has no resource image to tint: it stays as loaded.
    if (originalImage_) menuItemImage()->setImage(Color::imageWithOverlayColor(originalImage_, color));
    setBackgroundColor(selected ? ui::Color::white() : ui::Color::clear());
}
