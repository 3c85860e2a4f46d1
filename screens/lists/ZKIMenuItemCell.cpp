/*
 * Builds a 64-point menu row once and refills it for each item it is given. registerScenes() puts
 * a factory in the nib registry, and build() creates the subviews, which the content view owns
 * while the cell holds them weakly; hence the null checks. configureCellWithMenuItem() picks the
 * artwork first, because the layout, artwork with titles or one wide label, depends on whether an
 * image resulted. It then sets the rank and the accessory, and showAccessory() leaves in
 * streamableObject_ the object that a later tap on the toggle adds or removes.
 */
#include "screens/lists/ZKIMenuItemCell.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/ZKIQuickSandBoldLabel.h"
#include "kit/ZKIQuickSandRegularLabel.h"
#include "platform/Log.h"
#include "platform/SharedFrom.h"
#include "platform/services/ImageLoader.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/PathContainment.h"
#include "platform/storage/Paths.h"
#include "platform/text/URL.h"
#include "platform/ui/app/Version.h"
#include "platform/ui/controllers/Nib.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "platform/ui/resources/ImageHeader.h"
#include "screens/menu/ZKIPodcastMenuItem.h"
#include "screens/menu/ZKIStreamableMenuItem.h"
#include "screens/menu/ZKITopMenuItem.h"
#include "services/ZKUFavoritesManager.h"

namespace {

using ui::Edge;

constexpr double kItemImageSize = 48;
constexpr double kImageLeft = 12;
// Kept free at the trailing edge for the accessory: the 44-point toggle sits 6 points in and so
// takes 50, which leaves 2 points between it and the titles.
constexpr double kAccessoryWidth = 52;
// The title's top in its 40-point group when it has no subtitle under it.
constexpr double kCentredTitleTop = 10;
// An artwork file larger than this is not one the application wrote.
constexpr std::uintmax_t kMaximumImageFileBytes = 4 * 1024 * 1024;

bool hasContent(const std::optional<std::string>& text) {
    return text && !text->empty();
}

// The raster image of a file of the application's own folders; none for any other file.
std::optional<ui::Image> applicationFileImage(const std::string& path) {
    std::error_code error;
    // canonical() resolves links and ".." and fails when nothing exists at the path, so the folder
    // checks below compare the file's real location and not the spelling of the address.
    const auto file = std::filesystem::canonical(path, error);
    if (error || !std::filesystem::is_regular_file(file, error)) return std::nullopt;
    const bool own = platform::isInsideFolder(file, platform::Paths::documents()) ||
                     platform::isInsideFolder(file, platform::Paths::caches()) ||
                     platform::isInsideFolder(file, platform::Paths::resources());
    if (!own) {
        platform::log("ZKIMenuItemCell: refused an image outside the application's folders");
        return std::nullopt;
    }
    // A failed file_size() returns the largest uintmax_t, so it is refused by either half of this
    // test. The size is checked before read() so that a huge file is not brought into memory.
    if (std::filesystem::file_size(file, error) > kMaximumImageFileBytes || error) return std::nullopt;
    const auto bytes = platform::AtomicFile::read(file);
    // The format is judged from the bytes and not from the file's extension; an unreadable file
    // and an unknown format both end in no image.
    const auto header = bytes ? ui::ImageHeader::raster(*bytes) : std::nullopt;
    if (!header) return std::nullopt;
    return ui::Image::file(file.string(), header->pixels);
}

}  // namespace

// ---- Nib ----------------------------------------------------------------------------------------

void ZKIMenuItemCell::registerScenes() {
    ui::Nib::registerNib(kNibName, [](ui::Responder*) {
        auto cell = std::make_shared<ZKIMenuItemCell>(ui::Rect{0, 0, 320, kRowHeight});
        // build() waits until make_shared has given the cell an owner, because it takes a weak
        // reference to this for the toggle's target.
        cell->build();
        return std::vector<std::shared_ptr<ui::View>>{cell};
    });
}

std::shared_ptr<ZKIMenuItemCell> ZKIMenuItemCell::fromNib() {
    if (!ui::Nib::exists(kNibName)) registerScenes();
    return ui::Nib::loadLast<ZKIMenuItemCell>(kNibName);
}

