#pragma once
// Decides, at each counted user action, whether a full-screen interstitial shows: the pre-roll at
// the first action of the process, then the zapping rule (every `deltaZapping` counted actions) and
// the timer rule (at most one per `deltaTimer` seconds), all held back for two minutes after the
// last interstitial, for the first ten minutes after the application was first opened, and while a
// pop-up has paused them. Two interstitial objects keep an ad loaded each: the timer object serves
// the pre-roll and the timer rule, the zapping object the zapping rule.
//
//   state: 0 normal, 1 an interstitial is showing, 2 paused by a pop-up
//
// Every decision is reported to the host (ReportDelegate), when it implements the report; every call
// is also written under "interstitialWrapper" in the call log it is given, for the scenario tool.
//
// Main thread only. Nothing throws but std::bad_alloc.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdServicesDelegate.h"
#include "ads/InterstitialObject.h"
#include "ads/InterstitialObjectDelegate.h"
#include "platform/WeakDelegate.h"
#include "platform/sdk/CallLog.h"

class InterstitialWrapper final : public InterstitialObjectDelegate,
                                  public std::enable_shared_from_this<InterstitialWrapper> {
public:
    static constexpr int kStateNormal = 0;
    static constexpr int kStateShowing = 1;
    static constexpr int kStatePaused = 2;

    static constexpr int kMinimumDeltaTimer = 120;
    static constexpr int kMaximumDeltaTimer = 300;
    // No interstitial within this many seconds of the last one, and none during the first
    // kGracePeriod seconds after the application was first opened.
    static constexpr std::int64_t kSpacing = 120;
    static constexpr std::int64_t kGracePeriod = 600;

    // Makes both objects, which start loading at once; the timer rule's clock starts now.
    static std::shared_ptr<InterstitialWrapper> initWithPritority(
        std::vector<std::string> priority, int deltaZapping, int deltaTimer,
        platform::WeakDelegate<AdServicesDelegate> adDelegate, std::shared_ptr<sdk::CallLog> log);

    explicit InterstitialWrapper(std::shared_ptr<sdk::CallLog> log);

    const std::vector<std::string>& priority() const { return priority_; }
    int deltaZapping() const { return deltaZapping_; }
    int deltaTimer() const { return deltaTimer_; }
    int state() const { return state_; }
    int interatitonsCount() const { return interatitonsCount_; }
    bool showPreRollInterstitial() const { return showPreRollInterstitial_; }
    std::int64_t lastInterstitialTimestamp() const { return lastInterstitialTimestamp_; }
    std::int64_t lastTimerInterstitialTimestamp() const { return lastTimerInterstitialTimestamp_; }
    const std::shared_ptr<InterstitialObject>& interstitialTimer() const { return interstitialTimer_; }
    const std::shared_ptr<InterstitialObject>& interstitialZapping() const { return interstitialZapping_; }
    bool isStopped() const { return !interstitialTimer_ && !interstitialZapping_; }

    void start();
    // Destroys both objects and turns both rules off.
    void stop();
    void pause();
    void resume();
    // One counted user action.
    void show();
    // 0 turns the timer rule off; any other value is kept within 120..300 s, and a change is
    // reported and stored as the ad settings' timer interval.
    void setDeltaTimer(int seconds);
    void setDeltaZapping(int count);
    void setInterstitialPriority(std::vector<std::string> priority);
    void showInterstitialTimer();

    void onShow(InterstitialObject& object) override;
    void onDismiss(InterstitialObject& object) override;
    bool canShowNow() override;

private:
    static std::int64_t now();
    void applyDeltaTimer(int seconds);
    void gaSendEvent(const std::string& category, const std::string& action, const std::string& label) const;
    void record(const char* name, nlohmann::json arguments = nlohmann::json::object()) const;

    std::shared_ptr<InterstitialObject> interstitialTimer_;
    std::shared_ptr<InterstitialObject> interstitialZapping_;
    std::vector<std::string> priority_;
    int state_ = kStateNormal;
    int interatitonsCount_ = 0;
    platform::WeakDelegate<AdServicesDelegate> adDelegate_;
    std::int64_t lastInterstitialTimestamp_ = 0;
    std::int64_t lastTimerInterstitialTimestamp_ = 0;
    bool showPreRollInterstitial_ = true;
    // Whether an interstitial is on screen, so that a resume during one keeps it counted as showing.
    bool interstitialOnScreen_ = false;
    int deltaZapping_ = 0;
    int deltaTimer_ = 0;
    std::shared_ptr<sdk::CallLog> log_;
};
