#pragma once
// Shows the house ads one at a time, a new one every 30 s from a random start, and opens the
// entry's link through the application's open-URL service when tapped (whose allow-list refuses
// schemes such as javascript:; the tap is reported either way). The delegate hears each entry shown
// and tapped.
//
// The rotation stops when a step finds the application in the background or the list empty, and
// when stop() is called; the next activation shows the next entry at once and starts it again.
// `HouseAdsBanners` reads the list of the ad settings' "banners" and reloads it, with a new random
// start, on K_HOUSE_ADS_CHANGED_NOTIFICATION; `HouseAdsViewNativeAds` is the native ads' twin.
//
// Test ids: "houseAds", "houseAds.imageView", "houseAds.button".
//
// Main thread only. Nothing throws but std::bad_alloc.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ads/HouseAdsDelegate.h"
#include "ads/HouseAdsObject.h"
#include "platform/WeakDelegate.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/Timer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/View.h"

class HouseAdsView : public ui::View {
public:
    static constexpr double kRotationSeconds = 30;

    // A position from 0 to count - 1, uniformly; tests install a replacement.
    using RandomIndex = std::function<std::size_t(std::size_t count)>;
    static void setRandomIndexForTesting(RandomIndex random);

    // Builds the view and shows its first entry.
    static std::shared_ptr<HouseAdsView> initWithFrame(const ui::Rect& frame,
                                                       platform::WeakDelegate<HouseAdsDelegate> delegate);

    ~HouseAdsView() override;

    const std::vector<HouseAdsObject>& banners() const { return banners_; }
    std::size_t index() const { return index_; }
    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::Button>& button() const { return button_; }

    // Cancels the pending rotation and drops the delegate.
    void stop();
    void bannersDidChange();
    void nextBanner();
    void buttonAction();

protected:
    explicit HouseAdsView(const ui::Rect& frame);
    // Builds the subviews, reads the list, observes the activation (and `changeNotification` when
    // given) and shows the first entry.
    void setUp(platform::WeakDelegate<HouseAdsDelegate> delegate, const char* changeNotification);
    // The stored list this view shows.
    virtual std::optional<nlohmann::json> getHouseAdsInfo() const { return std::nullopt; }

private:
    std::vector<HouseAdsObject> readBanners() const;
    std::size_t randomStart() const;
    void restartRotation();

    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::Button> button_;
    std::vector<HouseAdsObject> banners_;
    std::size_t index_ = 0;
    platform::WeakDelegate<HouseAdsDelegate> delegate_;
    platform::Timer rotation_;
    platform::NotificationCenter::Token activeObserver_;
    platform::NotificationCenter::Token changeObserver_;
};

class HouseAdsBanners final : public HouseAdsView {
public:
    static std::shared_ptr<HouseAdsBanners> initWithFrame(const ui::Rect& frame,
                                                          platform::WeakDelegate<HouseAdsDelegate> delegate);
    explicit HouseAdsBanners(const ui::Rect& frame) : HouseAdsView(frame) {}

private:
    std::optional<nlohmann::json> getHouseAdsInfo() const override;
};

class HouseAdsViewNativeAds final : public HouseAdsView {
public:
    static std::shared_ptr<HouseAdsViewNativeAds> initWithFrame(
        const ui::Rect& frame, platform::WeakDelegate<HouseAdsDelegate> delegate);
    explicit HouseAdsViewNativeAds(const ui::Rect& frame) : HouseAdsView(frame) {}

private:
    std::optional<nlohmann::json> getHouseAdsInfo() const override;
};
