/*
 * Registers a builder for the suggestion cell, which wraps one image view that fills the content
 * view and can be renamed for each row.
 */
#include "app/player/ZKISuggestionPlayerCollectionViewCell.h"

#include "platform/ui/controllers/Nib.h"
#include "platform/ui/views/AutoLayout.h"

void ZKISuggestionPlayerCollectionViewCell::registerScenes() {
    ui::Nib::registerNib(kNibName, [](ui::Responder*) {
        auto cell = std::make_shared<ZKISuggestionPlayerCollectionViewCell>(ui::Rect{0, 0, 74, 74});
        auto cover = std::make_shared<ui::ImageView>(ui::Image());
        // AspectFill may draw past the edges of a cover that is not square, hence the clipping
        // below.
        cover->setContentMode(ui::ContentMode::AspectFill);
        cover->setClipsToBounds(true);
        AutoLayout::addExpandingSubview(*cell->contentView(), cover);
        cell->coverImageView_ = cover;
        // Needs coverImageView_ set, since it names nothing without a cover.
        cell->nameOutlets("suggestionCell");
        return std::vector<std::shared_ptr<ui::View>>{cell};
    });
}

void ZKISuggestionPlayerCollectionViewCell::nameOutlets(const std::string& prefix) {
    if (const auto cover = coverImageView()) cover->setTestId(prefix + ".coverImageView");
}
