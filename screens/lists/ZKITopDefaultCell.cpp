/*
 * Registers a builder for a one-label table row and, on waking, gives the row its clear background
 * and localised message. The cell refers to the label weakly, so the content view has to hold it.
 */
#include "screens/lists/ZKITopDefaultCell.h"

#include <vector>

#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/ZKIQuickSandBoldLabel.h"
#include "platform/ui/controllers/Nib.h"
#include "platform/ui/resources/Localization.h"

void ZKITopDefaultCell::registerScenes() {
    ui::Nib::registerNib(kNibName, [](ui::Responder*) {
        auto cell = std::make_shared<ZKITopDefaultCell>(ui::Rect{0, 0, 320, 64});
        auto message =
            LabelStyle{kQuicksandBold, 15, OrbelinColors::mainRedColor(), ui::TextAlignment::Center}
                .make<ZKIQuickSandBoldLabel>("topDefaultCell.messageLabel", "");
        cell->contentView()->addSubview(message);
        message->pinEdges({6, 20, 6, 20});
        cell->messageLabel_ = message;
        return std::vector<std::shared_ptr<ui::View>>{cell};
    });
}

void ZKITopDefaultCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    setBackgroundColor(ui::Color::clear());
    // A cell made through the inherited constructor, without the builder, has no label and gets
    // only the background.
    if (const auto message = messageLabel()) {
        message->setNumberOfLines(0);
        message->setText(ui::L(kMessage));
    }
}
