/*
 * Builds the waiting view in code under a nib name and hands out instances through the nib
 * registry. customView() registers the builder when the name is not yet known and then loads from
 * it, so no set-up call has to come first.
 */
#include "screens/home/ZKIWaitingCollectionView.h"

#include "kit/OrbelinColors.h"
#include "platform/ui/controllers/Nib.h"

void ZKIWaitingCollectionView::registerScenes() {
    ui::Nib::registerNib(kNibName, [](ui::Responder*) {
        auto view = std::make_shared<ZKIWaitingCollectionView>(ui::Rect{0, 0, 320, 200});
        view->setTestId("waitingView");
        view->setBackgroundColor(ui::Color::clear());
        auto indicator = std::make_shared<ui::ActivityIndicator>(ui::ActivityIndicator::Style::Gray);
        indicator->setTestId("waitingView.activityIndicator");
        indicator->setColor(OrbelinColors::mainGrayColor());
        view->addSubview(indicator);
        indicator->pin(ui::Edge::CenterX);
        indicator->pin(ui::Edge::CenterY);
        indicator->pin(ui::Edge::Width, 37);
        indicator->pin(ui::Edge::Height, 37);
        indicator->startAnimating();
        // Stored weakly: after this function returns, the view's subviews are what keep the
        // indicator alive.
        view->activityIndicator_ = indicator;
        return std::vector<std::shared_ptr<ui::View>>{view};
    });
}

std::shared_ptr<ZKIWaitingCollectionView> ZKIWaitingCollectionView::customView() {
    if (!ui::Nib::exists(kNibName)) registerScenes();
    return ui::Nib::loadLast<ZKIWaitingCollectionView>(kNibName);
}
