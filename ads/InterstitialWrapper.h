#pragma once
// The interstitial wrapper as the ads manager drives it: made with the networks' order, the zapping
// interval, the timer interval and the host; started, stopped, paused and resumed; told of every user
// action that the manager's rules let through; its intervals adjusted.
//
// FIXME: a recording stand-in until the interstitial rules and waterfall land. It keeps its settings
// and state and records every call under "interstitialWrapper" in the call log it is given, so that
// the manager's tests and the scenario tool read what reached it; it shows nothing.
//
// Main thread only. Nothing throws but std::bad_alloc.

#include <memory>
#include <string>
#include <vector>

#include "ads/AdServicesDelegate.h"
#include "platform/WeakDelegate.h"
#include "platform/sdk/CallLog.h"

class InterstitialWrapper {
public:
    static constexpr int kStateNormal = 0;
    static constexpr int kStatePaused = 2;

    InterstitialWrapper(std::vector<std::string> priority, int deltaZapping, int deltaTimer,
                        platform::WeakDelegate<AdServicesDelegate> adDelegate,
                        std::shared_ptr<sdk::CallLog> log);

    const std::vector<std::string>& priority() const { return priority_; }
    int deltaZapping() const { return deltaZapping_; }
    int deltaTimer() const { return deltaTimer_; }
    int state() const { return state_; }
    bool isStopped() const { return stopped_; }

    void start();
    void stop();
    void pause();
    void resume();
    // One counted user action.
    void show();
    void setDeltaTimer(int seconds);
    void setDeltaZapping(int count);

private:
    void record(const char* name, nlohmann::json arguments = nlohmann::json::object()) const;

    std::vector<std::string> priority_;
    int deltaZapping_;
    int deltaTimer_;
    int state_ = kStateNormal;
    bool stopped_ = false;
    platform::WeakDelegate<AdServicesDelegate> adDelegate_;
    std::shared_ptr<sdk::CallLog> log_;
};
