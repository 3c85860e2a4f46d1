/*
 * Reports the answer to the second question and closes; only a yes changes the stored state and
 * goes on to the store.
 */
#include "app/popups/ZKIRatePopupView.h"

#include "ads/AppRater.h"
#include "ads/AppRaterManager.h"

namespace {

constexpr const char* kRaterAction = "RATER POPUP";

}  // namespace

void ZKIRatePopupView::yesButtonPressed() {
    reportAnswer(kRaterAction, true);
    AppRater::setAppRaterState(AppRater::Done);
    // Closed before the store's rating is presented.
    dismiss();
    AppRaterManager::sharedInstance()->presentRateViewController(AppRaterManager::storeItemId());
}

void ZKIRatePopupView::noButtonPressed() {
    reportAnswer(kRaterAction, false);
    dismiss();
}
