/*
 * Builds a grid cell's views in code and keeps them in step with the object it shows. The nib's
 * factory makes the cell as a shared object first and then runs build(), since the delete button's
 * target needs a weak pointer to it. The page then calls configureWith for the picture, title,
 * delete button and delegate, and separately updateToSelect or updateToUnSelect for the frame and
 * bar. The view tree owns the views and the cell holds them weakly, so the methods that run after
 * build() check each one before use.
 */
#include "screens/home/ZKITabListCollectionViewCell.h"

#include "ZKXDataProvider/entities/ENTRadio.h"
#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/QuicksandTypeface.h"
#include "kit/ZKIQuickSandBoldLabel.h"
#include "platform/SharedFrom.h"
#include "platform/services/ImageLoader.h"
#include "platform/ui/controllers/Nib.h"
#include "platform/ui/resources/ImageCatalog.h"

namespace {

using ui::Edge;

constexpr double kCellBarHeight = 26;
constexpr double kFrameWidth = 3;
constexpr double kDeleteSize = 26;

}  // namespace

void ZKITabListCollectionViewCell::registerScenes() {
    ui::Nib::registerNib(kNibName, [](ui::Responder*) {
        // The frame is just a starting size; the pins made in build() tie the content to whatever
        // size the cell gets later.
        auto cell = std::make_shared<ZKITabListCollectionViewCell>(ui::Rect{0, 0, 100, 100});
        cell->build();
        return std::vector<std::shared_ptr<ui::View>>{cell};
    });
}

std::shared_ptr<ZKITabListCollectionViewCell> ZKITabListCollectionViewCell::fromNib() {
    // Registers the nib on first use, so a caller need not have run registerScenes() before.
    if (!ui::Nib::exists(kNibName)) registerScenes();
    return ui::Nib::loadLast<ZKITabListCollectionViewCell>(kNibName);
}

void ZKITabListCollectionViewCell::build() {
    const auto& content = contentView();
    content->setBackgroundColor(ui::Color::white());

    auto cover = std::make_shared<ui::ImageView>(ui::ImageCatalog::named(kPlaceholderImage));
    cover->setContentMode(ui::ContentMode::AspectFill);
    cover->setClipsToBounds(true);
    // Added before the frame, bar and delete button so that they lie over the artwork.
    content->addSubview(cover);
    for (const auto edge : {Edge::Leading, Edge::Trailing, Edge::Top, Edge::Bottom}) cover->pin(edge);
    coverImageView_ = cover;

    // The frame of the playing cell: its left, top and right edges; the bar closes it below.
    const auto frameView = [&](Edge along, Edge across) {
        // `across` names the thin dimension: Width gives a vertical strip pinned to top and
        // bottom, Height a horizontal one pinned to both sides.
        auto view = std::make_shared<ui::View>();
        view->setBackgroundColor(OrbelinColors::mainRedColor());
        view->setHidden(true);
        content->addSubview(view);
        view->pin(along);
        view->pin(across == Edge::Width ? Edge::Top : Edge::Leading);
        view->pin(across == Edge::Width ? Edge::Bottom : Edge::Trailing);
        view->pin(across, kFrameWidth);
        return view;
    };
    leftView_ = frameView(Edge::Leading, Edge::Width);
    rigthView_ = frameView(Edge::Trailing, Edge::Width);
    topView_ = frameView(Edge::Top, Edge::Height);

    auto bar = std::make_shared<ui::View>();
    content->addSubview(bar);
    bar->pin(Edge::Leading);
    bar->pin(Edge::Trailing);
    bar->pin(Edge::Bottom);
    bar->pin(Edge::Height, kCellBarHeight);
    bottomView_ = bar;

    auto title = LabelStyle{kQuicksandBold, 12, ui::Color::white(), ui::TextAlignment::Center}
                     .make<ZKIQuickSandBoldLabel>("", "");
    bar->addSubview(title);
    title->pin(Edge::Leading, 4);
    title->pin(Edge::Trailing, 4);
    title->pin(Edge::Top);
    title->pin(Edge::Bottom);
    titleLabel_ = title;

    auto remove = std::make_shared<ui::Button>(ui::Rect{0, 0, kDeleteSize, kDeleteSize});
    remove->setImage(ui::ImageCatalog::named(kDeleteImage));
    // Insets of 4 leave 18 of the 26 points for the image, and a radius of half the side, 13,
    // makes the background a circle.
    remove->setImageEdgeInsets({4, 4, 4, 4});
    remove->setBackgroundColor(OrbelinColors::deleteButtonBackgroundColor());
    remove->layer().setCornerRadius(kDeleteSize / 2);
    remove->setHidden(true);
    content->addSubview(remove);
    remove->pin(Edge::Top, 5);
    remove->pin(Edge::Trailing, 5);
    remove->pin(Edge::Width, kDeleteSize);
    remove->pin(Edge::Height, kDeleteSize);
    remove->addTarget(ui::TouchUpInside, platform::weakFrom(this),
                      &ZKITabListCollectionViewCell::deleteButtonAction);
    deleteButton_ = remove;

    // Both calls reach the views through the weak members and skip empty ones, so they must come
    // after the members are set.
    updateToUnSelect();
    nameOutlets("tabListCell");
}

