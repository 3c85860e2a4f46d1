#pragma once
// The rating prompt's first question, "Do you enjoy using this app?", over the whole of the screen it
// is given. "Yes" stores that the prompt asks for a rating next (AppRater::AskRate) and slides the
// rate pop-up in in its place, the screen still dimmed; "No" stores that the prompt is done and
// closes. Each answer is reported as "APP RATER" / "ENJOY POPUP" / "YES" or "NO", value 1.
//
// Test ids: "enjoy", "enjoy.background" and the card's (ZKIAppRaterPopupView.h).
//
// Made with make(frame). Main thread only. Nothing throws but std::bad_alloc.

#include <memory>

#include "app/popups/ZKIRatingPopupView.h"

class ZKIEnjoyPopupView : public ZKIRatingPopupView {
public:
    // For make() only.
    explicit ZKIEnjoyPopupView(const ui::Rect& frame)
        : ZKIRatingPopupView(frame, ZKIAppRaterPopupView::Enjoy) {}
    static std::shared_ptr<ZKIEnjoyPopupView> make(const ui::Rect& frame) {
        return ZKIPopupView::make<ZKIEnjoyPopupView>(frame);
    }

    void yesButtonPressed() override;
    void noButtonPressed() override;
};
