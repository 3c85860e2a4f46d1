#pragma once
// What the two rating pop-ups (ZKIEnjoyPopupView, ZKIRatePopupView) share: a pop-up over the whole of
// the screen it is given, holding a rating card of their type (ZKIAppRaterPopupView) as big as
// itself, whose buttons it answers; and the report of an answer to analytics.
//
// Main thread only. Nothing throws but std::bad_alloc.

#include <string>
#include <string_view>

#include "kit/ZKIAppRaterPopupView.h"
#include "kit/ZKIAppRaterPopupViewDelegate.h"
#include "kit/ZKIPopupView.h"

class ZKIRatingPopupView : public ZKIPopupView, public ZKIAppRaterPopupViewDelegate {
public:
    static constexpr const char* kCategory = "APP RATER";

    ZKIRatingPopupView(const ui::Rect& frame, ZKIAppRaterPopupView::Type type);

    // Both buttons.
    bool respondsToSelector(std::string_view selector) const override;

protected:
    void setup() override;
    // "APP RATER" / `action` / "YES" or "NO", value 1.
    static void reportAnswer(const char* action, bool yes);

private:
    ZKIAppRaterPopupView::Type type_;
};