void ZKIMenuItemCell::build() {
    const auto& content = contentView();

    auto image = std::make_shared<ui::ImageView>();
    image->setFrame({kImageLeft, (kRowHeight - kItemImageSize) / 2, kItemImageSize, kItemImageSize});
    image->setContentMode(ui::ContentMode::AspectFit);
    image->layer().setCornerRadius(6);
    content->addSubview(image);
    image->pin(Edge::Leading, kImageLeft);
    image->pin(Edge::CenterY);
    image->pin(Edge::Width, kItemImageSize);
    image->pin(Edge::Height, kItemImageSize);
    itemImage_ = image;

    // The rank over the artwork's lower left corner, on a shadow copy of itself.
    auto shadow =
        LabelStyle{kQuicksandBold, 22, ui::Color::rgb255(0, 0, 0, 0.85)}.make<ZKIQuickSandBoldLabel>("", "");
    auto number = LabelStyle{kQuicksandBold, 22, ui::Color::white()}.make<ZKIQuickSandBoldLabel>("", "");
    // The shadow is added first so that the number is drawn over it. The number starts at 12 + 4 =
    // 16 and, 44 wide, ends with the artwork at 60; its top is (64 + 48) / 2 - 27 = 29, so its 26
    // points end at 55, one above the artwork's bottom edge at 56. The shadow lies 1.5 points
    // further along both ways.
    for (const auto& [label, offset] : {std::pair{shadow, 1.5}, std::pair{number, 0.0}}) {
        content->addSubview(label);
        label->pin(Edge::Leading, kImageLeft + 4 + offset);
        label->pin(Edge::Width, kItemImageSize - 4);
        label->pin(Edge::Top, (kRowHeight + kItemImageSize) / 2 - 27 + offset);
        label->pin(Edge::Height, 26);
    }
    numberShadow_ = shadow;
    numberLabel_ = number;

    auto titles = std::make_shared<ui::View>(ui::Rect{72, 12, 196, 40});
    content->addSubview(titles);
    // The group starts at 12 + 48 + 12 = 72 and in a 320-point row ends at 320 - 52 = 268, which
    // gives the 196 points of the frame above. It is pinned to the artwork, so the artwork has to
    // be in the content view first.
    titles->pin(Edge::Leading, image, Edge::Trailing, 12);
    titles->pin(Edge::Trailing, kAccessoryWidth);
    titles->pin(Edge::CenterY);
    titles->pin(Edge::Height, 40);
    titlesView_ = titles;

    auto name =
        LabelStyle{kQuicksandBold, 16, OrbelinColors::mainGrayColor()}.make<ZKIQuickSandBoldLabel>("", "");
    name->setFrame({0, 0, 196, 21});
    titles->addSubview(name);
    name->pin(Edge::Leading);
    name->pin(Edge::Trailing);
    // Kept because configureCellWithMenuItem() moves the title by this constraint; the subtitle
    // hangs from the title's bottom and moves along. At 0 the two fill the group exactly: 21 + 2 +
    // 17 = 40.
    itemNameTop_ = name->pin(Edge::Top);
    name->pin(Edge::Height, 21);
    itemName_ = name;

    auto subtitle = LabelStyle{kQuicksandRegular, 13, OrbelinColors::letterRadionAlarmColor()}
                        .make<ZKIQuickSandRegularLabel>("", "");
    titles->addSubview(subtitle);
    subtitle->pin(Edge::Leading);
    subtitle->pin(Edge::Trailing);
    subtitle->pin(Edge::Top, name, Edge::Bottom, 2);
    subtitle->pin(Edge::Height, 17);
    itemSubTitle_ = subtitle;

    auto single =
        LabelStyle{kQuicksandBold, 17, OrbelinColors::mainGrayColor()}.make<ZKIQuickSandBoldLabel>("", "");
    content->addSubview(single);
    single->pin(Edge::Leading, 20);
    single->pin(Edge::Trailing, kAccessoryWidth);
    single->pin(Edge::Top);
    single->pin(Edge::Bottom);
    noImageLabel_ = single;

    auto favorite = std::make_shared<ui::Button>(ui::Rect{270, 10, 44, 44});
    content->addSubview(favorite);
    favorite->pin(Edge::Trailing, 6);
    favorite->pin(Edge::CenterY);
    favorite->pin(Edge::Width, 44);
    favorite->pin(Edge::Height, 44);
    favorite->setImageEdgeInsets({10, 10, 10, 10});
    // The button is inside the cell, so a strong target would keep the cell alive through its own
    // subview.
    favorite->addTarget(ui::TouchUpInside, platform::weakFrom(this), &ZKIMenuItemCell::favoriteButtonAction);
    favoriteButton_ = favorite;

    auto arrow = std::make_shared<ui::ImageView>(ui::ImageCatalog::named(kDisclosureImage));
    arrow->setFrame({294, 24, 10, 16});
    arrow->setContentMode(ui::ContentMode::AspectFit);
    content->addSubview(arrow);
    arrow->pin(Edge::Trailing, 18);
    arrow->pin(Edge::CenterY);
    arrow->pin(Edge::Width, 10);
    arrow->pin(Edge::Height, 16);
    disclosureButton_ = arrow;

    auto hairline = std::make_shared<ui::View>(ui::Rect{0, kRowHeight - 1, 320, 1});
    hairline->setBackgroundColor(ui::Color::rgb255(228, 224, 224));
    content->addSubview(hairline);
    hairline->pin(Edge::Leading, kImageLeft);
    hairline->pin(Edge::Trailing);
    hairline->pin(Edge::Bottom);
    hairline->pin(Edge::Height, 1);

    nameOutlets("menuItemCell");
}

