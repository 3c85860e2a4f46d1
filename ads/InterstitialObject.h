#pragma once
// Keeps one interstitial loaded by running a waterfall over the ad networks in the configured
// order, one adapter at a time (InterstitialAdapter.h), and shows it when asked:
//
//   0 loading -> 1 ready -> 4 showing -> (dismissed) restart at 0 from the first network
//   0 or 1 -> 3 waiting: loading started in the background, or the wrapper refused the show; it
//   loads again on the next activation or at the next showNow()
//
// A failed network moves the waterfall to the next one; after a round in which every network
// failed the object starts again from the first network 10 s later, for as long as it lives. A
// show asked while nothing is ready counts as an ad not served and shows the loading ad as soon as
// it is ready.
//
// The analytics and the Facebook events go to the host (ReportDelegate), each only when the host
// implements it. Main thread only. Nothing throws but std::bad_alloc.

#include <memory>
#include <string>
#include <vector>

#include "ads/AdServicesDelegate.h"
#include "ads/InterstitialAdapter.h"
#include "ads/InterstitialAdapterDelegate.h"
#include "ads/InterstitialObjectDelegate.h"
#include "platform/WeakDelegate.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/Timer.h"

class InterstitialObject final : public InterstitialAdapterDelegate,
                                 public std::enable_shared_from_this<InterstitialObject> {
public:
    static constexpr int kStateLoading = 0;
    static constexpr int kStateReady = 1;
    static constexpr int kStateWaiting = 3;
    static constexpr int kStateShowing = 4;

    static constexpr int kTypeDefault = 0;
    static constexpr int kTypeZapping = 1;
    static constexpr int kTypeTimer = 2;

    // The wait after a round in which every network failed.
    static constexpr int kRetryDelaySeconds = 10;

    // Observes the application's activation and starts loading from the first network.
    static std::shared_ptr<InterstitialObject> initWithPriority(
        std::vector<std::string> priority, platform::WeakDelegate<InterstitialObjectDelegate> delegate,
        platform::WeakDelegate<AdServicesDelegate> adServicesDelegate, int type);

    InterstitialObject(std::vector<std::string> priority,
                       platform::WeakDelegate<InterstitialObjectDelegate> delegate,
                       platform::WeakDelegate<AdServicesDelegate> adServicesDelegate, int type);
    ~InterstitialObject() override;
    InterstitialObject(const InterstitialObject&) = delete;
    InterstitialObject& operator=(const InterstitialObject&) = delete;

    int state() const { return state_; }
    int type() const { return type_; }
    std::size_t index() const { return index_; }
    const std::vector<std::string>& priority() const { return priority_; }
    bool allNetworkFailed() const { return allNetworkFailed_; }
    bool showWhenPossible() const { return showWhenPossible_; }
    const std::shared_ptr<InterstitialAdapter>& adapter() const { return adapter_; }

    // Drops the adapter and the pending retry and loads from the first network.
    void restart();
    // Stores a new order; an object still loading starts again with it.
    void updateInterstitialPriority(std::vector<std::string> priority);
    // Drops the adapter and the pending retry; nothing loads any more.
    void destroy();
    // Whether an ad is being shown.
    bool showNow();

    // The adapter's reports.
    void onInitialize() override;
    void onReadyToShow() override;
    void onShow() override;
    void onError() override;
    void onDismiss() override;
    bool respondsToSelector(std::string_view) const override { return true; }

private:
    void loadNextNetwork();
    void dropAdapter();
    void noAdServed();
    void reportShown(const std::string& networkName);
    void gaSendEvent(const std::string& category, const std::string& action, const std::string& label) const;
    void fbSendEvent(const std::string& eventName, const nlohmann::json& parameters) const;

    std::shared_ptr<InterstitialAdapter> adapter_;
    std::vector<std::string> priority_;
    std::size_t index_ = 0;
    platform::WeakDelegate<AdServicesDelegate> adServicesDelegate_;
    platform::WeakDelegate<InterstitialObjectDelegate> delegate_;
    bool allNetworkFailed_ = false;
    bool showWhenPossible_ = false;
    int state_ = kStateLoading;
    const int type_;
    platform::Timer retry_;
    platform::NotificationCenter::Token activeObserver_;
};

// The name analytics give a network: the first letter of each word in capitals, the others in
// small letters ("admob_2" gives "Admob_2").
std::string interstitialSourceName(const std::string& networkName);
