/*
 * Reports the answer to the first question, stores the prompt's next state, and then swaps in the
 * rate pop-up or closes.
 */
#include "app/popups/ZKIEnjoyPopupView.h"

#include "ads/AppRater.h"
#include "app/popups/ZKIRatePopupView.h"

namespace {

constexpr const char* kEnjoyAction = "ENJOY POPUP";

}  // namespace

void ZKIEnjoyPopupView::yesButtonPressed() {
    reportAnswer(kEnjoyAction, true);
    AppRater::setAppRaterState(AppRater::AskRate);
    // Takes this pop-up's frame, so both cover the same area.
    replaceCustomViewFor(ZKIRatePopupView::make(frame()));
}

void ZKIEnjoyPopupView::noButtonPressed() {
    reportAnswer(kEnjoyAction, false);
    AppRater::setAppRaterState(AppRater::Done);
    dismiss();
}
