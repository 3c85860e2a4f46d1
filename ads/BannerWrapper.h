#pragma once
// Keeps the banner strip's waterfall going: one banner object, made with the stored banner order and
// the ads manager as its delegate, restarted every 300 s while the application is in the foreground
// with the order stored at that moment (so that a new order from the ad settings applies at the next
// run, not to the one in progress), and at an activation more than 30 s after its last restart (an
// earlier activation only starts the object's round that came due in the background). A timer that
// fires in the background is not renewed; the next activation resumes the cycle.
//
// Every call is also written under "bannerWrapper" in the call log it is given, for the scenario
// tool. Main thread only. Nothing throws but std::bad_alloc.

#include <memory>
#include <string>
#include <vector>

#include "ads/BannerObject.h"
#include "ads/BannerObjectDelegate.h"
#include "platform/WeakDelegate.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/Timer.h"
#include "platform/sdk/CallLog.h"

class BannerWrapper : public std::enable_shared_from_this<BannerWrapper> {
public:
    static constexpr int kRestartSeconds = 300;
    static constexpr int kActivationRestartSeconds = 30;

    static std::shared_ptr<BannerWrapper> initWithDelegate(
        platform::WeakDelegate<BannerObjectDelegate> delegate, std::shared_ptr<sdk::CallLog> log);

    explicit BannerWrapper(std::shared_ptr<sdk::CallLog> log);
    ~BannerWrapper();

    const std::shared_ptr<BannerObject>& object() const { return object_; }
    // The order of the running waterfall.
    std::vector<std::string> priority() const {
        return object_ ? object_->priority() : std::vector<std::string>{};
    }
    const platform::WeakDelegate<BannerObjectDelegate>& delegate() const { return delegate_; }

    void restart();
    void applicationBecomeActive();
    void destroy();

private:
    void scheduleRestart();

    std::shared_ptr<BannerObject> object_;
    platform::WeakDelegate<BannerObjectDelegate> delegate_;
    platform::Timer timerObj_;
    platform::NotificationCenter::Token activeObserver_;
    std::shared_ptr<sdk::CallLog> log_;
};
