#pragma once
// The first-use tips as the navigation screens use them, until the tips issue builds them: an action
// of a tip kind done (ZKITutorialDelegate.h names the kinds), a page that appeared with the screen
// that answers its anchors, and the tip on screen hidden. Each call records itself in a call log (as
// "tips" calls) so that tests read it; as the tips manager lands, the screens call it instead.
//
// The shared instance records into a log of its own; tests install one on a log they read.
// Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>

#include "app/kit/ZKITutorialDelegate.h"
#include "platform/SharedInstance.h"
#include "platform/sdk/CallLog.h"

class PendingTutorialManager {
public:
    // The pages of the phone's navigation.
    static constexpr int kMainPage = 0;
    static constexpr int kMenuPage = 1;

    explicit PendingTutorialManager(std::shared_ptr<sdk::CallLog> log = std::make_shared<sdk::CallLog>())
        : log_(std::move(log)) {}

    static std::shared_ptr<PendingTutorialManager> sharedInstance();
    using ScopedSharedInstanceForTesting =
        platform::SharedInstance<PendingTutorialManager>::ScopedReplacement;

    const std::shared_ptr<sdk::CallLog>& log() const { return log_; }
    // The screen that answered the anchors of the last page that appeared.
    std::shared_ptr<ZKITutorialDelegate> pageDelegate() const { return pageDelegate_.lock(); }

    void actionDone(int kind) { log_->record("tips", "actionDone", {{"kind", kind}}); }
    void pageDidAppear(int page, const std::shared_ptr<ZKITutorialDelegate>& delegate) {
        pageDelegate_ = delegate;
        log_->record("tips", "pageDidAppear", {{"page", page}});
    }
    void hideWithAnimation(bool animated) {
        log_->record("tips", "hideWithAnimation", {{"animated", animated}});
    }

private:
    std::shared_ptr<sdk::CallLog> log_;
    std::weak_ptr<ZKITutorialDelegate> pageDelegate_;
};