void ZKIMenuItemCell::nameOutlets(const std::string& prefix) {
    const std::pair<std::shared_ptr<ui::View>, const char*> outlets[] = {
        {itemImage(), "itemImage"},
        {itemName(), "itemName"},
        {itemSubTitle(), "itemSubTitle"},
        {titlesView(), "titlesView"},
        {noImageLabel(), "noImageLabel"},
        {numberLabel(), "numberLabel"},
        {numberShadow(), "numberShadow"},
        {favoriteButton(), "favoriteButton"},
        {disclosureButton(), "disclosureButton"},
    };
    for (const auto& [view, name] : outlets) {
        if (view) view->setTestId(prefix + "." + name);
    }
}

void ZKIMenuItemCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    setBackgroundColor(ui::Color::clear());
    if (const auto name = itemName()) initialItemNameLabelFrame_ = name->frame();
    // Done once per row and not at reuse, where a second mirroring would turn the arrow back.
    if (const auto arrow = disclosureButton(); arrow && Version::isRTL())
        arrow->setImage(arrow->image().mirrored());
}

void ZKIMenuItemCell::prepareForReuse() {
    ui::TableViewCell::prepareForReuse();
    if (const auto image = itemImage()) {
        platform::ImageLoader::shared()->cancel(*image);
        image->setImage({});
    }
}

// ---- Filling the row ----------------------------------------------------------------------------

ui::Image ZKIMenuItemCell::imageForResourceName(const std::string& name) {
    std::optional<ui::Image> image;
    // A file address is never looked up in the catalogue: when its file is refused, image stays
    // empty and the placeholder is returned. Other text is looked up only as a catalogue name.
    if (const auto url = platform::URL::URLWithString(name); url && url->isFileURL()) {
        image = applicationFileImage(url->path());
    } else if (auto named = ui::ImageCatalog::named(name)) {
        image = std::move(named);
    }
    return image ? *image : ui::ImageCatalog::named(kPlaceholderImage);
}

void ZKIMenuItemCell::showImage(const std::shared_ptr<ZKIMenuItem>& item) {
    const auto view = itemImage();
    if (!view) return;
    // A load started for the row's earlier item must not land over this one.
    platform::ImageLoader::shared()->cancel(*view);
    const auto placeholder = ui::ImageCatalog::named(kPlaceholderImage);
    // Set before the sources are tried, so a reused row drops its old artwork even when the item
    // has neither name nor address. A name wins over an address, and no download starts then.
    view->setImage(std::dynamic_pointer_cast<ZKIStreamableMenuItem>(item) ? placeholder : ui::Image());
    if (const auto& name = item->menuItemImageResourceName(); hasContent(name)) {
        view->setImage(imageForResourceName(*name));
    } else if (const auto& url = item->menuItemImageResourceURL(); hasContent(url)) {
        platform::ImageLoader::shared()->setImage(view, *url, placeholder);
    }
}

