/*
 * Builds a country row in code and registers the builder under the nib's name, so that a table can
 * load it like any nib. Each run of the builder makes a cell with its flag and label, and
 * populateCellWithCountry later fills the two for a given country.
 */
#include "screens/onboarding/ZKIOnBoardingCountryTableViewCell.h"

#include <vector>

#include "kit/LabelStyle.h"
#include "kit/ZKIQuickSandBoldLabel.h"
#include "platform/text/Text.h"
#include "platform/ui/controllers/Nib.h"
#include "platform/ui/resources/ImageCatalog.h"

namespace {

using ui::Edge;

constexpr double kOnBoardingFlagWidth = 27;
constexpr double kOnBoardingFlagHeight = 18;

}  // namespace

void ZKIOnBoardingCountryTableViewCell::registerScenes() {
    ui::Nib::registerNib(kNibName, [](ui::Responder*) {
        auto cell = std::make_shared<ZKIOnBoardingCountryTableViewCell>(ui::Rect{0, 0, 140, kRowHeight});
        const auto& content = cell->contentView();

        auto flag = std::make_shared<ui::ImageView>();
        flag->setTestId("onBoardingCountryCell.flagImageView");
        flag->setContentMode(ui::ContentMode::AspectFit);
        content->addSubview(flag);
        flag->pin(Edge::Leading, 10);
        flag->pin(Edge::CenterY);
        flag->pin(Edge::Width, kOnBoardingFlagWidth);
        flag->pin(Edge::Height, kOnBoardingFlagHeight);

        // Long names take a second line rather than an ellipsis.
        auto name = LabelStyle{kQuicksandBold, 13, ui::Color::white(), ui::TextAlignment::Natural, 2}
                        .make<ZKIQuickSandBoldLabel>("onBoardingCountryCell.countryLabel", "");
        content->addSubview(name);
        // The name starts at 10 + 27 + 8 = 45, which in a cell 140 wide leaves 140 - 45 - 6 = 89
        // for the text.
        name->pin(Edge::Leading, flag, Edge::Trailing, 8);
        name->pin(Edge::Trailing, 6);
        name->pin(Edge::Top);
        name->pin(Edge::Bottom);

        // The cell keeps only weak pointers to both views; the content view they were added to is
        // what keeps them alive.
        cell->flagImageView_ = flag;
        cell->countryLabel_ = name;
        cell->setBackgroundColor(ui::Color::clear());
        auto selected = std::make_shared<ui::View>();
        selected->setBackgroundColor(ui::Color::rgb255(255, 255, 255, 0.2));
        cell->setSelectedBackgroundView(selected);
        return std::vector<std::shared_ptr<ui::View>>{cell};
    });
}

void ZKIOnBoardingCountryTableViewCell::populateCellWithCountry(const ENTCountry& country) {
    // Both views are set even when the country lacks a value, so a reused row keeps nothing of its
    // former country. A code "FR" looks up the image "fr".
    if (auto label = countryLabel()) label->setText(country.name.value_or(""));
    if (auto flag = flagImageView())
        flag->setImage(ui::ImageCatalog::named(platform::asciiLowercased(country.countryCode.value_or(""))));
}
