/*
 * Combines an icon, a text field and a cancel button into one view and turns their control events
 * into calls of the bar's optional slots. The parts are made and wired in the constructor but
 * become subviews later, in didMoveToSuperview(). The event handlers find the bar through the
 * part's superview, so they reach it only after that step. Layout places the parts and passes on
 * test ids derived from the bar's own.
 */
#include "platform/ui/controls/SearchBar.h"

#include <algorithm>

#include "platform/ui/resources/ImageCatalog.h"

namespace ui {

namespace {

constexpr double kInset = 8;
constexpr double kIconSize = 20;
constexpr double kCancelWidth = 64;

// Calls the slot of the bar holding `part` (a direct subview), when it is set.
void callSlot(const View& part, std::function<void(SearchBar&)> SearchBar::*slot) {
    // The cast gives null when the part has no superview or sits in some other view. The shared
    // pointer also keeps the bar alive while its slot runs.
    auto bar = std::dynamic_pointer_cast<SearchBar>(part.superview());
    if (bar && (*bar).*slot) ((*bar).*slot)(*bar);
}

}  // namespace

SearchBar::SearchBar(const Rect& frame)
    : View(frame),
      icon_(std::make_shared<ImageView>(ImageCatalog::named("search"))),
      field_(std::make_shared<TextField>()),
      cancel_(std::make_shared<Button>()) {
    setBackgroundColor(Color::rgb255(201, 201, 206));
    icon_->setContentMode(ContentMode::AspectFit);
    field_->setPlaceholder("Search");
    field_->setReturnKeyType(ReturnKeyType::Search);
    field_->setBackgroundColor(Color::white());
    field_->layer().setCornerRadius(5);
    // The handler captures nothing and looks the bar up at each event, so the field holds no
    // pointer back to its owner.
    field_->addTarget(EditingChanged, [](Control& sender) {
        auto bar = std::dynamic_pointer_cast<SearchBar>(sender.superview());
        if (bar && bar->textDidChange) bar->textDidChange(*bar, bar->text());
    });
    field_->addTarget(EditingDidBegin,
                      [](Control& sender) { callSlot(sender, &SearchBar::didBeginEditing); });
    field_->addTarget(EditingDidEnd, [](Control& sender) { callSlot(sender, &SearchBar::didEndEditing); });
    field_->shouldReturn = [](TextField& field) {
        callSlot(field, &SearchBar::searchButtonClicked);
        return true;
    };
    cancel_->setTitle("Cancel");
    cancel_->setTitleColor(Color::rgb255(0, 122, 255));
    cancel_->titleLabel().setFont({"System", 15});
    cancel_->setHidden(true);
    cancel_->addTarget(TouchUpInside,
                       [](Control& sender) { callSlot(sender, &SearchBar::cancelButtonClicked); });
}

void SearchBar::didMoveToSuperview() {
    // Subviews join a view only once it is owned (made with std::make_shared).
    if (field_->superview().get() == this) return;
    addSubview(field_);
    addSubview(icon_);
    addSubview(cancel_);
    setNeedsLayout();
}

void SearchBar::setShowsCancelButton(bool shows) {
    cancel_->setHidden(!shows);
    // The field's width depends on whether the button is shown, so both must be laid out again.
    setNeedsLayout();
}

void SearchBar::layoutSubviews() {
    View::layoutSubviews();
    const Rect b = bounds();
    const double cancelWidth = showsCancelButton() ? kCancelWidth : 0;
    const double fieldX = kInset + kIconSize + 4;
    // The field takes what the icon, insets and button leave. A 320 by 44 bar with the button
    // gives x 32, width 320 - 32 - 8 - 64 = 216 and height 28; without the button the width is
    // 280. The max calls keep a very small bar from producing negative sizes.
    const Rect field{fieldX, kInset, std::max(0.0, b.size.width - fieldX - kInset - cancelWidth),
                     std::max(0.0, b.size.height - 2 * kInset)};
    field_->setFrame(field);
    icon_->setFrame({kInset, (b.size.height - kIconSize) / 2, kIconSize, kIconSize});
    cancel_->setFrame({b.size.width - cancelWidth, 0, cancelWidth, b.size.height});
    if (!testId().empty()) {
        field_->setTestId(testId() + ".field");
        cancel_->setTestId(testId() + ".cancel");
    }
}

}  // namespace ui
