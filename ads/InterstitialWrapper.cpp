/*
 * Turns counted user actions into requests to show one of two interstitial objects, and keeps the
 * counter and clocks those requests depend on. show() picks the object whose rule is due and calls
 * its showNow(); before an ad appears the object asks canShowNow(), where the grace period and the
 * state can refuse, and it reports back later through onShow() and onDismiss(). The action count
 * and the pre-roll flag change on the report that an ad appeared, not on the request, so a request
 * that shows nothing leaves both standing.
 */
#include "ads/InterstitialWrapper.h"

#include <algorithm>

#include "ads/AdServices.h"
#include "ads/SessionManager.h"
#include "platform/runloop/Clock.h"

std::shared_ptr<InterstitialWrapper> InterstitialWrapper::initWithPritority(
    std::vector<std::string> priority, int deltaZapping, int deltaTimer,
    platform::WeakDelegate<AdServicesDelegate> adDelegate, std::shared_ptr<sdk::CallLog> log) {
    auto wrapper = std::make_shared<InterstitialWrapper>(std::move(log));
    wrapper->record("init",
                    {{"priority", priority}, {"delta_zapping", deltaZapping}, {"delta_timer", deltaTimer}});
    // The host is not known yet, so a changed interval is stored but not reported.
    wrapper->applyDeltaTimer(deltaTimer);
    wrapper->deltaZapping_ = deltaZapping;
    wrapper->priority_ = priority;
    // The objects take the wrapper as their delegate, so it must already be held by a shared
    // pointer; this is why they are made here and not in the constructor. They hold it weakly
    // while it owns them, so there is no ownership cycle.
    wrapper->interstitialTimer_ =
        InterstitialObject::initWithPriority(priority, wrapper, adDelegate, InterstitialObject::kTypeTimer);
    wrapper->interstitialZapping_ = InterstitialObject::initWithPriority(
        std::move(priority), wrapper, adDelegate, InterstitialObject::kTypeZapping);
    wrapper->showPreRollInterstitial_ = true;
    wrapper->adDelegate_ = std::move(adDelegate);
    wrapper->interatitonsCount_ = 0;
    wrapper->lastTimerInterstitialTimestamp_ = now();
    return wrapper;
}

InterstitialWrapper::InterstitialWrapper(std::shared_ptr<sdk::CallLog> log) : log_(std::move(log)) {}

std::int64_t InterstitialWrapper::now() {
    // Whole seconds of wall time; the fraction is dropped, so a measured gap can be off by almost
    // a second.
    return static_cast<std::int64_t>(platform::Clock::current()->wallSecondsSince1970());
}

void InterstitialWrapper::record(const char* name, nlohmann::json arguments) const {
    if (log_) log_->record("interstitialWrapper", name, std::move(arguments));
}

void InterstitialWrapper::gaSendEvent(const std::string& category, const std::string& action,
                                      const std::string& label) const {
    adDelegate_.callOptional("gaSendEvent:action:label:value:", &AdServicesDelegate::gaSendEvent, category,
                             action, label, 1L);
}

// ---- Start, stop, pause -----------------------------------------------------------------------

void InterstitialWrapper::start() {
    record("start");
    interatitonsCount_ = 0;
    lastTimerInterstitialTimestamp_ = now();
}

void InterstitialWrapper::stop() {
    record("stop");
    // The loop goes over the addresses of the members, so that reset() empties the members
    // themselves and not copies. destroy() comes first because another holder could keep the
    // object alive after the reset, and it would go on loading.
    for (auto* object : {&interstitialTimer_, &interstitialZapping_}) {
        if (*object) (*object)->destroy();
        object->reset();
    }
    applyDeltaTimer(0);
    deltaZapping_ = 0;
}

void InterstitialWrapper::pause() {
    record("pause");
    // An ad already on screen stays there; the state only makes canShowNow() refuse, and onShow()
    // and onDismiss() leave it alone until resume().
    state_ = kStatePaused;
}

void InterstitialWrapper::resume() {
    record("resume");
    // A pop-up closed over an interstitial that is still on screen must not let a second one show.
    state_ = interstitialOnScreen_ ? kStateShowing : kStateNormal;
}

// ---- The rules --------------------------------------------------------------------------------

