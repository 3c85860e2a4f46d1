/*
 * Tries the networks of priority_ one at a time until one has a banner. Setting a new adapter to
 * state 0 calls back onInitialize(), which starts the load; onReadyToShow() places the banner, and
 * onError() drops the adapter and moves index_ on. When the list runs out, a timer starts the
 * round again, and a house ad fills the host view meanwhile. The adapters, the timer and the house
 * ads refer back through weak_from_this(), so the object has to be owned by a shared_ptr.
 */
#include "ads/BannerObject.h"

#include <algorithm>
#include <array>

#include "ads/InterstitialObject.h"
#include "platform/Log.h"
#include "platform/runloop/BindWeak.h"
#include "platform/runloop/Clock.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/views/AutoLayout.h"

namespace {

// Empties the host's banner view for what the object places next.
void removeAllSubviews(ui::View& host) {
    // Loops over a copy, so that taking views out does not disturb the iteration.
    for (const auto& subview : std::vector(host.subviews())) subview->removeFromSuperview();
}

}  // namespace

std::shared_ptr<BannerObject> BannerObject::initWithPriority(
    std::vector<std::string> priority, platform::WeakDelegate<BannerObjectDelegate> delegate) {
    auto object = std::make_shared<BannerObject>(std::move(priority), std::move(delegate));
    // The round cannot start in the constructor: weak_from_this() is still empty there, and the
    // adapter would get no delegate.
    object->restart();
    return object;
}

BannerObject::BannerObject(std::vector<std::string> priority,
                           platform::WeakDelegate<BannerObjectDelegate> delegate)
    : delegate_(std::move(delegate)), priority_(std::move(priority)) {}

BannerObject::~BannerObject() {
    // Unlike destroy(), this tells the delegate nothing; it only stops what could still run.
    retry_.invalidate();
    dropAdapter();
    if (houseAdsBanner_) houseAdsBanner_->stop();
}

bool BannerObject::respondsToSelector(std::string_view selector) const {
    // Every adapter question is answered; getHouseAdsDefault is not.
    return selector != "getHouseAdsDefault";
}

void BannerObject::setState(int state) {
    state_ = state;
    // This state is the object's own, not the adapter's. Nothing compares it with the old value,
    // so the host can hear the same call twice in a row, as when restart() and loadNextBanner()
    // both set 0. State 1 is set when a load begins and again when the banner is placed.
    if (state == 1) {
        delegate_.callOptional("bannerWillAppear", &BannerObjectDelegate::bannerWillAppear);
    } else {
        delegate_.callOptional("bannerWillDisappear", &BannerObjectDelegate::bannerWillDisappear);
    }
}

// ---- The waterfall ----------------------------------------------------------------------------

void BannerObject::restartWithPriorities(std::vector<std::string> priority) {
    priority_ = std::move(priority);
    restart();
}

void BannerObject::restart() {
    // A house ad on show stays, with its rotation, until a network fills: a new view at every round
    // would show (and report) a new entry each time.
    if (!showsHouseAds()) removeHouseAds();
    lastRestartTimestamp_ = platform::Clock::current()->wallSecondsSince1970();
    platform::logDebug("BannersObject - restart");
    // A retry still pending from the last round would otherwise cut into the new one.
    retry_.invalidate();
    missedRetry_ = false;
    dropAdapter();
    setState(0);
    // Reset before loadNextBanner(), which can go through several failing networks before it
    // returns.
    index_ = 0;
    loadNextBanner();
    // The house ad shows while the network loads.
    addHouseAds();
}

void BannerObject::destroy() {
    // Comes first because the delegate is forgotten below: this is how the host still hears
    // bannerWillDisappear.
    setState(0);
    retry_.invalidate();
    missedRetry_ = false;
    dropAdapter();
    priority_.clear();
    delegate_.reset();
}

void BannerObject::dropAdapter() {
    // Releasing the pointer is not enough: a caller up the stack may hold a copy. destroy() cuts
    // the adapter's link to this object, so the copy can no longer report to it.
    if (adapter_) adapter_->destroy();
    adapter_.reset();
}

