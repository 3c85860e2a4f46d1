/*
 * Shows alerts as cards in one shared window and keeps them in a list whose last entry is in
 * front. show() builds the card, adds it to the list and the window, and animates it in; refresh()
 * then decides which card is seen and drops the window with the last one. A tap goes through
 * buttonTapped() to the delegate and on to dismissWithClickedButtonIndex(), which takes the card
 * off the list. Buttons are known by their place in titles_, wherever they are drawn.
 */
#include "platform/ui/controllers/AlertView.h"

#include <algorithm>

#include "platform/SharedFrom.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/resources/TextMetrics.h"
#include "platform/ui/views/Animation.h"
#include "platform/ui/views/MainThread.h"
#include "platform/ui/views/Window.h"

namespace ui {

namespace {

constexpr double kAlertPadding = 16;
const Color kButtonTint = Color::rgb255(0, 122, 255);

// The alert window and the shown alerts, oldest first; the last is in front.
struct Alerts {
    // Null while no alert is up; show() takes that as the sign to make the window and the dim.
    std::shared_ptr<Window> window;
    std::shared_ptr<View> dim;
    // These references keep a shown alert alive when its maker has let go of it.
    std::vector<std::shared_ptr<AlertView>> shown;
};

Alerts& alerts() {
    static Alerts all;
    return all;
}

// Shows the newest alert and hides the others; hides the window when none is left.
void refresh() {
    auto& state = alerts();
    // With an empty list the loop body does not run, so back() is not asked for a missing element.
    for (const auto& alert : state.shown) alert->setHidden(alert != state.shown.back());
    if (state.shown.empty() && state.window) {
        // Dropping the window lets the next show() make one at the screen size of that moment.
        state.window.reset();
        state.dim.reset();
    }
}

}  // namespace

AlertView::AlertView(std::string title, std::string message,
                     platform::WeakDelegate<AlertViewDelegate> delegate,
                     std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : View(Rect{0, 0, kWidth, 0}), delegate_(std::move(delegate)) {
    setTestId("alert");
    setBackgroundColor(Color::rgb255(248, 248, 248));
    layer().setCornerRadius(13);
    setClipsToBounds(true);
    title_ = std::make_shared<Label>();
    title_->setTestId("alert.title");
    title_->setText(std::move(title));
    title_->setFont({"System-Bold", 17});
    message_ = std::make_shared<Label>();
    message_->setTestId("alert.message");
    message_->setText(std::move(message));
    message_->setFont({"System", 13});
    message_->setNumberOfLines(0);
    for (const auto& label : {title_, message_}) label->setAlignment(TextAlignment::Center);
    // The cancel title goes in first, which is what makes its index 0 and shifts the others up by
    // one.
    if (cancelButtonTitle) {
        hasCancel_ = true;
        titles_.push_back(std::move(*cancelButtonTitle));
    }
    for (auto& other : otherButtonTitles) titles_.push_back(std::move(other));
}

int AlertView::addButton(std::string title) {
    assertMainThread();
    titles_.push_back(std::move(title));
    // A shown card is laid out again to make room; otherwise show() builds it with the titles
    // gathered by then.
    if (isVisible()) build();
    return numberOfButtons() - 1;
}

std::string AlertView::buttonTitle(int index) const {
    // An index out of range gives an empty string, so the -1 of a missing cancel button may be
    // passed in.
    return index >= 0 && index < numberOfButtons() ? titles_[static_cast<std::size_t>(index)] : std::string();
}

void AlertView::build() {
    // Everything is laid out afresh on each call. The labels are members and survive the removal;
    // the buttons are made anew.
    removeAllSubviews();
    const double inner = kWidth - 2 * kAlertPadding;
    // The text starts at 20. With a title 20 high and a message 16 high, y goes to 44, 64 and then
    // 76, where the buttons begin. An empty label takes no room.
    double y = kAlertPadding + 4;
    for (const auto& label : {title_, message_}) {
        if (label->text().empty()) continue;
        const Size size =
            TextMetrics::fittingSize(label->text(), label->font(), inner, label->numberOfLines());
        label->setFrame({kAlertPadding, y, inner, size.height});
        addSubview(label);
        y += size.height + 4;
    }
    y += kAlertPadding - 4;

    // Display order: cancel first of two side by side, last of a stack.
    std::vector<int> order;
    // The other buttons are listed first and index 0 is then put at the front or the end: two
    // buttons with cancel give 0, 1 and three give 1, 2, 0.
    for (int i = hasCancel_ ? 1 : 0; i < numberOfButtons(); ++i) order.push_back(i);
    const bool sideBySide = numberOfButtons() == 2;
    if (hasCancel_) order.insert(sideBySide ? order.begin() : order.end(), 0);
    for (std::size_t slot = 0; slot < order.size(); ++slot) {
        const int index = order[slot];
        Rect frame = sideBySide
                         ? Rect{slot * kWidth / 2, y, kWidth / 2, kButtonHeight}
                         : Rect{0, y + static_cast<double>(slot) * kButtonHeight, kWidth, kButtonHeight};
        auto button = std::make_shared<Button>(frame);
        button->setTestId("alert.button." + std::to_string(index));
        button->setTitle(titles_[static_cast<std::size_t>(index)]);
        button->setTitleColor(kButtonTint);
        if (index == cancelButtonIndex()) button->titleLabel().setFont({"System-Bold", 17});
        // The action keeps the title index, not the slot, so the delegate hears the same number in
        // either layout. The alert owns the button, so the reference back is weak to avoid a
        // cycle.
        button->addTarget(TouchUpInside, [weak = platform::weakFrom(this), index](Control&) {
            if (auto alert = weak.lock()) alert->buttonTapped(index);
        });
        addSubview(button);
    }
    // Two buttons share one row of 44, while three take 132; below a text ending at 76 the card is
    // 120 or 208 high.
    const double buttons =
        order.empty() ? 0 : (sideBySide ? 1 : static_cast<double>(order.size())) * kButtonHeight;
    const Rect screen = Screen::main().bounds();
    const double height = y + buttons;
    setFrame({(screen.size.width - kWidth) / 2, (screen.size.height - height) / 2, kWidth, height});
}

void AlertView::show() {
    assertMainThread();
    // The list shares ownership, so the alert must already be held by a shared_ptr.
    auto self = platform::sharedFrom(this);
    auto& state = alerts();
    if (std::find(state.shown.begin(), state.shown.end(), self) != state.shown.end()) return;
    const bool first = !state.window;
    if (first) {
        const Rect screen = Screen::main().bounds();
        state.window = std::make_shared<Window>(screen, Window::Level::Alert);
        state.dim = std::make_shared<View>();
        state.dim->setTestId("alert.dim");
        state.dim->setBackgroundColor(Color{0, 0, 0, 0.4});
        state.dim->setAlpha(0);
        // The dim goes in before any card so that it lies behind them.
        state.window->addFillingSubview(state.dim);
        state.window->makeVisible();
    }
    build();
    state.shown.push_back(self);
    state.window->addSubview(self);
    refresh();
    // The starting state is set outside the animation block, which then leads from transparent and
    // 1.2 times the size to the normal look. For a later alert the dim is already told to be
    // opaque, so setting it again changes nothing.
    LayerTransform larger;
    larger.scale = 1.2;
    setAlpha(0);
    layer().setTransform(larger);
    animate(kShowDuration, [&] {
        setAlpha(1);
        layer().setTransform({});
        state.dim->setAlpha(1);
    });
}

// True for waiting alerts too: a card hidden behind a newer one is still on the list.
bool AlertView::isVisible() const {
    const auto& shown = alerts().shown;
    return std::any_of(shown.begin(), shown.end(), [this](const auto& alert) { return alert.get() == this; });
}

void AlertView::buttonTapped(int index) {
    auto self = shared_from_this();
    delegate_.callOptional(
        "alertView:clickedButtonAtIndex:", &AlertViewDelegate::alertViewClickedButtonAtIndex, *this, index);
    // If the delegate dismissed the alert during the click call, it is no longer on the list and
    // this returns early, so the dismissal is told once.
    dismissWithClickedButtonIndex(index, true);
}

void AlertView::dismissWithClickedButtonIndex(int index, bool) {
    assertMainThread();
    // The list may hold the last reference; this one keeps the alert alive through the erase and
    // the delegate call.
    auto self = platform::sharedFrom(this);
    auto& shown = alerts().shown;
    auto found = std::find(shown.begin(), shown.end(), self);
    if (found == shown.end()) return;
    shown.erase(found);
    removeFromSuperview();
    refresh();
    // The delegate is told last, when the list and window are up to date: frontAlert() already
    // gives the next alert, and the delegate may show another from here.
    delegate_.callOptional("alertView:didDismissWithButtonIndex:",
                           &AlertViewDelegate::alertViewDidDismissWithButtonIndex, *this, index);
}

std::shared_ptr<AlertView> AlertView::frontAlert() {
    const auto& shown = alerts().shown;
    return shown.empty() ? nullptr : shown.back();
}

void AlertView::dismissAll() {
    auto& state = alerts();
    // Clearing the list directly passes by the delegates; refresh() then finds it empty and lets
    // go of the window and the dim.
    state.shown.clear();
    refresh();
}

}  // namespace ui
