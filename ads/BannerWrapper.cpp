/*
 * Drives one banner object from a one-shot timer and the application's activation notification,
 * both of which can lead to restart(). That method arms the next timer before it passes on a
 * freshly read order, so each foreground firing sets up the following one. Both callbacks hold the
 * wrapper weakly, and destroy() ends the cycle by dropping the object, the timer and the observer.
 */
#include "ads/BannerWrapper.h"

#include "ads/AdServices.h"
#include "platform/notifications/ApplicationNotifications.h"
#include "platform/runloop/BindWeak.h"
#include "platform/runloop/Clock.h"
#include "platform/ui/app/Application.h"

std::shared_ptr<BannerWrapper> BannerWrapper::initWithDelegate(
    platform::WeakDelegate<BannerObjectDelegate> delegate, std::shared_ptr<sdk::CallLog> log) {
    auto wrapper = std::make_shared<BannerWrapper>(std::move(log));
    const auto priority = AdServices::bannerPriority();
    if (wrapper->log_) wrapper->log_->record("bannerWrapper", "init", {{"priority", priority}});
    wrapper->delegate_ = delegate;
    wrapper->object_ = BannerObject::initWithPriority(priority, std::move(delegate));
    wrapper->activeObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kApplicationDidBecomeActiveNotification,
        [weak = std::weak_ptr(wrapper)](const platform::Notification&) {
            // The wrapper owns the observer's token, so a strong capture here would form a cycle.
            if (const auto self = weak.lock()) self->applicationBecomeActive();
        });
    // Needs the shared owner made above, because weak_from_this() is empty inside the constructor.
    wrapper->scheduleRestart();
    return wrapper;
}

BannerWrapper::BannerWrapper(std::shared_ptr<sdk::CallLog> log) : log_(std::move(log)) {}

BannerWrapper::~BannerWrapper() {
    timerObj_.invalidate();
}

void BannerWrapper::scheduleRestart() {
    timerObj_ = platform::Timer(platform::Queue::main(), std::chrono::seconds(kRestartSeconds),
                                platform::Timer::Repeat::Once,
                                platform::bindWeak(weak_from_this(), &BannerWrapper::restart));
}

void BannerWrapper::restart() {
    if (ui::Application::isInBackground()) return;
    // After an activation the old timer may still be pending; cancelling it makes the 300 s count
    // from this restart.
    timerObj_.invalidate();
    scheduleRestart();
    if (object_) object_->restartWithPriorities(AdServices::bannerPriority());
}

void BannerWrapper::applicationBecomeActive() {
    if (!object_) return;
    const double now = platform::Clock::current()->wallSecondsSince1970();
    // With a last restart at 1000, an activation at 1030 only resumes a missed round, while one at
    // 1031 restarts.
    if (now - object_->lastRestartTimestamp() > kActivationRestartSeconds) {
        restart();
    } else {
        object_->resumeMissedRetry();
    }
}

void BannerWrapper::destroy() {
    if (log_) log_->record("bannerWrapper", "destroy");
    if (object_) object_->destroy();
    object_.reset();
    timerObj_.invalidate();
    activeObserver_.reset();
}
