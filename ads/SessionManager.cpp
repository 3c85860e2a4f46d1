/*
 * Decides at each start whether the previous session goes on or a new one begins, and derives the
 * interstitial interval from the session count. initSession() compares the stored dates with the
 * present, then overwrites them; didEnterBackground() and finishSession() store the end date that
 * the next start will compare. The order matters throughout, because the same stored values also
 * answer whether the last run ended properly.
 */
#include "ads/SessionManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "ads/AppRaterManager.h"
#include "ads/Session.h"
#include "platform/runloop/Clock.h"
#include "services/ZKUDefaults.h"

namespace {

platform::Clock::WallTime now() {
    return platform::Clock::current()->wallNow();
}

double secondsBetween(platform::Clock::WallTime from, platform::Clock::WallTime to) {
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

std::shared_ptr<SessionManager> SessionManager::sharedManager() {
    return platform::SharedInstance<SessionManager>::get([] { return std::make_shared<SessionManager>(); });
}

void SessionManager::initSession() {
    const auto start = now();
    // Has to run before startNewSession() raises the count; afterwards the count would no longer
    // be 0 and the date would not be recorded.
    if (ZKUDefaults::getSessionsNumber() == 0 && !Session::firstTimeOpenApp())
        Session::setFirstTimeOpenApp(start);

    const auto lastStart = ZKUDefaults::getSessionBegginDate();
    if (!lastStart) {
        startNewSession();
    } else {
        // Without a stored end the gap is measured from the last start instead.
        const auto lastEnd = ZKUDefaults::getSessionEndDate().value_or(*lastStart);
        if (secondsBetween(lastEnd, start) > kSessionTimeout) startNewSession();
    }
    ZKUDefaults::setSessionBegginDate(start);
    // An empty end date marks a session as running until didEnterBackground() or finishSession()
    // fills it.
    ZKUDefaults::setSessionEndDate(std::nullopt);

    interstitialDeltaTimer_ = interstitialIntervalForSession(ZKUDefaults::getSessionsNumber());
    if (interstitialDeltaTimerHandler_) interstitialDeltaTimerHandler_(*interstitialDeltaTimer_);
}

void SessionManager::startNewSession() {
    ZKUDefaults::incrementSessionNumber();
    AppRaterManager::sharedInstance()->newSessionDidBegin(ZKUDefaults::getSessionsNumber());
}

void SessionManager::didEnterBackground() {
    ZKUDefaults::setSessionEndDate(now());
}

void SessionManager::finishSession() {
    // With no start date left, the next initSession() begins a new session however short the gap.
    ZKUDefaults::setSessionBegginDate(std::nullopt);
    ZKUDefaults::setSessionEndDate(now());
}

bool SessionManager::applicationCrashed() const {
    // Ask this before initSession(), which clears the end date itself and would make a normal
    // start look like a crash.
    return !ZKUDefaults::getSessionEndDate() && ZKUDefaults::getSessionsNumber() != 0;
}

std::int64_t SessionManager::secondsSinceFirstOpening() {
    // A missing date becomes the clock's epoch, so the result is a very large number and not an
    // error.
    const auto first = Session::firstTimeOpenApp().value_or(platform::Clock::WallTime{});
    return std::chrono::duration_cast<std::chrono::seconds>(now() - first).count();
}

std::int64_t SessionManager::getNumberSession() {
    return ZKUDefaults::getSessionsNumber();
}

bool SessionManager::shouldShowLoginAlert() const {
    const auto sessions = getNumberSession();
    // True for sessions 2, 5, 10, 15 and so on.
    return sessions == 2 || (sessions != 0 && sessions % 5 == 0);
}

std::int64_t SessionManager::interstitialIntervalForSession(std::int64_t sessionNumber) {
    // log10(1) is 0: a count below 1 would divide by zero (or take the log of a negative number).
    const auto session = static_cast<double>(std::max<std::int64_t>(sessionNumber, 1));
    // The interval shrinks as sessions add up: session 1 gives 90 / log10(2), cut to 298 s, and
    // session 9 gives 90 / 1 = 90 s, before the lower bound is applied.
    const auto interval = static_cast<std::int64_t>(90 / std::log10(session + 1));
    return std::max(interval, kMinimumInterstitialInterval);
}

void SessionManager::setInterstitialDeltaTimerHandler(InterstitialDeltaTimerHandler handler) {
    interstitialDeltaTimerHandler_ = std::move(handler);
    // A handler set after initSession() gets the computed interval at once, so the order of the
    // two calls does not matter.
    if (interstitialDeltaTimerHandler_ && interstitialDeltaTimer_)
        interstitialDeltaTimerHandler_(*interstitialDeltaTimer_);
}
