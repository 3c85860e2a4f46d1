#pragma once
// Runs the banner waterfall over the ad networks in the configured order, one adapter at a time
// (BannerAdapter.h), and places the first banner that loads in the host's banner view. While no
// network has filled, the host view shows a rotating house ad (HouseAdsView.h), from the first
// restart on, one new entry every 30 s: the same view stays through the following rounds (a new
// one starts 10 s after a round in which every network failed, for as long as none fills) and
// restarts, until a network fills. A round due while the application is in the background waits
// for resumeMissedRetry(). "NO_AD_SERVED" / "BANNER" goes out once per run of failed rounds.
//
// `state` is 1 while the banner strip is in use, else 0; each change tells the delegate
// (bannerWillAppear or bannerWillDisappear), which shows or hides the strip.
//
// Main thread only. Nothing throws but std::bad_alloc.

#include <memory>
#include <string>
#include <vector>

#include "ads/BannerAdapter.h"
#include "ads/BannerAdapterDelegate.h"
#include "ads/BannerObjectDelegate.h"
#include "ads/HouseAdsDelegate.h"
#include "ads/HouseAdsView.h"
#include "platform/WeakDelegate.h"
#include "platform/runloop/Timer.h"

class BannerObject final : public BannerAdapterDelegate,
                           public HouseAdsDelegate,
                           public std::enable_shared_from_this<BannerObject> {
public:
    static constexpr int kRetryDelaySeconds = 10;

    // Stores both and starts the first round.
    static std::shared_ptr<BannerObject> initWithPriority(
        std::vector<std::string> priority, platform::WeakDelegate<BannerObjectDelegate> delegate);

    BannerObject(std::vector<std::string> priority, platform::WeakDelegate<BannerObjectDelegate> delegate);
    ~BannerObject() override;
    BannerObject(const BannerObject&) = delete;
    BannerObject& operator=(const BannerObject&) = delete;

    int state() const { return state_; }
    std::size_t index() const { return index_; }
    const std::vector<std::string>& priority() const { return priority_; }
    const std::shared_ptr<BannerAdapter>& adapter() const { return adapter_; }
    const std::shared_ptr<HouseAdsBanners>& houseAdsBanner() const { return houseAdsBanner_; }
    bool reportedNoFill() const { return reportedNoFill_; }
    double lastRestartTimestamp() const { return lastRestartTimestamp_; }

    // Takes `priority` and starts a new round from its first network.
    void restartWithPriorities(std::vector<std::string> priority);
    void restart();
    // At an activation: the round that came due in the background, if any, starts now.
    void resumeMissedRetry();
    // Tells the delegate the strip is no longer in use and drops the adapter, the order and the
    // delegate.
    void destroy();

    // The adapter's reports and questions.
    void onInitialize() override;
    void onReadyToShow() override;
    void onError() override;
    void onShow() override;
    std::optional<std::string> getAdmobId(const std::string& network) override;
    std::optional<std::string> getMopubId() override;
    std::optional<std::string> getFacebookId() override;
    std::shared_ptr<ui::ViewController> getViewController() override;
    ui::Rect getFrameView() override;
    float getLatitude() override;
    float getLongitude() override;
    float getHorizontalAccuracy() override;

    // The house ad's reports.
    void houseAdsDidShow(const HouseAdsObject& houseAd) override;
    void houseAdsDidClicked(const HouseAdsObject& houseAd) override;

    bool respondsToSelector(std::string_view selector) const override;

private:
    void setState(int state);
    void loadNextBanner();
    void allNetworksFailed();
    void retry();
    // Whether the held house ad is in the host's banner view.
    bool showsHouseAds() const;
    void dropAdapter();
    void addHouseAds();
    void removeHouseAds();
    std::shared_ptr<ui::View> hostView() const;
    void gaSendEvent(const std::string& category, const std::string& action, const std::string& label) const;
    void fbSendEvent(const nlohmann::json& parameters) const;

    std::shared_ptr<BannerAdapter> adapter_;
    platform::WeakDelegate<BannerObjectDelegate> delegate_;
    int state_ = 0;
    std::size_t index_ = 0;
    std::vector<std::string> priority_;
    std::shared_ptr<HouseAdsBanners> houseAdsBanner_;
    bool reportedNoFill_ = false;
    double lastRestartTimestamp_ = 0;
    platform::Timer retry_;
    bool missedRetry_ = false;
};
