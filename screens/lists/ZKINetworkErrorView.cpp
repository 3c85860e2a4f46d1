/*
 * Builds a view with two centred labels and a tap recognizer as a nib, and passes a tap on to the
 * delegate. customView() registers the nib when it is missing and then loads a view from it; the
 * labels come out empty, for the owner to fill through the accessors.
 */
#include "screens/lists/ZKINetworkErrorView.h"

#include <vector>

#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/ZKIQuickSandBoldLabel.h"
#include "kit/ZKIQuickSandRegularLabel.h"
#include "platform/ui/controllers/Nib.h"

void ZKINetworkErrorView::registerScenes() {
    ui::Nib::registerNib(kNibName, [](ui::Responder*) {
        using ui::Edge;
        auto view = std::make_shared<ZKINetworkErrorView>(ui::Rect{0, 0, 320, 400});
        view->setTestId("networkError");
        view->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

        auto error =
            LabelStyle{kQuicksandBold, 18, OrbelinColors::mainGrayColor(), ui::TextAlignment::Center, 0}
                .make<ZKIQuickSandBoldLabel>("networkError.networkErrorLabel", "");
        view->addSubview(error);
        error->pin(Edge::Leading, 24);
        error->pin(Edge::Trailing, 24);
        error->pin(Edge::CenterY, -20);
        error->pin(Edge::Height, 48);
        view->networkErrorLabel_ = error;

        auto tap =
            LabelStyle{kQuicksandRegular, 15, OrbelinColors::mainRedColor(), ui::TextAlignment::Center, 0}
                .make<ZKIQuickSandRegularLabel>("networkError.tapLabel", "");
        view->addSubview(tap);
        tap->pin(Edge::Leading, 24);
        tap->pin(Edge::Trailing, 24);
        // Pinned to the message's bottom edge, so the message has to be in the view first.
        tap->pin(Edge::Top, error, Edge::Bottom, 8);
        tap->pin(Edge::Height, 22);
        view->tapLabel_ = tap;

        auto recognizer = std::make_shared<ui::TapGestureRecognizer>();
        // The view owns the recognizer, so the target is weak; a strong one would keep both alive
        // for ever.
        recognizer->addTarget(std::weak_ptr(view), &ZKINetworkErrorView::viewTapped);
        view->addGestureRecognizer(recognizer);
        return std::vector<std::shared_ptr<ui::View>>{view};
    });
}

std::shared_ptr<ZKINetworkErrorView> ZKINetworkErrorView::customView() {
    if (!ui::Nib::exists(kNibName)) registerScenes();
    return ui::Nib::loadLast<ZKINetworkErrorView>(kNibName);
}

void ZKINetworkErrorView::viewTapped(ui::TapGestureRecognizer&) {
    // The locked pointer keeps the delegate alive through the call; with no delegate the tap does
    // nothing.
    if (const auto delegate = delegate_.lock()) delegate->networkErrorViewTapped();
}