void ZKITabListCollectionViewCell::nameOutlets(const std::string& prefix) {
    // The page names the outlets again for each row, so a prefix "home.COUNTRY_TOP.grid.item.2"
    // gives "home.COUNTRY_TOP.grid.item.2.titleLabel".
    const std::pair<std::shared_ptr<ui::View>, const char*> outlets[] = {
        {coverImageView(), "coverImageView"},
        {titleLabel(), "titleLabel"},
        {deleteButton(), "deleteButton"},
        {bottomView(), "bottomView"},
    };
    for (const auto& [view, name] : outlets) {
        if (view) view->setTestId(prefix + "." + name);
    }
}

void ZKITabListCollectionViewCell::configureWith(
    const std::shared_ptr<ENTStreamableObject>& object, bool withDeleteButton,
    platform::WeakDelegate<ZKITabListCollectionViewCellDelegate> delegate) {
    object_ = object;
    delegate_ = std::move(delegate);
    if (const auto cover = coverImageView()) {
        const auto placeholder = ui::ImageCatalog::named(kPlaceholderImage);
        // A null object has no address and, like an empty address, ends in the placeholder branch
        // below.
        const auto* radio = dynamic_cast<const ENTRadio*>(object.get());
        const auto url = !object ? std::nullopt : radio ? radio->tvImageURL() : object->imageURL();
        if (url && !url->empty()) {
            platform::ImageLoader::shared()->setImage(cover, *url, placeholder);
        } else {
            // Cancelling comes first, so that a load begun for the object shown before cannot
            // replace the placeholder.
            platform::ImageLoader::shared()->cancel(*cover);
            cover->setImage(placeholder);
        }
    }
    if (const auto title = titleLabel()) title->setText(object ? object->title().value_or("") : "");
    if (const auto remove = deleteButton()) remove->setHidden(!withDeleteButton);
}

// Sets the same four views as updateToUnSelect, so either look can follow the other on a reused
// cell.
void ZKITabListCollectionViewCell::updateToSelect() {
    for (const auto& view : {leftView(), topView(), rigthView()})
        if (view) view->setHidden(false);
    if (const auto bar = bottomView()) {
        bar->setAlpha(1.0);
        bar->setBackgroundColor(OrbelinColors::mainRedColor());
    }
}

void ZKITabListCollectionViewCell::updateToUnSelect() {
    for (const auto& view : {leftView(), topView(), rigthView()})
        if (view) view->setHidden(true);
    if (const auto bar = bottomView()) {
        bar->setAlpha(0.8);
        bar->setBackgroundColor(OrbelinColors::mainGrayColor());
    }
}

void ZKITabListCollectionViewCell::deleteButtonAction() {
    // The object stays while the delegate runs, whatever it does to this cell.
    const auto object = object_;
    // The string must match the name the delegate's respondsToSelector answers to; the page lists
    // it there.
    delegate_.callOptional("deleteButtonPressedInStreamableObject:",
                           &ZKITabListCollectionViewCellDelegate::deleteButtonPressedInStreamableObject,
                           object);
}

// The object, the delegate and the playing look stay as they were, so the page has to configure
// the cell and choose its look after each dequeue.
void ZKITabListCollectionViewCell::prepareForReuse() {
    ui::CollectionViewCell::prepareForReuse();
    if (const auto cover = coverImageView()) {
        platform::ImageLoader::shared()->cancel(*cover);
        cover->setImage(ui::ImageCatalog::named(kPlaceholderImage));
    }
    if (const auto title = titleLabel()) title->setText("");
}

void ZKITabListCollectionViewCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    // This is a copy, written back when the size differs. The corners and radii in the path are
    // kept, and a shadow without a path is left alone.
    auto shadow = layer().shadow();
    if (shadow.path && shadow.path->rect != bounds()) {
        shadow.path->rect = bounds();
        layer().setShadow(shadow);
    }
}
