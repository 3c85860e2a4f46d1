/*
 * Loads one network's banner and places it, reporting progress through setState(), which calls the
 * delegate. A network's loadWithSize() collects unit, size and position from the delegate and
 * hands them to the shared load(), which makes the SDK banner and connects its callbacks to
 * loaded() and failed(). The host then calls addBannerToView(), which ends in place(). The
 * delegate may call destroy() from inside a report, so the code returns right after reporting a
 * failure.
 */
#include "ads/BannerAdapter.h"

#include <cmath>

#include "platform/Log.h"
#include "platform/runloop/BindWeak.h"
#include "platform/sdk/Sdks.h"
#include "platform/ui/views/AutoLayout.h"

namespace {

constexpr ui::Size kPhoneBanner{320, 50};
constexpr ui::Size kTabletBanner{728, 90};

}  // namespace

ui::Size bannerSizeFor(BannerNetwork network, int code, ui::Idiom idiom, double frameWidth) {
    const bool tablet = idiom == ui::Idiom::Pad;
    // Besides giving the default, this keeps code % 2 below meaningful, as a negative odd code
    // would give -1.
    if (code < 0 || code > 7) code = 7;
    // The height of codes 0 and 1, and 7 where it is "as 0": by the idiom.
    const double idiomHeight = tablet ? 90 : 50;
    switch (network) {
        case BannerNetwork::Admob:
            // With a frame 480 wide, a phone gets 480 x 50 for code 0 and 480 x 32 for code 1;
            // codes 6 and 7 ignore the frame and the idiom.
            if (code == 6) return kTabletBanner;
            if (code == 7) return kPhoneBanner;
            // Smart banners: portrait for even codes, landscape for odd ones.
            return {frameWidth, tablet ? 90.0 : code % 2 == 0 ? 50.0 : 32.0};
        case BannerNetwork::Mopub:
        case BannerNetwork::Facebook: {
            // The two networks differ only at code 7 on a tablet: MoPub keeps the idiom's 90,
            // Facebook takes 50. Codes 2 to 6 fix the height whatever the device.
            double height = idiomHeight;
            if (code == 2 || code == 3) height = 50;
            if (code >= 4 && code <= 6) height = 90;
            if (code == 7 && network == BannerNetwork::Facebook) height = 50;
            return {frameWidth, height};
        }
        case BannerNetwork::Amazon:
            // The sizes here are fixed, so frameWidth plays no part; codes 0, 1 and 7 go by the
            // idiom.
            if (code == 2 || code == 3) return kPhoneBanner;
            if (code >= 4 && code <= 6) return kTabletBanner;
            return tablet ? kTabletBanner : kPhoneBanner;
    }
    return kPhoneBanner;
}

std::shared_ptr<BannerAdapter> BannerAdapter::adapterForNetwork(
    const std::string& networkName, platform::WeakDelegate<BannerAdapterDelegate> delegate) {
    if (networkName == "admob" || networkName == "admob_2" || networkName == "admob_3")
        return std::make_shared<AdmobBannerAdapter>(networkName, std::move(delegate));
    if (networkName == "mopub") return std::make_shared<MopubBannerAdapter>(networkName, std::move(delegate));
    if (networkName == "facebook")
        return std::make_shared<FacebookBannerAdapter>(networkName, std::move(delegate));
    if (networkName == "amazon")
        return std::make_shared<AmazonBannerAdapter>(networkName, std::move(delegate));
    return nullptr;
}

BannerAdapter::BannerAdapter(std::string networkName, platform::WeakDelegate<BannerAdapterDelegate> delegate)
    : networkName_(std::move(networkName)), delegate_(std::move(delegate)) {}

void BannerAdapter::setState(int state) {
    // Stored before the delegate is called, because the call can nest: onInitialize may start the
    // load, which sets state 1 or 3 before this call returns. Storing afterwards would overwrite
    // the newer state with the older one.
    state_ = state;
    using Delegate = BannerAdapterDelegate;
    switch (state) {
        case kStateCreated:
            delegate_.callOptional("onInitialize", &Delegate::onInitialize);
            break;
        case kStateLoaded:
            delegate_.callOptional("onReadyToShow", &Delegate::onReadyToShow);
            break;
        case kStateFailed:
            delegate_.callOptional("onError", &Delegate::onError);
            break;
        case kStateShowing:
            delegate_.callOptional("onShow", &Delegate::onShow);
            break;
        // Loading has no operation of its own; the delegate is not told of it.
        default:
            break;
    }
}

