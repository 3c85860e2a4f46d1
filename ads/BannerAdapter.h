#pragma once
// One ad network's banner behind one small state machine, so that a banner object can try the
// networks one after another without knowing any SDK:
//
//   0 created -> 1 loading -> 2 ad loaded -> 4 placed in the host view
//                          \-> 3 failed
//
// (The numbering differs from the interstitial adapters', where 2 is failed and 3 loaded.) Setting
// the state calls the delegate's operation of that state (BannerAdapterDelegate.h); the object sets
// state 0 after making the adapter and then asks it to load with the host's size code. A missing
// unit or SDK object fails at once; the SDK's "loaded" is state 2 and its "failed" state 3.
//
// Each network sizes its banner by the size code and the device's idiom (bannerSizeFor()) and places
// it in the host view its own way; the SDKs are reached through sdk::Sdks::shared()->ads.
//
// Main thread only. Nothing throws but std::bad_alloc.

#include <memory>
#include <string>

#include "ads/BannerAdapterDelegate.h"
#include "platform/WeakDelegate.h"
#include "platform/sdk/AdNetworks.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/View.h"

enum class BannerNetwork { Admob, Mopub, Facebook, Amazon };

// The banner's size for `network` at size code `code` (2 a phone's strip, 6 a tablet's, 7 the
// default; a code outside 0..7 counts as 7) on a device of `idiom`. Smart banners and the flexible
// widths take `frameWidth`, the host view's width; a smart banner is 50 high on a phone in portrait,
// 32 in landscape, and 90 on a tablet.
ui::Size bannerSizeFor(BannerNetwork network, int code, ui::Idiom idiom, double frameWidth);

class BannerAdapter : public std::enable_shared_from_this<BannerAdapter> {
public:
    static constexpr int kStateCreated = 0;
    static constexpr int kStateLoading = 1;
    static constexpr int kStateLoaded = 2;
    static constexpr int kStateFailed = 3;
    static constexpr int kStateShowing = 4;

    // The adapter of a banner network name: AdMob for "admob", "admob_2" and "admob_3", MoPub for
    // "mopub", Audience Network for "facebook", Amazon for "amazon"; none for any other name. Its
    // state is still to be set.
    static std::shared_ptr<BannerAdapter> adapterForNetwork(
        const std::string& networkName, platform::WeakDelegate<BannerAdapterDelegate> delegate);

    BannerAdapter(std::string networkName, platform::WeakDelegate<BannerAdapterDelegate> delegate);
    virtual ~BannerAdapter() = default;
    BannerAdapter(const BannerAdapter&) = delete;
    BannerAdapter& operator=(const BannerAdapter&) = delete;

    const std::string& networkName() const { return networkName_; }
    int state() const { return state_; }
    void setState(int state);
    // The network's banner view, once an ad loaded.
    std::shared_ptr<ui::View> bannerView() const { return banner_ ? banner_->view() : nullptr; }

    // The base versions do nothing.
    virtual void loadWithSize(int sizeCode) {}
    // Places the loaded banner in `host` and enters state 4.
    virtual void addBannerToView(const std::shared_ptr<ui::View>& host) {}
    // Takes the banner out of its superview and forgets it and the object.
    virtual void destroy();

protected:
    const platform::WeakDelegate<BannerAdapterDelegate>& delegate() const { return delegate_; }
    static sdk::AdNetworks& networks();
    // The host's position for a request, when it is known; with or without its accuracy.
    enum class Accuracy { Without, With };
    sdk::AdRequest locationRequest(Accuracy accuracy) const;
    static ui::Idiom idiom() { return ui::Device::current().idiom; }
    // Makes the network's banner of `size` for `unit`, listens to it and loads it (state 1); fails
    // without a unit or a banner.
    void load(const std::optional<std::string>& unit, ui::Size size, const sdk::AdRequest& request,
              bool automaticRefresh);
    // Adds the banner to `host`, following its edges: centred at its own size, or filling it.
    enum class Placement { Centred, Filling };
    void place(ui::View& host, Placement placement);

private:
    void loaded();
    void failed();

    const std::string networkName_;
    platform::WeakDelegate<BannerAdapterDelegate> delegate_;
    int state_ = kStateCreated;
    std::shared_ptr<sdk::BannerAd> banner_;
};

// AdMob ("admob", "admob_2", "admob_3"): the unit of the network name, the position with its
// accuracy, automatic reloading; centred.
class AdmobBannerAdapter final : public BannerAdapter {
public:
    using BannerAdapter::BannerAdapter;
    void loadWithSize(int sizeCode) override;
    void addBannerToView(const std::shared_ptr<ui::View>& host) override;
};

// MoPub: as wide as the host's frame, the position without accuracy, automatic refreshing; centred.
class MopubBannerAdapter final : public BannerAdapter {
public:
    using BannerAdapter::BannerAdapter;
    void loadWithSize(int sizeCode) override;
    void addBannerToView(const std::shared_ptr<ui::View>& host) override;
};

// Audience Network: flexible width, no position; fills the host.
class FacebookBannerAdapter final : public BannerAdapter {
public:
    using BannerAdapter::BannerAdapter;
    void loadWithSize(int sizeCode) override;
    void addBannerToView(const std::shared_ptr<ui::View>& host) override;
};

// Amazon: no unit (its application key is registered at the ads' start), the SDK may use the
// position itself; centred.
class AmazonBannerAdapter final : public BannerAdapter {
public:
    using BannerAdapter::BannerAdapter;
    void loadWithSize(int sizeCode) override;
    void addBannerToView(const std::shared_ptr<ui::View>& host) override;
};
