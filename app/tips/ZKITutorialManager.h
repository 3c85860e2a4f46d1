#pragma once
// The first-use tips: a short text in a balloon (BTBalloon) that points at a control of the main
// screen or of the menu, shown when the user has opened that page an exact number of times, and
// never again once the user has used the control.
//
// The navigation screens report each view of a page with the screen that shows it, which answers
// the view a tip points at (ZKITutorialDelegate); the manager counts the view, picks the tip for
// the count (tipForPage) and shows it at that view, and hides it kAutoHideDelay later or when the
// user does what it suggests (actionDone). Tip kinds are ZKITutorialDelegate's; each is also the
// index of its action.
//
// Stored in the standard settings store, each dictionary read, changed and written back whole:
// kActions (action key -> true once done) and kNumViewsForPage (page key -> views counted).
//
// Making the manager sets the balloon's look for every balloon made after it: the palette's
// tutorialBackgroundColor body with white OpenSans-Regular 18 text.
//
// The shared instance is made on first use; tests install their own. Main thread only. Nothing here
// throws but std::bad_alloc and what the settings store throws for a value it cannot hold.

#include <memory>

#include "kit/ZKITutorialDelegate.h"
#include "platform/SharedInstance.h"
#include "platform/runloop/Cancelable.h"

class ZKITutorialManager : public std::enable_shared_from_this<ZKITutorialManager> {
public:
    enum Page : int { kPageMain = 0, kPageMenu = 1, kPageUncounted = 2 };

    static constexpr double kAutoHideDelay = 10.0;
    static constexpr const char* kActionsKey = "kActions";
    static constexpr const char* kNumViewsForPageKey = "kNumViewsForPage";
    static constexpr const char* kTipImageName = "TapGesture";

    ZKITutorialManager();
    ~ZKITutorialManager();
    ZKITutorialManager(const ZKITutorialManager&) = delete;
    ZKITutorialManager& operator=(const ZKITutorialManager&) = delete;

    static std::shared_ptr<ZKITutorialManager> sharedInstance();
    using ScopedSharedInstanceForTesting = platform::SharedInstance<ZKITutorialManager>::ScopedReplacement;

    // Page `page` was shown by `delegate`: counts the view and shows the tip for the count, when
    // there is one and the delegate answers a view for it.
    void pageDidAppear(int page, const std::shared_ptr<ZKITutorialDelegate>& delegate);
    // The user did action `action` (0 to 6; kTipNone is ignored): hides the tip that suggested it and
    // stores the action as done.
    void actionDone(int action);
    // Cancels the pending auto-hide and, while a tip shows, hides the balloon.
    void hideWithAnimation(bool animated);

    // Counts a view of `page` (kPageUncounted counts nothing: its count is 0) and answers the tip
    // for the new count, or kTipNone.
    int tipForPage(int page);

    // The keys of a tip kind (0 to 6): its action's in kActions and its text's localisation key.
    static const char* actionKey(int tip);
    static const char* textKey(int tip);
    static const char* pageKey(int page);

    // The screen that reported the last page view, the tip last shown, and whether it shows.
    std::shared_ptr<ZKITutorialDelegate> delegate() const { return delegate_.lock(); }
    int actionType() const { return actionType_; }
    bool isShowing() const { return isShowing_; }

private:
    void showTip(int tip, const ui::View& anchor);
    static bool isActionDone(int action);
    // `tip` unless its action is done, else kTipNone.
    static int unlessDone(int tip);

    std::weak_ptr<ZKITutorialDelegate> delegate_;
    int actionType_ = 0;
    bool isShowing_ = false;
    platform::Cancelable autoHide_;
};