void BannerObject::loadNextBanner() {
    platform::logDebug("BannerObject - loadNextBanner");
    setState(0);
    dropAdapter();
    std::shared_ptr<BannerAdapter> adapter;
    // An index past the end and a name without an adapter both leave it null and count as a failed
    // network. An empty list thus goes straight to the retry timer.
    if (index_ < priority_.size())
        adapter = BannerAdapter::adapterForNetwork(priority_[index_], weak_from_this());
    if (!adapter) {
        onError();
        return;
    }
    // Stored before the state is set, since onInitialize() reads adapter_ to start the load.
    adapter_ = adapter;
    // The adapter may report and be dropped before this returns; the local copy keeps it alive.
    adapter->setState(BannerAdapter::kStateCreated);
}

void BannerObject::onInitialize() {
    platform::logDebug("BannerObject - onInitialize");
    setState(1);
    const int size = delegate_.callOptional("getBannerSize", &BannerObjectDelegate::getBannerSize)
                         .value_or(BannerObjectDelegate::kDefaultBannerSize);
    // The load can fail at once and come back through onError(), which resets adapter_; the local
    // copy keeps the adapter alive until the call returns.
    if (const auto adapter = adapter_) adapter->loadWithSize(size);
}

void BannerObject::onReadyToShow() {
    platform::logDebug("BannerObject - onReadyToShow");
    // A fill ends the run of failed rounds, so the next complete failure is reported again.
    reportedNoFill_ = false;
    removeHouseAds();
    const auto host = hostView();
    // Without a host view the loaded banner is not placed, and onShow() does not follow.
    if (!host) return;
    removeAllSubviews(*host);
    if (const auto adapter = adapter_) adapter->addBannerToView(host);
}

void BannerObject::onError() {
    platform::logDebug("BannerObject - onError");
    dropAdapter();
    // Goes on from the current place, not from the start: with three networks, a failed refresh of
    // a banner shown from index 1 leads to index 2, and a failure there makes 3 and ends the
    // round. The index only grows within a round, which bounds the mutual calls with
    // loadNextBanner().
    ++index_;
    if (index_ >= priority_.size()) {
        allNetworksFailed();
        return;
    }
    loadNextBanner();
}

void BannerObject::allNetworksFailed() {
    // Bound weakly, so a waiting timer does not keep the object alive.
    retry_ = platform::Timer(platform::Queue::main(), std::chrono::seconds(kRetryDelaySeconds),
                             platform::Timer::Repeat::Once,
                             platform::bindWeak(weak_from_this(), &BannerObject::retry));
    // One report covers a whole run of failed rounds, however many retries it takes.
    if (!reportedNoFill_) {
        gaSendEvent("NO_AD_SERVED", "BANNER", "");
        reportedNoFill_ = true;
        fbSendEvent({{"King", "Banner"}, {"Params", "All Failed"}});
    }
    addHouseAds();
}

void BannerObject::retry() {
    // Nobody sees a banner in the background: the round waits for the next activation.
    if (ui::Application::isInBackground()) {
        missedRetry_ = true;
        return;
    }
    restart();
}

void BannerObject::resumeMissedRetry() {
    // restart() clears the flag, so calling this at every activation starts a round only if one
    // was missed.
    if (missedRetry_) restart();
}

void BannerObject::onShow() {
    setState(1);
    // Reached when the adapter enters state 4, so a view is counted for a banner placed in the
    // host, not for one merely loaded.
    const auto source = interstitialSourceName(adapter_ ? adapter_->networkName() : std::string());
    gaSendEvent("VIEW_ADS", "BANNER", source);
    platform::logDebug("BannerObject - onShow");
    fbSendEvent({{"King", "Banner"}, {"Params", "Success"}, {"Source", source}});
}

// ---- House ads --------------------------------------------------------------------------------

void BannerObject::addHouseAds() {
    // Keeps a house ad that is already up; both restart() and allNetworksFailed() call this in the
    // same round.
    if (houseAdsBanner_) return;
    const auto host = hostView();
    if (!host) return;
    removeAllSubviews(*host);
    const auto size = host->frame().size;
    // Only the host's size is taken: its frame's origin is in its superview's coordinates, while
    // the new view needs the host's own.
    houseAdsBanner_ = HouseAdsBanners::initWithFrame({0, 0, size.width, size.height}, weak_from_this());
    AutoLayout::addExpandingSubview(*host, houseAdsBanner_);
}

