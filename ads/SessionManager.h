#pragma once
// Usage sessions. A session runs from an activation until more than an hour after the application
// last went to the background; coming back within the hour continues it. The manager counts the
// sessions, remembers the first opening of the application, tells a previous run that ended without
// going to the background or terminating (a crash) and, the more sessions the user has had, sets a
// shorter interval between interstitial advertisements.
//
// The application's delegate calls initSession at launch and at every activation, didEnterBackground
// when the application goes to the background and finishSession when it terminates. Each new session
// is reported to the rating prompt (AppRaterManager::newSessionDidBegin).
//
// The interstitial interval of a session: 90 / log10(n + 1) seconds truncated, at least 120, for
// session n (298, 188, 149, 128, then 120 from session 5). A session number below 1, which the
// settings can hold when a start date outlived the count, is taken as session 1. The ads manager
// installs the handler that receives it (setInterstitialDeltaTimerHandler); the interval of the
// current session is handed over at once when the handler is installed after the session began.
//
// Dates are the process clock's wall time. Main thread only. Nothing throws but std::bad_alloc.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/SharedInstance.h"

class SessionManager {
public:
    // Seconds away after which the next activation starts a new session.
    static constexpr double kSessionTimeout = 3600;
    static constexpr std::int64_t kMinimumInterstitialInterval = 120;

    using InterstitialDeltaTimerHandler = std::function<void(std::int64_t seconds)>;

    static std::shared_ptr<SessionManager> sharedManager();
    using ScopedSharedManagerForTesting = platform::SharedInstance<SessionManager>::ScopedReplacement;

    // Records the first opening (first session only), starts a new session when none has started
    // or more than kSessionTimeout seconds passed since the last end (the last start when the
    // previous run left no end), stores now as the start, removes the end, and hands the session's
    // interstitial interval to the handler.
    void initSession();
    // Stores now as the end of the session.
    void didEnterBackground();
    // At termination: removes the start and stores now as the end.
    void finishSession();
    // The previous run neither went to the background nor terminated after its last activation:
    // no end is stored and a session has been counted.
    bool applicationCrashed() const;

    // Whole seconds since the first opening; with none recorded, the seconds since 1970.
    static std::int64_t secondsSinceFirstOpening();
    // The stored session number.
    static std::int64_t getNumberSession();
    std::int64_t sessionNumber() const { return getNumberSession(); }
    // Session 2 or a non-zero multiple of 5.
    bool shouldShowLoginAlert() const;

    // The interstitial interval of session `sessionNumber` (see above).
    static std::int64_t interstitialIntervalForSession(std::int64_t sessionNumber);

    void setInterstitialDeltaTimerHandler(InterstitialDeltaTimerHandler handler);
    // The interval handed over at the last initSession; none before the first.
    const std::optional<std::int64_t>& interstitialDeltaTimer() const { return interstitialDeltaTimer_; }

    // Set by the main content when it becomes active; nothing reads it.
    bool becameActive = false;

private:
    void startNewSession();

    InterstitialDeltaTimerHandler interstitialDeltaTimerHandler_;
    std::optional<std::int64_t> interstitialDeltaTimer_;
};