void BannerAdapter::destroy() {
    // The view is taken out while the banner is still held, and the callbacks are cleared so that
    // a late SDK report does not come back here. A second call finds no banner and changes
    // nothing.
    if (banner_) {
        banner_->setAutomaticRefresh(false);
        if (const auto view = banner_->view()) view->removeFromSuperview();
        banner_->onLoaded = nullptr;
        banner_->onFailed = nullptr;
    }
    banner_.reset();
    // With the delegate gone, a state set later by someone still holding this adapter reaches
    // nobody.
    delegate_.reset();
}

sdk::AdNetworks& BannerAdapter::networks() {
    return *sdk::Sdks::shared()->ads;
}

sdk::AdRequest BannerAdapter::locationRequest(Accuracy accuracy) const {
    // An unanswered question counts as 0. Only both values at 0 mean no position: latitude 0 with
    // longitude 12.5 is sent as a real place on the equator.
    const float latitude =
        delegate_.callOptional("getLatitude", &BannerAdapterDelegate::getLatitude).value_or(0);
    const float longitude =
        delegate_.callOptional("getLongitude", &BannerAdapterDelegate::getLongitude).value_or(0);
    sdk::AdRequest request;
    // 0, 0 is no fix yet: no position rather than a wrong one.
    if (latitude == 0 && longitude == 0) return request;
    request.latitude = latitude;
    request.longitude = longitude;
    if (accuracy == Accuracy::With) {
        request.accuracy =
            delegate_.callOptional("getHorizontalAccuracy", &BannerAdapterDelegate::getHorizontalAccuracy)
                .value_or(0);
    }
    return request;
}

void BannerAdapter::load(const std::optional<std::string>& unit, ui::Size size, const sdk::AdRequest& request,
                         bool automaticRefresh) {
    // Amazon has no unit: its application key was registered at the start.
    if (!unit || (unit->empty() && networkName_ != "amazon")) return setState(kStateFailed);
    // The unit has been checked by now; a network the SDK side has no banner for ends in the
    // failed state just below.
    banner_ = networks().makeBanner(networkName_, *unit, size);
    if (!banner_) return setState(kStateFailed);
    // Bound weakly, since the adapter owns the banner: a strong reference in the banner's
    // callbacks would form a cycle and keep both alive.
    banner_->onLoaded = platform::bindWeak(weak_from_this(), &BannerAdapter::loaded);
    banner_->onFailed = platform::bindWeak(
        weak_from_this(), [](BannerAdapter& self, const platform::Error&) { self.failed(); });
    // Has to come before banner_->load(): loaded() accepts a report only in state 1, so an SDK
    // that answers during the call would otherwise be ignored.
    setState(kStateLoading);
    if (automaticRefresh) banner_->setAutomaticRefresh(true);
    banner_->load(request);
}

void BannerAdapter::loaded() {
    // Automatic refreshing can report further loads after the first; in states 2 and 4 they are
    // dropped, so the delegate is not asked to place the banner again.
    if (state_ == kStateLoading) setState(kStateLoaded);
}

void BannerAdapter::failed() {
    // Also after the banner was placed: a failed refresh moves the waterfall on.
    if (state_ != kStateCreated && state_ != kStateFailed) setState(kStateFailed);
}