bool BannerObject::showsHouseAds() const {
    const auto host = hostView();
    // Compares with the host view of this moment. If the delegate now gives another view, or the
    // house ad was taken out, the answer is false and restart() builds a new one.
    return houseAdsBanner_ && host && houseAdsBanner_->superview() == host;
}

void BannerObject::removeHouseAds() {
    if (const auto host = hostView()) {
        // Clears everything in the host, a network's banner included, not just the house ad.
        removeAllSubviews(*host);
    }
    // Stopped even when there is no host view left, so the rotation does not outlive its place on
    // screen.
    if (houseAdsBanner_) houseAdsBanner_->stop();
    houseAdsBanner_.reset();
}

void BannerObject::houseAdsDidShow(const HouseAdsObject& houseAd) {
    gaSendEvent("HOUSE_ADS", "BANNER - SHOWED", houseAd.name);
    fbSendEvent({{"King", "HouseAds"}, {"Action", "Show"}, {"Source", houseAd.name}});
}

void BannerObject::houseAdsDidClicked(const HouseAdsObject& houseAd) {
    gaSendEvent("HOUSE_ADS", "BANNER - CLICKED", houseAd.name);
    fbSendEvent({{"King", "HouseAds"}, {"Action", "Click"}, {"Source", houseAd.name}});
}

// ---- The delegate's answers -------------------------------------------------------------------

std::shared_ptr<ui::View> BannerObject::hostView() const {
    // Asked anew at each use, so the delegate may change its view between rounds; no answer and a
    // null view both give null.
    return delegate_.callOptional("getBannerView", &BannerObjectDelegate::getBannerView).value_or(nullptr);
}

std::optional<std::string> BannerObject::getAdmobId(const std::string& network) {
    // Without an answer the adapter gets no unit, its load fails and the next network is tried.
    return delegate_.callOptional("getAdmobId:", &BannerObjectDelegate::getAdmobId, network)
        .value_or(std::nullopt);
}

std::optional<std::string> BannerObject::getMopubId() {
    return delegate_.callOptional("getMopubId", &BannerObjectDelegate::getMopubId).value_or(std::nullopt);
}

std::optional<std::string> BannerObject::getFacebookId() {
    return delegate_.callOptional("getFacebookId", &BannerObjectDelegate::getFacebookId)
        .value_or(std::nullopt);
}

std::shared_ptr<ui::ViewController> BannerObject::getViewController() {
    return delegate_.callOptional("getViewController", &BannerObjectDelegate::getViewController)
        .value_or(nullptr);
}

ui::Rect BannerObject::getFrameView() {
    const auto host = hostView();
    return host ? host->frame() : ui::Rect{0, 0, 320, 50};
}

float BannerObject::getLatitude() {
    // If both coordinates go unanswered, the two zeros make the adapter send a request without a
    // position.
    return delegate_.callOptional("getLatitude", &BannerObjectDelegate::getLatitude).value_or(0);
}

float BannerObject::getLongitude() {
    return delegate_.callOptional("getLongitude", &BannerObjectDelegate::getLongitude).value_or(0);
}

float BannerObject::getHorizontalAccuracy() {
    return delegate_.callOptional("getHorizontalAccuracy", &BannerObjectDelegate::getHorizontalAccuracy)
        .value_or(0);
}

void BannerObject::gaSendEvent(const std::string& category, const std::string& action,
                               const std::string& label) const {
    delegate_.callOptional("gaSendEvent:action:label:value:", &BannerObjectDelegate::gaSendEvent, category,
                           action, label, 1L);
}

void BannerObject::fbSendEvent(const nlohmann::json& parameters) const {
    // Every event goes out under the one name "Ads"; the "King" parameter tells banners and house
    // ads apart.
    delegate_.callOptional("fbSendEvent:params:", &BannerObjectDelegate::fbSendEvent, std::string("Ads"),
                           parameters);
}
