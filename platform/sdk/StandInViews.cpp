/*
 * Builds the grey placeholder box and a window that shows it with a button. CaptionedWindow notes
 * the current key window, takes the key for itself, and hands it back in close(). The destructor
 * calls close() too, so a non-null window_ serves as the mark that there is still something to
 * close.
 */
#include "platform/sdk/StandInViews.h"

#include <algorithm>

#include "platform/ui/app/Device.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Label.h"

namespace sdk {
namespace {

const ui::Color kGrey = ui::Color::rgb255(190, 190, 190);
const ui::Color kText = ui::Color::rgb255(51, 51, 51);

}  // namespace

std::shared_ptr<ui::View> captionedBox(const std::string& caption, ui::Size size) {
    auto box = std::make_shared<ui::View>(ui::Rect{{0, 0}, size});
    box->setBackgroundColor(kGrey);
    auto label = std::make_shared<ui::Label>(ui::Rect{{0, 0}, size});
    label->setText(caption);
    label->setTextColor(kText);
    label->setAlignment(ui::TextAlignment::Center);
    label->setFont({"OpenSans-Regular", 13});
    box->addSubview(label);
    return box;
}

CaptionedWindow::CaptionedWindow(const std::string& caption, ui::Size boxSize, const std::string& buttonTitle,
                                 const std::string& buttonTestId, std::function<void()> onButton) {
    // Must come before makeKeyAndVisible(), after which the key window would be this one. The
    // reference is weak, so the earlier window can go away while this one shows.
    previousKeyWindow_ = ui::Window::keyWindow();
    const auto key = previousKeyWindow_.lock();
    const ui::Rect screen = key ? key->frame() : ui::Rect{0, 0, 375, 667};
    window_ = std::make_shared<ui::Window>(screen, ui::Window::Level::Presenter);
    // The width alone decides: with a width of zero or less the whole screen size is used,
    // whatever the height.
    const ui::Size size = boxSize.width > 0 ? boxSize : screen.size;
    auto box = captionedBox(caption, size);
    // Centres the box: 300 x 200 on a 375 x 667 screen starts at (37.5, 233.5).
    box->setFrame({{(screen.size.width - size.width) / 2, (screen.size.height - size.height) / 2}, size});
    // Below the status bar when the box reaches under it.
    const double covered = std::max(0.0, ui::Screen::main().applicationFrame().minY() - box->frame().minY());
    // The button is placed in the box's coordinates. If the application frame starts at 20, a
    // full-screen box has 20 covered and the button's y is 28; a box starting at 233.5 gives a
    // negative difference, cut to 0, and y is 8. Being 72 wide, the button ends 8 short of the
    // right edge.
    auto button = std::make_shared<ui::Button>(ui::Rect{size.width - 80, covered + 8, 72, 32});
    button->setTitle(buttonTitle);
    button->setTitleColor(kText);
    button->setTestId(buttonTestId);
    // A tap only runs onButton; the window stays until close() or the end of the object.
    button->addTarget(ui::TouchUpInside, [onButton = std::move(onButton)](ui::Control&) {
        if (onButton) onButton();
    });
    box->addSubview(button);
    window_->addSubview(box);
    window_->makeKeyAndVisible();
}

void CaptionedWindow::close() {
    if (!window_) return;
    // Read now because window_ is gone by the time the answer is used. The key goes back only if
    // this window still held it and the earlier one is alive and not hidden; otherwise a window
    // that took the key meanwhile would lose it.
    const bool wasKey = window_->isKeyWindow();
    window_->setHidden(true);
    window_.reset();
    if (const auto previous = previousKeyWindow_.lock(); wasKey && previous && !previous->isHidden())
        previous->makeKeyWindow();
}

}  // namespace sdk