void ZKIMenuItemCell::configureCellWithMenuItem(const std::shared_ptr<ZKIMenuItem>& item, int row) {
    if (!item) return;
    showImage(item);

    const auto image = itemImage();
    // An address counts as an image before its download has finished, so the row does not change
    // layout when the artwork arrives. A playable item with neither name nor address still gets
    // the image layout through its placeholder.
    const bool withImage = (image && image->image()) || hasContent(item->menuItemImageResourceName()) ||
                           hasContent(item->menuItemImageResourceURL());
    for (const std::shared_ptr<ui::View>& view :
         {std::shared_ptr<ui::View>(image), std::shared_ptr<ui::View>(itemName()), titlesView()}) {
        if (view) view->setHidden(!withImage);
    }
    if (const auto single = noImageLabel()) {
        single->setHidden(withImage);
        if (!withImage) single->setText(item->menuItemName());
    }

    if (const auto name = itemName()) name->setText(item->menuItemName());
    const auto subtitleText = item->menuItemSubTitle().value_or("");
    if (const auto subtitle = itemSubTitle()) subtitle->setText(subtitleText);
    // Without a second line the title sits in the middle of the row.
    if (const auto top = itemNameTop_.lock()) top->setConstant(subtitleText.empty() ? kCentredTitleTop : 0);

    const bool ranked = dynamic_cast<const ZKITopMenuItem*>(item.get()) != nullptr;
    for (const auto& label : {numberLabel(), numberShadow()}) {
        if (!label) continue;
        label->setHidden(!ranked);
        if (ranked) label->setText(std::to_string(row + 1));
    }

    streamableObject_ = nullptr;
    showAccessory(*item);
}

void ZKIMenuItemCell::showAccessory(const ZKIMenuItem& item) {
    const int kind = item.accessoryKind();
    // Stays null for other kinds, for items of other types and for an item whose object is null;
    // the toggle is then hidden and a call of favoriteButtonAction() does nothing.
    std::shared_ptr<ENTStreamableObject> toggled;
    if (kind == ZKIMenuItem::kFavoriteToggle) {
        if (const auto* playable = dynamic_cast<const ZKIStreamableMenuItem*>(&item)) {
            toggled = playable->streamableObject();
        } else if (const auto* podcast = dynamic_cast<const ZKIPodcastMenuItem*>(&item)) {
            toggled = podcast->podcast();
        }
    }
    if (const auto arrow = disclosureButton()) arrow->setHidden(kind != ZKIMenuItem::kDisclosureIndicator);
    if (const auto favorite = favoriteButton()) {
        favorite->setHidden(!toggled);
        if (toggled) {
            const bool isFavorite = ZKUFavoritesManager::sharedManager()->isFavorite(toggled);
            favorite->setImage(
                ui::ImageCatalog::named(isFavorite ? kSelectedFavoriteImage : kUnselectedFavoriteImage));
        }
    }
    streamableObject_ = std::move(toggled);
}

void ZKIMenuItemCell::configCellWithTitle(const std::string& title) {
    // Changes just the title beside the artwork: noImageLabel and what is hidden stay as the last
    // configuration left them.
    if (const auto name = itemName()) name->setText(title);
}

void ZKIMenuItemCell::favoriteButtonAction() {
    if (!streamableObject_) return;
    // The object stays while the managers and the delegate run, whatever they do to this row.
    const auto object = streamableObject_;
    const auto favorites = ZKUFavoritesManager::sharedManager();
    // Asked anew at the tap and not taken from the icon, which may be out of date. The delegate is
    // told after the manager's call has returned, so an exception from the manager means that no
    // change is reported.
    if (favorites->isFavorite(object)) {
        favorites->removeFromFavorites(object, ZKUFavoritesManager::Synchronise::Yes);
        delegate_.callOptional("objectDidRemoveFromFavorites",
                               &ZKIMenuItemCellDelegate::objectDidRemoveFromFavorites);
    } else {
        favorites->addToFavorite(object, ZKUFavoritesManager::Synchronise::Yes);
        delegate_.callOptional("objectDidAddToFavorites", &ZKIMenuItemCellDelegate::objectDidAddToFavorites);
    }
}
