/*
 * Reports the popup's answer, then stores the app rater's state: yes sets AskRate and swaps in the
 * rating popup at the same frame, no sets Done and dismisses.
 */
#include "app/ZKIEnjoyPopupView.h"

#include "ads/AppRater.h"
#include "app/ZKIRatePopupView.h"

namespace {

constexpr const char* kAction = "ENJOY POPUP";

}  // namespace

void ZKIEnjoyPopupView::yesButtonPressed() {
    reportAnswer(kAction, true);
    AppRater::setAppRaterState(AppRater::AskRate);
    replaceCustomViewFor(ZKIRatePopupView::make(frame()));
}

void ZKIEnjoyPopupView::noButtonPressed() {
    reportAnswer(kAction, false);
    AppRater::setAppRaterState(AppRater::Done);
    dismiss();
}
