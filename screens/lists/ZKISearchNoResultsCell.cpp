/*
 * Builds a two-label table row in code and then fills in its texts. registerScenes() stores a
 * builder under the nib name; the builder lays the labels out empty and leaves the cell with weak
 * references to them, so adding them to the content view is what keeps them alive. awakeFromNib()
 * later reaches the labels through those references and sets the localised texts.
 */
#include "screens/lists/ZKISearchNoResultsCell.h"

#include <vector>

#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/ZKIQuickSandBoldLabel.h"
#include "kit/ZKIQuickSandRegularLabel.h"
#include "platform/ui/controllers/Nib.h"
#include "platform/ui/resources/Localization.h"

void ZKISearchNoResultsCell::registerScenes() {
    ui::Nib::registerNib(kNibName, [](ui::Responder*) {
        using ui::Edge;
        auto cell = std::make_shared<ZKISearchNoResultsCell>(ui::Rect{0, 0, 320, 88});
        const auto& content = cell->contentView();

        auto noRadios =
            LabelStyle{kQuicksandBold, 16, OrbelinColors::mainGrayColor(), ui::TextAlignment::Center}
                .make<ZKIQuickSandBoldLabel>("searchNoResultsCell.noRadiosLabel", "");
        content->addSubview(noRadios);
        noRadios->pin(Edge::Leading, 20);
        noRadios->pin(Edge::Trailing, 20);
        noRadios->pin(Edge::Top, 12);
        noRadios->pin(Edge::Height, 22);
        cell->noRadiosLabel_ = noRadios;

        auto tap = LabelStyle{kQuicksandRegular, 14, OrbelinColors::mainRedColor(), ui::TextAlignment::Center}
                       .make<ZKIQuickSandRegularLabel>("searchNoResultsCell.tapLabel", "");
        content->addSubview(tap);
        tap->pin(Edge::Leading, 20);
        tap->pin(Edge::Trailing, 20);
        // Starts 6 points under the first label: 12 + 22 + 6 = 40 points from the top, so the
        // first label must be pinned too.
        tap->pin(Edge::Top, noRadios, Edge::Bottom, 6);
        tap->pin(Edge::Bottom, 12);
        cell->tapLabel_ = tap;
        return std::vector<std::shared_ptr<ui::View>>{cell};
    });
}

void ZKISearchNoResultsCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    // The reference is empty in a cell constructed directly rather than by the builder above; its
    // text is then skipped.
    if (const auto noRadios = noRadiosLabel()) {
        noRadios->setNumberOfLines(0);
        noRadios->setText(ui::L(kNoRadios));
    }
    if (const auto tap = tapLabel()) {
        tap->setNumberOfLines(0);
        tap->setText(ui::L(kTap));
    }
}
