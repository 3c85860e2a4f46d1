/*
 * Registers the kit's scenes and nibs, and builds in code the view of the one scene defined here,
 * the form sheet's frame. Registration only stores how to make the controller and load its view;
 * the loader then fills in the controller it is given. The other classes register their own scenes
 * through the same entry point.
 */
#include "kit/KitScenes.h"

#include <memory>

#include "kit/OrbelinColors.h"
#include "kit/ZKIAppRaterPopupView.h"
#include "kit/ZKIFormSheetViewController.h"
#include "kit/ZKIGlobalPlayButton.h"
#include "kit/ZKIMessageView.h"
#include "kit/ZKIPopupView.h"
#include "kit/ZKIQuickSandBoldButton.h"
#include "platform/SharedFrom.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/resources/Localization.h"

namespace kit {

namespace {

// The close bar with the close button at its right, a hairline under it, and the content area below.
void loadFormSheetFrame(ui::ViewController& controller) {
    // The cast is unchecked. It holds because this loader is registered only beside a `make` that
    // creates this very class.
    auto& frame = static_cast<ZKIFormSheetViewController&>(controller);
    constexpr double bar = ZKIFormSheetViewController::kCloseBarHeight;
    // Laid out at 320 points wide with 340 for the content below the bar; the pins below carry the
    // layout to other sizes.
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 340 + bar});
    root->setTestId("formSheet");
    root->setBackgroundColor(ui::Color::white());
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    auto close = std::make_shared<ZKIQuickSandBoldButton>(ui::Rect{232, 19, 76, 32});
    close->setTestId("formSheet.closeButton");
    close->setTitle(ui::L("Close"));
    close->setTitleColor(OrbelinColors::mainRedColor());
    close->titleLabel().setFont({"System", 15});
    close->setBackgroundColor(OrbelinColors::mainPlayerColor());
    // The controller owns the view and so the button, hence the weak reference: a strong one back
    // to the controller would keep both alive for good.
    close->addTarget(ui::TouchUpInside, platform::weakFrom(&frame),
                     &ZKIFormSheetViewController::closeButtonAction);
    root->addSubview(close);
    // Agrees with the starting frame: 320 - 12 - 76 gives its x of 232. The top pin centres the
    // 32-point button in the bar.
    close->pin(ui::Edge::Trailing, 12);
    close->pin(ui::Edge::Width, 76);
    close->pin(ui::Edge::Top, (bar - 32) / 2);
    close->pin(ui::Edge::Height, 32);

    auto hairline = std::make_shared<ui::View>(ui::Rect{0, bar - 1, 320, 1});
    hairline->setTestId("formSheet.hairline");
    hairline->setBackgroundColor(ui::Color::rgb255(228, 224, 224));
    root->addSubview(hairline);
    // The line takes the last point of the bar, so the content, starting at `bar`, meets it
    // without overlapping.
    hairline->pin(ui::Edge::Top, bar - 1);
    hairline->pin(ui::Edge::Height, 1);
    hairline->pin(ui::Edge::Leading);
    hairline->pin(ui::Edge::Trailing);

    auto content = std::make_shared<ui::View>(ui::Rect{0, bar, 320, 340});
    content->setTestId("formSheet.contentView");
    root->addSubview(content);
    content->pinEdges({bar, 0, 0, 0});
    frame.setContentView(content);

    controller.setView(root);
}

}  // namespace

void registerKitScenes() {
    ui::Storyboard::registerScene("Settings", ZKIFormSheetViewController::kSceneIdentifier,
                                  {.make = [] { return std::make_shared<ZKIFormSheetViewController>(); },
                                   .loadView = loadFormSheetFrame,
                                   .segues = {},
                                   .initial = false});
    ZKIPopupView::registerScenes();
    ZKIAppRaterPopupView::registerScenes();
    ZKIMessageView::registerScenes();
    ZKIGlobalPlayButton::registerScenes();
}

}  // namespace kit
