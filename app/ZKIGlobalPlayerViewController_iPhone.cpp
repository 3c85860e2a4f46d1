/*
 * Wraps the base player's bar in a taller panel that also holds the full player's area and a close
 * button. Gestures and the button change nothing here: they are forwarded to the gesture delegate,
 * which is held weakly and skipped when gone. The owner reports back through setAnimationState,
 * and that state decides whether a tap on the bar counts.
 */
#include "app/ZKIGlobalPlayerViewController_iPhone.h"

#include "app/kit/LabelStyle.h"
#include "app/kit/OrbelinColors.h"
#include "app/kit/ZKIQuickSandRegularLabel.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "platform/ui/resources/Localization.h"

namespace {

using ui::Edge;

constexpr double kCloseButtonSize = 44;

}  // namespace

void ZKIGlobalPlayerViewController_iPhone::registerScene(const std::string& storyboard) {
    ui::Storyboard::registerControllerScene<ZKIGlobalPlayerViewController_iPhone>(storyboard,
                                                                                  kSceneIdentifier);
}

void ZKIGlobalPlayerViewController_iPhone::loadView() {
    // The base builds the bar and sets it as the view; it is picked up here and becomes a subview
    // once the panel takes its place. The base's label members still point into it, so its updates
    // go on working.
    ZKIGlobalPlayerViewController::loadView();
    const auto bar = view();
    // The button's handler lives in the view tree that this controller owns; a strong pointer in
    // it would form a cycle and keep both alive.
    const std::weak_ptr weak(
        std::static_pointer_cast<ZKIGlobalPlayerViewController_iPhone>(shared_from_this()));

    auto panel = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 500});
    panel->setTestId("phonePlayer");
    panel->setBackgroundColor(OrbelinColors::mainPlayerColor());
    panel->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    // The full player's place, below the bar; when the panel is open the bar lies above the screen.
    auto full = std::make_shared<ui::View>(ui::Rect{0, kBarHeight, 320, 500 - kBarHeight});
    full->setTestId("phonePlayer.full");
    full->setBackgroundColor(OrbelinColors::mainPlayerColor());
    panel->addSubview(full);
    // The area starts right under the bar: in the initial 500-point panel it runs from 46 to 500,
    // which is 454 high.
    full->pin(Edge::Top, kBarHeight);
    full->pin(Edge::Leading);
    full->pin(Edge::Trailing);
    full->pin(Edge::Bottom);

    auto close = std::make_shared<ui::Button>(ui::Rect{0, 0, kCloseButtonSize, kCloseButtonSize});
    close->setTestId("phonePlayer.closeButton");
    close->setImage(ui::ImageCatalog::named("player_close"));
    // Insets of 10 on each side leave a 24-point image inside the 44-point touch area.
    close->setImageEdgeInsets({10, 10, 10, 10});
    full->addSubview(close);
    close->pin(Edge::Top, 8);
    close->pin(Edge::CenterX);
    close->pin(Edge::Width, kCloseButtonSize);
    close->pin(Edge::Height, kCloseButtonSize);
    close->addTarget(ui::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock())
            if (auto delegate = self->gestureDelegate_.lock()) delegate->closePlayer();
    });

    auto note =
        LabelStyle{kQuicksandRegular, 15, OrbelinColors::letterRadionAlarmColor(), ui::TextAlignment::Center,
                   0}
            .make<ZKIQuickSandRegularLabel>("phonePlayer.note", ui::L("The full player will be shown here."));
    full->addSubview(note);
    note->pin(Edge::Leading, 32);
    note->pin(Edge::Trailing, 32);
    note->pin(Edge::CenterY, -24);
    note->pin(Edge::Height, 40);

    panel->addSubview(bar);
    bar->setFrame({0, 0, 320, kBarHeight});
    // The base made the bar flexible in height as well; dropping that keeps it at 46 points while
    // the panel resizes.
    bar->setAutoresizingMask(ui::FlexibleWidth);
    bar_ = bar;

    // The whole panel drags: the bar while closed, the full player while open.
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    pan->addTarget(weak, &ZKIGlobalPlayerViewController_iPhone::barDragged);
    // The pan sits on the panel so that drags starting on the full player count too, whereas the
    // tap below belongs to the bar alone.
    panel->addGestureRecognizer(pan);
    pan_ = pan;
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(weak, &ZKIGlobalPlayerViewController_iPhone::barTapped);
    bar->addGestureRecognizer(tap);
    tap_ = tap;

    setView(panel);
}

void ZKIGlobalPlayerViewController_iPhone::setAllowUserAnimation(bool allow) {
    allowUserAnimation_ = allow;
    // Both recognizers are switched together, so neither a drag nor a tap reaches the delegate
    // while this is off.
    if (auto pan = pan_.lock()) pan->setEnabled(allow);
    if (auto tap = tap_.lock()) tap->setEnabled(allow);
}

void ZKIGlobalPlayerViewController_iPhone::updateMinimizedPlayerWithAlpha(double alpha) {
    if (auto bar = bar_.lock()) bar->setAlpha(alpha);
}

void ZKIGlobalPlayerViewController_iPhone::barDragged(ui::PanGestureRecognizer& gesture) {
    if (auto delegate = gestureDelegate_.lock()) delegate->updatePlayerPositionWithGesture(gesture);
}

void ZKIGlobalPlayerViewController_iPhone::barTapped(ui::TapGestureRecognizer&) {
    // Only a closed panel opens on a tap. The state is not changed here, since setAnimationState
    // is the only thing that moves it.
    if (animationState_ != kClosed) return;
    if (auto delegate = gestureDelegate_.lock()) delegate->openPlayer();
}
