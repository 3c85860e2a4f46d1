/*
 * Builds a row from a factory and refills it for one country after another. The factory hands the
 * flag and name views to the content view and leaves the cell only weak references, which
 * populateCellWithCountry checks before it writes. Selection and reuse touch just the background
 * and the accessory, so a recycled row keeps its old flag and name until it is populated again.
 */
#include "screens/settings/ZKICountrySelectionCell.h"

#include <vector>

#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/ZKIQuickSandRegularLabel.h"
#include "platform/text/Text.h"
#include "platform/ui/controllers/Nib.h"
#include "platform/ui/resources/ImageCatalog.h"

namespace {

using ui::Edge;

constexpr double kFlagWidth = 30;
constexpr double kFlagHeight = 20;

}  // namespace

void ZKICountrySelectionCell::registerScenes() {
    ui::Nib::registerNib(kNibName, [](ui::Responder*) {
        auto cell = std::make_shared<ZKICountrySelectionCell>(ui::Rect{0, 0, 320, 44});
        const auto& content = cell->contentView();

        auto flag = std::make_shared<ui::ImageView>();
        flag->setTestId("countryCell.countryFlagImageView");
        flag->setContentMode(ui::ContentMode::AspectFit);
        content->addSubview(flag);
        flag->pin(Edge::Leading, 16);
        flag->pin(Edge::CenterY);
        flag->pin(Edge::Width, kFlagWidth);
        flag->pin(Edge::Height, kFlagHeight);

        auto name =
            LabelStyle{kQuicksandRegular, 16, OrbelinColors::mainGrayColor()}.make<ZKIQuickSandRegularLabel>(
                "countryCell.countryNameLabel", "");
        content->addSubview(name);
        // The name starts 60 points from the leading edge: 16 of margin, 30 of flag and 14 of gap.
        name->pin(Edge::Leading, flag, Edge::Trailing, 14);
        name->pin(Edge::Trailing, 8);
        name->pin(Edge::Top);
        name->pin(Edge::Bottom);

        cell->countryFlagImageView_ = flag;
        cell->countryNameLabel_ = name;
        cell->setBackgroundColor(ui::Color::white());
        // Selected, the row stays white: the checkmark shows the choice.
        cell->setSelectedBackgroundView(nullptr);
        return std::vector<std::shared_ptr<ui::View>>{cell};
    });
}

void ZKICountrySelectionCell::populateCellWithCountry(const ENTCountry& country) {
    // Both views are written on each call, even for a country without a name or code, so nothing
    // of the row's former country remains.
    if (auto label = countryNameLabel()) label->setText(country.name.value_or(""));
    if (auto flag = countryFlagImageView())
        flag->setImage(ui::ImageCatalog::named(platform::asciiLowercased(country.countryCode.value_or(""))));
}

void ZKICountrySelectionCell::setSelected(bool selected, bool animated) {
    // The base class goes first, so the white background and the accessory set here have the last
    // word.
    ui::TableViewCell::setSelected(selected, animated);
    setBackgroundColor(ui::Color::white());
    setAccessory(selected ? ui::CellAccessory::Checkmark : ui::CellAccessory::None);
}

void ZKICountrySelectionCell::prepareForReuse() {
    ui::TableViewCell::prepareForReuse();
    setBackgroundColor(ui::Color::white());
    setAccessory(ui::CellAccessory::None);
}
