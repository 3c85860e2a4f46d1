#pragma once
// The base of the onboarding's pages: a screen-tracked controller (it sends a screen view under its
// screen name each time it appears; the pages name themselves when their view loads, so that the
// first appearance counts too) that knows its index in the pager and the pager, its delegate.
//
// Made with std::make_shared. Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>
#include <string>

#include "platform/WeakDelegate.h"
#include "platform/sdk/TrackedViewController.h"
#include "platform/ui/views/View.h"
#include "screens/onboarding/ZKIOnBoardingDelegate.h"

class ZKIPageOnBoardingViewController : public sdk::TrackedViewController {
public:
    int pageOnBoarding() const { return pageOnBoarding_; }
    void setPageOnBoarding(int index) { pageOnBoarding_ = index; }
    const platform::WeakDelegate<ZKIOnBoardingDelegate>& delegate() const { return delegate_; }
    void setDelegate(platform::WeakDelegate<ZKIOnBoardingDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

protected:
    // A page's view: transparent on the pager's colour, following the pager's size.
    static std::shared_ptr<ui::View> makePageView(std::string testId) {
        auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 480});
        root->setTestId(std::move(testId));
        root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
        return root;
    }

private:
    int pageOnBoarding_ = 0;
    platform::WeakDelegate<ZKIOnBoardingDelegate> delegate_;
};