void BannerAdapter::place(ui::View& host, Placement placement) {
    const auto view = bannerView();
    // A banner without a view counts as a failed network, which lets the delegate try the next
    // one.
    if (!view) return setState(kStateFailed);
    ui::Insets insets{};
    if (placement == Placement::Centred) {
        const auto hostSize = host.bounds().size;
        const auto size = view->frame().size;
        // Truncation keeps the banner on whole points. A host 375 wide and a banner 320 wide give
        // left 27 and right 375 - 27 - 320 = 28. A host narrower than the banner gives 0 on both
        // sides, not negative insets.
        const double left = std::max(0.0, std::trunc((hostSize.width - size.width) / 2));
        const double top = std::max(0.0, std::trunc((hostSize.height - size.height) / 2));
        insets = {top, left, std::max(0.0, hostSize.height - top - size.height),
                  std::max(0.0, hostSize.width - left - size.width)};
    }
    AutoLayout::addExpandingSubview(host, view, insets);
    setState(kStateShowing);
}

// ---- The networks -----------------------------------------------------------------------------

void AdmobBannerAdapter::loadWithSize(int sizeCode) {
    // The network name goes along so that the three AdMob names can each have their own unit. The
    // answer is an optional inside an optional: the outer one is empty when the delegate does not
    // answer, the inner one when it has no unit.
    const auto unit =
        delegate().callOptional("getAdmobId:", &BannerAdapterDelegate::getAdmobId, networkName());
    // The presenting controller of the banner's full-screen views: without one, nothing loads.
    const auto root = delegate().callOptional("getViewController", &BannerAdapterDelegate::getViewController);
    // Covers both a delegate that does not answer and one that answers null.
    if (!root || !*root) return setState(kStateFailed);
    const auto frame = delegate().callOptional("getFrameView", &BannerAdapterDelegate::getFrameView);
    const double width = frame ? frame->size.width : 320;
    load(unit.value_or(std::nullopt), bannerSizeFor(BannerNetwork::Admob, sizeCode, idiom(), width),
         locationRequest(Accuracy::With), true);
}

void AdmobBannerAdapter::addBannerToView(const std::shared_ptr<ui::View>& host) {
    if (!host) return;
    platform::logDebug("frame banner view -> {{%g, %g}, {%g, %g}}", host->frame().origin.x,
                       host->frame().origin.y, host->frame().size.width, host->frame().size.height);
    place(*host, Placement::Centred);
}

void MopubBannerAdapter::loadWithSize(int sizeCode) {
    const auto unit = delegate().callOptional("getMopubId", &BannerAdapterDelegate::getMopubId);
    const auto frame = delegate()
                           .callOptional("getFrameView", &BannerAdapterDelegate::getFrameView)
                           .value_or(ui::Rect{0, 0, 320, 50});
    // Flattens the two levels of optional, so a missing answer and a missing unit both fail in
    // load().
    load(unit.value_or(std::nullopt),
         bannerSizeFor(BannerNetwork::Mopub, sizeCode, idiom(), frame.size.width),
         locationRequest(Accuracy::Without), true);
}

void MopubBannerAdapter::addBannerToView(const std::shared_ptr<ui::View>& host) {
    if (host) place(*host, Placement::Centred);
}

void FacebookBannerAdapter::loadWithSize(int sizeCode) {
    const auto unit = delegate().callOptional("getFacebookId", &BannerAdapterDelegate::getFacebookId);
    const auto frame = delegate()
                           .callOptional("getFrameView", &BannerAdapterDelegate::getFrameView)
                           .value_or(ui::Rect{0, 0, 320, 50});
    // The empty request carries no position, and no automatic refresh is asked for.
    load(unit.value_or(std::nullopt),
         bannerSizeFor(BannerNetwork::Facebook, sizeCode, idiom(), frame.size.width), {}, false);
}

void FacebookBannerAdapter::addBannerToView(const std::shared_ptr<ui::View>& host) {
    // Filling leaves the insets at 0, so the banner stretches with the host, as fits its flexible
    // width.
    if (host) place(*host, Placement::Filling);
}

void AmazonBannerAdapter::loadWithSize(int sizeCode) {
    // The frame width is passed as 0 because the Amazon sizes do not use it.
    load(std::string(), bannerSizeFor(BannerNetwork::Amazon, sizeCode, idiom(), 0), {.useGeolocation = true},
         false);
}

void AmazonBannerAdapter::addBannerToView(const std::shared_ptr<ui::View>& host) {
    if (host) place(*host, Placement::Centred);
}
