/*
 * Builds the two row layouts of the station list and fills them with a station or a text. Each
 * factory puts its labels and artwork view into the content view and leaves the cell only weak
 * references, so the view tree owns them. The fill methods lock a reference before use and skip a
 * part that the layout lacks: an info cell has neither artwork nor station label.
 */
#include "screens/alarm/ZKIAlarmRadioTableViewCell.h"

#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/QuicksandTypeface.h"
#include "kit/ZKIQuickSandRegularLabel.h"
#include "platform/services/ImageLoader.h"
#include "platform/ui/resources/ImageCatalog.h"

namespace {

using ui::Edge;

constexpr double kCellPadding = 16;
constexpr double kRadioImageSize = 32;

const LabelStyle kTextStyle{kQuicksandRegular, 15, ui::Color::black()};

}  // namespace

std::shared_ptr<ZKIAlarmRadioTableViewCell> ZKIAlarmRadioTableViewCell::makeInfoCell() {
    auto cell = std::make_shared<ZKIAlarmRadioTableViewCell>();
    auto info = kTextStyle.make<ZKIQuickSandRegularLabel>("alarmRadioCell.infoLabel", "");
    cell->contentView()->addSubview(info);
    info->pinEdges({0, kCellPadding, 0, kCellPadding});
    cell->infoLabel_ = info;
    return cell;
}

std::shared_ptr<ZKIAlarmRadioTableViewCell> ZKIAlarmRadioTableViewCell::makeRadioCell() {
    auto cell = std::make_shared<ZKIAlarmRadioTableViewCell>();
    const auto& content = cell->contentView();
    auto image = std::make_shared<ui::ImageView>();
    // The top of 6 centres the artwork in a 44-point row: (44 - 32) / 2 = 6. The pins below ask
    // for the same place and size.
    image->setFrame({kCellPadding, 6, kRadioImageSize, kRadioImageSize});
    image->setTestId("alarmRadioCell.radioImage");
    image->setContentMode(ui::ContentMode::AspectFit);
    image->layer().setCornerRadius(4);
    content->addSubview(image);
    image->pin(Edge::Leading, kCellPadding);
    image->pin(Edge::CenterY);
    image->pin(Edge::Width, kRadioImageSize);
    image->pin(Edge::Height, kRadioImageSize);
    cell->radioImage_ = image;

    auto title = kTextStyle.make<ZKIQuickSandRegularLabel>("alarmRadioCell.radioLabel", "");
    content->addSubview(title);
    // The leading inset is 16 + 32 + 12 = 60, which starts the title 12 points after the artwork.
    title->pinEdges({0, kCellPadding + kRadioImageSize + 12, 0, kCellPadding});
    cell->radioLabel_ = title;

    auto info = kTextStyle.make<ZKIQuickSandRegularLabel>("alarmRadioCell.infoLabel", "");
    info->setAlignment(ui::TextAlignment::Right);
    content->addSubview(info);
    info->pinEdges({0, kCellPadding, 0, kCellPadding});
    cell->infoLabel_ = info;
    return cell;
}

void ZKIAlarmRadioTableViewCell::populateCellWithRadio(const ENTRadio& radio) {
    if (auto image = radioImage()) {
        auto& loader = *platform::ImageLoader::shared();
        // Cancelled even when the new station has no artwork, so that a late image of the previous
        // station can't replace the placeholder.
        loader.cancel(*image);
        const auto placeholder = ui::ImageCatalog::named(kPlaceholderImage);
        image->setImage(placeholder);
        if (const auto url = radio.imageURL(); url && !url->empty())
            loader.setImage(image, *url, placeholder);
    }
    // A station without a title empties the label, so no earlier title stays in it.
    if (auto title = radioLabel()) title->setText(radio.title().value_or(""));
    if (auto info = infoLabel()) info->setTextColor(OrbelinColors::letterRadionAlarmColor());
}

void ZKIAlarmRadioTableViewCell::populateCellWithTitle(const std::string& text) {
    if (auto info = infoLabel()) {
        info->setAlignment(ui::TextAlignment::Center);
        info->setNumberOfLines(0);
        info->setText(text);
    }
}

void ZKIAlarmRadioTableViewCell::populateCellWithInfo(const std::string& text) {
    if (auto info = infoLabel()) info->setText(text);
}

void ZKIAlarmRadioTableViewCell::populateCellWithButton(const std::string& text) {
    if (auto info = infoLabel()) info->setText(text);
}
