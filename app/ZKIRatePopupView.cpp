/*
 * Reports the answer and closes the popup; a yes also marks the rater done, then presents the rate
 * controller once the popup is dismissed.
 */
#include "app/ZKIRatePopupView.h"

#include "ads/AppRater.h"
#include "ads/AppRaterManager.h"

namespace {

constexpr const char* kAction = "RATER POPUP";

}  // namespace

void ZKIRatePopupView::yesButtonPressed() {
    reportAnswer(kAction, true);
    AppRater::setAppRaterState(AppRater::Done);
    dismiss();
    AppRaterManager::sharedInstance()->presentRateViewController(AppRaterManager::storeItemId());
}

void ZKIRatePopupView::noButtonPressed() {
    reportAnswer(kAction, false);
    dismiss();
}
