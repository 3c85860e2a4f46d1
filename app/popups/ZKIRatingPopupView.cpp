/*
 * Builds the rating card during setup() and makes the pop-up the card's delegate, so that button
 * presses reach the derived classes' handlers.
 */
#include "app/popups/ZKIRatingPopupView.h"

#include <memory>

#include "kit/ZKIFeebackManager.h"
#include "platform/SharedFrom.h"

ZKIRatingPopupView::ZKIRatingPopupView(const ui::Rect& frame, ZKIAppRaterPopupView::Type type)
    : ZKIPopupView(frame, ZKIAppRaterPopupView::name(type)), type_(type) {}

bool ZKIRatingPopupView::respondsToSelector(std::string_view selector) const {
    return selector == kYesButtonPressedSelector || selector == kNoButtonPressedSelector;
}

void ZKIRatingPopupView::setup() {
    ZKIPopupView::setup();
    // Needs a shared_ptr owner, so setup() cannot run from the constructor. The card gets only a
    // weak reference, as the pop-up holds the card.
    const auto self = platform::sharedFrom(this);
    const auto size = bounds().size;
    auto card = ZKIAppRaterPopupView::create({{0, 0}, size}, std::weak_ptr(self), type_);
    // As big as the pop-up, whatever size the screen under it takes.
    card->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    addCustomView(std::move(card), size);
}

void ZKIRatingPopupView::reportAnswer(const char* action, bool yes) {
    ZKIFeebackManager::sendEvent(kCategory, action, yes ? "YES" : "NO", 1);
}