void InterstitialWrapper::show() {
    record("show");
    gaSendEvent("ADS_SERVICES", "USER_DID_INTERACTION", "");
    ++interatitonsCount_;
    // The objects may call back into this wrapper, and the host may drop it meanwhile.
    const auto self = shared_from_this();
    // The flag falls only in onShow(), so until a first ad has really appeared each action ends in
    // this branch and neither the spacing nor the two rules are looked at.
    if (showPreRollInterstitial_) {
        gaSendEvent("ADS_SERVICES", "SHOULD_SHOW_INTERSTITIAL", "PRE_ROLL");
        if (interstitialTimer_) interstitialTimer_->showNow();
        return;
    }
    if (now() - lastInterstitialTimestamp_ < kSpacing) {
        // Cleared, so that the next action is not held back by this rule.
        lastInterstitialTimestamp_ = 0;
        gaSendEvent("ADS_SERVICES", "SHOULD_SHOW_INTERSTITIAL_BUT", "LESS_2_MIN_LAST_INTERSTITIAL");
        return;
    }
    // showNow() stands last because asking has an effect even when nothing is ready: the object
    // then shows its ad as soon as it has loaded. With a deltaZapping_ of 3 it is first asked at
    // the third action since an ad last appeared. If it returns false the count stays as it is,
    // the timer rule gets its chance, and the next action that gets this far asks again.
    if (deltaZapping_ != 0 && interatitonsCount_ >= deltaZapping_ && interstitialZapping_ &&
        interstitialZapping_->showNow()) {
        gaSendEvent("ADS_SERVICES", "SHOULD_SHOW_INTERSTITIAL", "ZAPPING");
        return;
    }
    // The comparison is strict: with an interval of 120 the rule is not yet due at 120 s, but is
    // at 121 s.
    if (deltaTimer_ != 0 && now() - lastTimerInterstitialTimestamp_ > deltaTimer_ && interstitialTimer_ &&
        interstitialTimer_->showNow()) {
        gaSendEvent("ADS_SERVICES", "SHOULD_SHOW_INTERSTITIAL", "TIMER");
    }
}

bool InterstitialWrapper::canShowNow() {
    const char* reason = nullptr;
    // The first matching reason is the one reported, so during the grace period a pause goes
    // unmentioned. An opening 599 s ago still refuses, one 600 s ago no longer does.
    if (SessionManager::secondsSinceFirstOpening() < kGracePeriod) {
        reason = "LESS_10_MIN_USING";
    } else if (state_ == kStatePaused) {
        reason = "PAUSED";
    } else if (state_ == kStateShowing) {
        reason = "SHOWING";
    }
    if (!reason) return true;
    gaSendEvent("ADS_SERVICES", "SHOULD_SHOW_INTERSTITIAL_BUT", reason);
    return false;
}

void InterstitialWrapper::setDeltaTimer(int seconds) {
    record("setDeltaTimer", {{"seconds", seconds}});
    applyDeltaTimer(seconds);
}

void InterstitialWrapper::applyDeltaTimer(int seconds) {
    if (seconds == 0) {
        deltaTimer_ = 0;
        return;
    }
    // Clamping comes before the comparison, so 60 becomes 120 and, if 120 is already set, nothing
    // is reported or stored again. 400 becomes 300. Zero has returned above, since clamping would
    // turn "off" into 120.
    const int clamped = std::clamp(seconds, kMinimumDeltaTimer, kMaximumDeltaTimer);
    if (clamped == deltaTimer_) return;
    deltaTimer_ = clamped;
    gaSendEvent("ADS_SERVICES", "INTERSTITIAL_DELTA_TIMER", std::to_string(clamped));
    AdServices::setInterstitialDeltaTimer(clamped);
}

void InterstitialWrapper::setDeltaZapping(int count) {
    record("setDeltaZapping", {{"count", count}});
    // Stored as given, without the clamping the timer interval gets; 0 turns the rule off.
    deltaZapping_ = count;
}

void InterstitialWrapper::setInterstitialPriority(std::vector<std::string> priority) {
    priority_ = priority;
    if (interstitialTimer_) interstitialTimer_->updateInterstitialPriority(priority);
    if (interstitialZapping_) interstitialZapping_->updateInterstitialPriority(std::move(priority));
}

void InterstitialWrapper::showInterstitialTimer() {
    // Skips the counting, the spacing and both rules of show(); what can still refuse the ad is
    // canShowNow().
    if (interstitialTimer_) interstitialTimer_->showNow();
}

// ---- The objects' reports ---------------------------------------------------------------------

void InterstitialWrapper::onShow(InterstitialObject&) {
    // Recorded apart from state_, which stays paused if the ad appears during a pause; resume()
    // needs it to choose between showing and normal.
    interstitialOnScreen_ = true;
    adDelegate_.call(&AdServicesDelegate::interstitialWillAppear);
    if (state_ != kStatePaused) state_ = kStateShowing;
    showPreRollInterstitial_ = false;
    // An ad from either object restarts the count, so a timer ad also puts off the next zapping
    // ad.
    interatitonsCount_ = 0;
}

void InterstitialWrapper::onDismiss(InterstitialObject& object) {
    interstitialOnScreen_ = false;
    adDelegate_.call(&AdServicesDelegate::interstitialWillDisappear);
    if (state_ != kStatePaused) state_ = kStateNormal;
    // The timer rule counts from the closing of the timer object's own ads, the pre-roll among
    // them; a zapping ad moves only the spacing clock below.
    if (object.type() == InterstitialObject::kTypeTimer) lastTimerInterstitialTimestamp_ = now();
    lastInterstitialTimestamp_ = now();
}
