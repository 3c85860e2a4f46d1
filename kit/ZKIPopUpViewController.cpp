/*
 * Runs the banner by changing two height constraints, one for the strip and one for the label, and
 * animating the layout that follows. showMessage() opens both, and once open schedules
 * hideMessage(), which shrinks the strip first and the label only after the fade. The view must be
 * loaded before either is called, since the label and the constraints are made in loadView().
 * Callbacks that run later hold the controller weakly, so a banner that has gone is left alone.
 */
#include "kit/ZKIPopUpViewController.h"

#include <cmath>

#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/PopUpPresenter.h"
#include "platform/SharedFrom.h"
#include "platform/ui/app/Version.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/resources/Localization.h"
#include "platform/ui/resources/TextMetrics.h"

namespace {

constexpr double kMessageFontSize = 14;
// Clear of the 36-point back button 8 points in that a list's header holds under the banner, and so
// about kPhoneLineLength characters a line on a phone, as the banner's height reckons.
constexpr double kMessageInset = 52;

}  // namespace

void ZKIPopUpViewController::registerScenes(const std::string& storyboard) {
    ui::Storyboard::registerControllerScene<ZKIPopUpViewController>(storyboard, kSceneIdentifier);
}

// Strip and label are siblings under the root, which owns them; the controller keeps only weak
// references to the two views, but holds the height constraints strongly in order to change them
// later.
void ZKIPopUpViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, kDesignedHeight});
    root->setTestId("popUp");
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    auto strip = std::make_shared<ui::View>(ui::Rect{0, 0, 320, kDesignedHeight});
    strip->setTestId("popUp.view");
    strip->setBackgroundColor(OrbelinColors::mainGrayColor());
    root->addSubview(strip);
    strip->pin(ui::Edge::Top);
    strip->pin(ui::Edge::Leading);
    strip->pin(ui::Edge::Trailing);
    viewHeigthConstant_ = strip->pin(ui::Edge::Height, kDesignedHeight);
    viewHeigthConstant_->setIdentifier("popUp.viewHeigthConstant");
    popUpView_ = strip;

    auto message =
        LabelStyle{kQuicksandRegular, kMessageFontSize, ui::Color::white(), ui::TextAlignment::Center}
            .make<ZKIQuickSandRegularLabel>("popUp.message", "");
    // On the 320-point design width this leaves the label 320 - 2 * 52 = 216 points.
    message->setFrame({kMessageInset, 0, 320 - 2 * kMessageInset, kDesignedHeight});
    root->addSubview(message);
    message->pin(ui::Edge::Top);
    message->pin(ui::Edge::Leading, kMessageInset);
    message->pin(ui::Edge::Trailing, kMessageInset);
    labelHeigthConstant_ = message->pin(ui::Edge::Height, kDesignedHeight);
    labelHeigthConstant_->setIdentifier("popUp.labelHeigthConstant");
    popUpMessage_ = message;

    setView(root);
}

void ZKIPopUpViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Read before setHeights(0), or the designed height of 40 would be lost and 0 kept.
    viewHeigthInit_ = viewHeigthConstant_->constant();
    setHeights(0);
    // Lays out the closed state now, so that the first message grows from nothing.
    view()->layoutIfNeeded();
    auto message = popUpMessage();
    message->setNumberOfLines(0);
    message->setAlpha(0);
    // Only the strip is translucent: the label is not its subview, so the text keeps its own
    // alpha.
    popUpView()->setAlpha(kBackgroundAlpha);
}

// Reads the label's font, so the view must be loaded. The division is between whole numbers: 39
// characters give 1 line, 40 give 2 and 85 give 3. With a line height of 17.5, 85 characters on a
// phone need 17.5 * 3 + 20 = 72.5, cut to 72.
double ZKIPopUpViewController::heightForMessage(const std::string& text) const {
    const double line = ui::TextMetrics::lineHeight(popUpMessage()->font());
    const double lines =
        Version::isIpad() ? 1
                          : static_cast<double>(ui::TextMetrics::characterCount(text) / kPhoneLineLength + 1);
    return std::trunc(line * lines + kMargin);
}

void ZKIPopUpViewController::showMessage(const std::string& text, int duration) {
    auto message = popUpMessage();
    message->setText(text);
    const double height = heightForMessage(text);
    // The constants change at once; the movement comes from layoutIfNeeded() inside the animation
    // block.
    setHeights(height);
    view()->setNeedsLayout();
    const auto weak = platform::weakFrom(this);
    ui::animate(
        kAnimationDuration,
        [&] {
            message->setAlpha(1);
            view()->layoutIfNeeded();
        },
        [weak, height, duration](bool) {
            auto self = weak.lock();
            if (!self) return;
            self->popUpMessage()->setAlpha(1);
            // Set again because a hide begun just before this message may finish during the
            // animation and set the label's height to 0.
            self->setHeights(height);
            // The time counts from the end of the opening, so with a duration of 3 the banner
            // starts to close about 3.6 seconds after the call.
            PopUpPresenter::closeAfter(weak, duration, [weak] {
                if (auto banner = weak.lock()) banner->hideMessage();
            });
        });
}

void ZKIPopUpViewController::hideMessage() {
    auto message = popUpMessage();
    // The banner knows the no-network state only by its text, so that message must be shown with
    // the same ui::L() wording for this test to hold it open.
    if (message->text() == ui::L(kNoNetworkMessage)) return;
    // Only the strip shrinks here. The label keeps its height while it fades, so the text is not
    // squeezed, and is closed in the completion.
    viewHeigthConstant_->setConstant(0);
    view()->setNeedsLayout();
    const auto weak = platform::weakFrom(this);
    ui::animate(
        kAnimationDuration,
        [&] {
            message->setAlpha(0);
            view()->layoutIfNeeded();
        },
        [weak](bool) {
            if (auto self = weak.lock()) {
                self->labelHeigthConstant_->setConstant(0);
                self->view()->layoutIfNeeded();
            }
        });
}

void ZKIPopUpViewController::setHeights(double height) {
    viewHeigthConstant_->setConstant(height);
    labelHeigthConstant_->setConstant(height);
}
