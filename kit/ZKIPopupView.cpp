/*
 * Moves a card and its dimming layer by setting frames and alpha inside animation blocks. make()
 * runs setup(), which loads the dimming layer; addCustomView() then parks the card below the edge,
 * show() brings it in, and dismiss() or replaceCustomViewFor() takes the pop-up away. The status
 * bar and the advertisements are held in show() and released in dismiss() alone, which is why a
 * replacement leaves them held. The superview keeps the pop-up alive during the closing
 * animations, whose completions refer to it weakly.
 */
#include "kit/ZKIPopupView.h"

#include <cmath>

#include "kit/InterstitialPause.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/Nib.h"
#include "platform/ui/views/Animation.h"

namespace {

// Does nothing when there is no shared application.
void setStatusBarHidden(bool hidden) {
    if (auto application = ui::Application::shared()) application->setStatusBarHidden(hidden);
}

}  // namespace

// Loads nothing yet: setup() is virtual, and a call from this constructor would not reach a
// subclass's override.
ZKIPopupView::ZKIPopupView(const ui::Rect& frame, std::string name)
    : ui::View(frame), name_(std::move(name)) {}

void ZKIPopupView::registerScenes() {
    ui::Nib::registerNib(kNibName, [](ui::Responder* owner) {
        // The owner must be a ZKIPopupView; the cast to a reference throws std::bad_cast for
        // anything else.
        auto& popup = dynamic_cast<ZKIPopupView&>(*owner);
        auto content = std::make_shared<ui::View>();
        auto background = std::make_shared<ui::Button>();
        background->setTestId(popup.name_ + ".background");
        background->setBackgroundColor(ui::Color::black());
        background->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
        // A button without an action: it takes the taps beside the card, which close nothing.
        content->addSubview(background);
        popup.backgroundButton_ = background;
        return std::vector<std::shared_ptr<ui::View>>{content};
    });
}

void ZKIPopupView::setup() {
    setTestId(name_);
    setBackgroundColor(ui::Color::clear());
    // The screen under it grows when the status bar goes: the dimming follows.
    setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    // Loading runs the registered closure with this pop-up as owner, which also sets
    // backgroundButton_; before this line there is no dimming layer to size.
    view_ = ui::Nib::loadLast<ui::View>(kNibName, this);
    view_->setFrame(bounds());
    view_->setBackgroundColor(ui::Color::clear());
    view_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    if (auto background = backgroundButton()) {
        // Copies the bounds of view_, so it has to follow the setFrame() above.
        background->setFrame(view_->bounds());
        background->setAlpha(0);
    }
    addSubview(view_);
}

// The card must not be null, and `size` replaces its own size. In a 320 by 480 pop-up a card of
// 281 by 200 goes to x = floor(39 * 0.5) = 19, on a whole point, and y = 480, just out of sight.
void ZKIPopupView::addCustomView(std::shared_ptr<ui::View> card, ui::Size size) {
    customView_ = std::move(card);
    const auto bounds = this->bounds();
    customView_->setFrame(
        {std::floor((bounds.size.width - size.width) * 0.5), bounds.size.height, size.width, size.height});
    addSubview(customView_);
}

void ZKIPopupView::show() {
    const auto bounds = this->bounds();
    ui::animate(kAnimationDuration, [&] {
        if (auto background = backgroundButton()) background->setAlpha(kDimmedAlpha);
        if (customView_) {
            auto frame = customView_->frame();
            // With a height of 480 and a card of 200 the card rises to y = (480 - 200) * 0.5 =
            // 140.
            frame.origin.y = (bounds.size.height - frame.size.height) * 0.5;
            customView_->setFrame(frame);
        }
    });
    setStatusBarHidden(true);
    kit::InterstitialPause::pauseInterstitials();
}

// The status bar and the advertisements are given back as the closing starts, not when it ends.
void ZKIPopupView::dismiss() {
    setStatusBarHidden(false);
    kit::InterstitialPause::resumeInterstitials();
    const auto bounds = this->bounds();
    ui::animate(
        kAnimationDuration,
        [&] {
            if (auto background = backgroundButton()) background->setAlpha(0);
            if (customView_) {
                auto frame = customView_->frame();
                frame.origin.y = bounds.size.height;
                customView_->setFrame(frame);
            }
        },
        [self = std::weak_ptr(shared_from_this())](bool) {
            // Removed only after the card has slid out, or the animation would not be seen.
            if (auto popup = self.lock()) popup->removeFromSuperview();
        });
}

// Call it on the pop-up now showing, with a `next` that has its card but has not had show()
// called. The dimming passes over at once, before `next` is added: two black layers at 0.8 would
// together cover 1 - 0.2 * 0.2 = 0.96 of the screen's light.
void ZKIPopupView::replaceCustomViewFor(const std::shared_ptr<ZKIPopupView>& next) {
    if (auto background = next->backgroundButton()) background->setAlpha(kDimmedAlpha);
    if (auto background = backgroundButton()) background->setAlpha(0);
    next->setFrame(frame());
    const auto& nextCard = next->customView();
    // Uses the width `next` has just been given. In a pop-up 320 wide its card starts at x = 320
    // and ends at (0, 0), keeping its size and not centred, while this pop-up moves to x = -320.
    if (nextCard) nextCard->setFrame({{next->bounds().size.width, 0}, nextCard->frame().size});
    if (auto superview = this->superview()) superview->addSubview(next);
    ui::animate(
        kAnimationDuration,
        [&] {
            auto frame = this->frame();
            frame.origin.x = -frame.size.width;
            setFrame(frame);
            if (nextCard) nextCard->setFrame({{0, 0}, nextCard->frame().size});
        },
        [self = std::weak_ptr(shared_from_this())](bool) {
            if (auto popup = self.lock()) popup->removeFromSuperview();
        });
}
