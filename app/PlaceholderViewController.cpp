/*
 * Builds a full screen in code from four texts: a title, a message below it and a button that
 * dismisses the screen. Each element is pinned to the one above, so moving the title moves the
 * whole column.
 */
#include "app/PlaceholderViewController.h"

#include "app/kit/LabelStyle.h"
#include "app/kit/OrbelinColors.h"
#include "app/kit/ZKIQuickSandBoldButton.h"
#include "app/kit/ZKIQuickSandBoldLabel.h"
#include "app/kit/ZKIQuickSandRegularLabel.h"
#include "platform/ui/resources/Localization.h"

namespace {

// Only the starting size; the flexible width and height let the root follow its container.
constexpr double kWidth = 320;
constexpr double kHeight = 568;
constexpr double kSide = 32;

}  // namespace

void PlaceholderViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, kWidth, kHeight});
    root->setTestId(texts_.name);
    root->setBackgroundColor(OrbelinColors::mainRedColor());
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    const LabelStyle titleStyle{kQuicksandBold, 26, ui::Color::white(), ui::TextAlignment::Center, 0};
    auto title = titleStyle.make<ZKIQuickSandBoldLabel>(texts_.name + ".title", ui::L(texts_.title));
    root->addSubview(title);
    title->pin(ui::Edge::Leading, kSide);
    title->pin(ui::Edge::Trailing, kSide);
    // The column is 64 + 12 + 80 + 24 + 44 = 224 high. With the title's centre 90 above the middle
    // of a 568 high screen, it runs from 162 to 386, so its own centre is 10 above the middle.
    title->pin(ui::Edge::CenterY, -90);
    title->pin(ui::Edge::Height, 64);

    const LabelStyle messageStyle{kQuicksandRegular, 16, ui::Color::white(), ui::TextAlignment::Center, 0};
    auto message =
        messageStyle.make<ZKIQuickSandRegularLabel>(texts_.name + ".message", ui::L(texts_.message));
    root->addSubview(message);
    message->pin(ui::Edge::Leading, kSide);
    message->pin(ui::Edge::Trailing, kSide);
    message->pin(ui::Edge::Top, title, ui::Edge::Bottom, 12);
    message->pin(ui::Edge::Height, 80);

    auto button = std::make_shared<ZKIQuickSandBoldButton>();
    button->setTestId(texts_.name + ".button");
    button->setTitle(ui::L(texts_.button));
    button->titleLabel().setFont({"Quicksand-Bold", 17});
    button->setTitleColor(OrbelinColors::mainRedColor());
    button->setBackgroundColor(ui::Color::white());
    button->layer().setCornerRadius(5);
    // The button belongs to this controller's view, so a strong pointer in its handler would keep
    // the controller alive in a cycle. shared_from_this() needs the controller to be owned by a
    // shared_ptr already.
    const std::weak_ptr self(shared_from_this());
    button->addTarget(ui::TouchUpInside, [self](ui::Control&) {
        if (auto controller = self.lock()) controller->dismiss(true);
    });
    root->addSubview(button);
    button->pin(ui::Edge::CenterX);
    button->pin(ui::Edge::Width, 200);
    button->pin(ui::Edge::Top, message, ui::Edge::Bottom, 24);
    button->pin(ui::Edge::Height, 44);

    setView(root);
}
