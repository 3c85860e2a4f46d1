#pragma once
// The rating prompt's second question, "Can you please rate it?", over the whole of the screen it is
// given. "Yes" stores that the prompt is done, closes and opens the store's rating of the application
// (AppRaterManager::presentRateViewController with AppRaterManager::storeItemId()); "No" only
// closes, leaving the prompt where it was, so it may ask again later. Each answer is reported as
// "APP RATER" / "RATER POPUP" / "YES" or "NO", value 1.
//
// Test ids: "rate", "rate.background" and the card's (ZKIAppRaterPopupView.h).
//
// Made with make(frame). Main thread only. Nothing throws but std::bad_alloc.

#include <memory>

#include "app/popups/ZKIRatingPopupView.h"

class ZKIRatePopupView : public ZKIRatingPopupView {
public:
    // For make() only.
    explicit ZKIRatePopupView(const ui::Rect& frame)
        : ZKIRatingPopupView(frame, ZKIAppRaterPopupView::Rate) {}
    static std::shared_ptr<ZKIRatePopupView> make(const ui::Rect& frame) {
        return ZKIPopupView::make<ZKIRatePopupView>(frame);
    }

    void yesButtonPressed() override;
    void noButtonPressed() override;
};
