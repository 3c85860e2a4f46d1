/*
 * Walks a priority list of ad networks until one has an interstitial ready, then shows it on
 * request. restart() begins at the first name; each adapter reports back through onInitialize(),
 * onReadyToShow() or onError(), and an error moves on to the next name. When the list is used up,
 * a timer starts the round again. A request that comes too early is remembered in
 * showWhenPossible_ for when an ad becomes ready. A show is reported to the host's analytics, and
 * a dismissal begins a new round.
 */
#include "ads/InterstitialObject.h"

#include <cctype>

#include "platform/Log.h"
#include "platform/notifications/ApplicationNotifications.h"
#include "platform/runloop/BindWeak.h"
#include "platform/ui/app/Application.h"

namespace {

const char* showByName(int type) {
    switch (type) {
        case InterstitialObject::kTypeDefault:
            return "DEFAULT";
        case InterstitialObject::kTypeZapping:
            return "ZAPPING";
        case InterstitialObject::kTypeTimer:
            return "TIMER";
        default:
            return "UNKNOWN";
    }
}

const char* showByParameter(int type) {
    switch (type) {
        case InterstitialObject::kTypeDefault:
            return "Default";
        case InterstitialObject::kTypeZapping:
            return "Zapping";
        case InterstitialObject::kTypeTimer:
            return "Timer";
        default:
            return "Unknown";
    }
}

}  // namespace

std::string interstitialSourceName(const std::string& networkName) {
    std::string name = networkName;
    bool wordStart = true;
    for (char& c : name) {
        // toupper and tolower are undefined for negative values, which a plain char may hold. Only
        // whitespace starts a new word, so "admob_2" becomes "Admob_2".
        const auto byte = static_cast<unsigned char>(c);
        c = static_cast<char>(wordStart ? std::toupper(byte) : std::tolower(byte));
        wordStart = std::isspace(byte) != 0;
    }
    return name;
}

std::shared_ptr<InterstitialObject> InterstitialObject::initWithPriority(
    std::vector<std::string> priority, platform::WeakDelegate<InterstitialObjectDelegate> delegate,
    platform::WeakDelegate<AdServicesDelegate> adServicesDelegate, int type) {
    auto object = std::make_shared<InterstitialObject>(std::move(priority), std::move(delegate),
                                                       std::move(adServicesDelegate), type);
    object->activeObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kApplicationDidBecomeActiveNotification,
        [weak = std::weak_ptr(object)](const platform::Notification&) {
            const auto self = weak.lock();
            // Loading that waited for the foreground starts again with the same network.
            if (self && self->state_ == kStateWaiting) self->loadNextNetwork();
        });
    // Not in the constructor, because adapters and the retry timer get weak_from_this(), which is
    // empty until a shared_ptr owns the object.
    object->restart();
    return object;
}

InterstitialObject::InterstitialObject(std::vector<std::string> priority,
                                       platform::WeakDelegate<InterstitialObjectDelegate> delegate,
                                       platform::WeakDelegate<AdServicesDelegate> adServicesDelegate,
                                       int type)
    : priority_(std::move(priority)),
      adServicesDelegate_(std::move(adServicesDelegate)),
      delegate_(std::move(delegate)),
      type_(type) {}

InterstitialObject::~InterstitialObject() {
    dropAdapter();
}

// ---- The waterfall ----------------------------------------------------------------------------

void InterstitialObject::restart() {
    platform::logDebug("InterstitialObject - restart");
    // Cancels a pending retry, so a restart from elsewhere is not followed by a second one.
    // showWhenPossible_ and allNetworkFailed_ are left alone and carry over into the new round.
    retry_.invalidate();
    dropAdapter();
    state_ = kStateLoading;
    index_ = 0;
    loadNextNetwork();
}

void InterstitialObject::updateInterstitialPriority(std::vector<std::string> priority) {
    priority_ = std::move(priority);
    // A ready or showing ad is kept, and the new order counts when a name is next looked up. While
    // the retry timer runs after failed loads the state can still be loading; the new list is then
    // tried at once.
    if (state_ == kStateLoading) restart();
}

void InterstitialObject::destroy() {
    retry_.invalidate();
    dropAdapter();
}

void InterstitialObject::dropAdapter() {
    // destroy() comes first because a call in progress may still hold the adapter; cut off from
    // this object, it can no longer report here.
    if (adapter_) adapter_->destroy();
    adapter_.reset();
}

// Makes the adapter of the network at `index_`; without one (past the end, or a name no adapter
// serves) the network counts as failed.
void InterstitialObject::loadNextNetwork() {
    platform::logDebug("InterstitialObject - getInterstitialAdapterClass");
    dropAdapter();
    std::shared_ptr<InterstitialAdapter> adapter;
    if (index_ < priority_.size()) {
        adapter = InterstitialAdapter::adapterForNetwork(priority_[index_], weak_from_this(),
                                                         adServicesDelegate_, type_);
    }
    if (!adapter) {
        onError();
        return;
    }
    // Stored before the state is set, because onInitialize() runs inside setState() and reads
    // adapter_.
    adapter_ = adapter;
    // The adapter may report and be dropped before this returns; the local copy keeps it alive.
    adapter->setState(InterstitialAdapter::kStateCreated);
}

void InterstitialObject::onInitialize() {
    platform::logDebug("InterstitialObject - onInitialize");
    // No load starts in the background; the activation observer makes the adapter for this same
    // index again.
    if (ui::Application::isInBackground()) {
        state_ = kStateWaiting;
        return;
    }
    // load() may fail at once and drop adapter_ through onError(); the copy keeps the adapter
    // alive until it returns.
    const auto adapter = adapter_;
    if (!adapter) {
        restart();
        return;
    }
    adapter->load();
}

void InterstitialObject::onReadyToShow() {
    state_ = kStateReady;
    platform::logDebug("InterstitialObject - onReadyToShow");
    // After a whole list has failed, the next ad to become ready is kept and not shown by itself;
    // clearing the flag below lets later ones show.
    if (showWhenPossible_ && !allNetworkFailed_) {
        gaSendEvent("ADS_SERVICES", "SHOULD_SHOW_INTERSTITIAL", "SHOW_WHEN_POSSIBLE");
        showNow();
    }
    allNetworkFailed_ = false;
}

void InterstitialObject::onError() {
    platform::logDebug("InterstitialObject - onError");
    dropAdapter();
    ++index_;
    // With {"amazon", "admob"} the first name has no adapter, so the index goes from 0 to 1 and
    // "admob" is tried. An empty list also goes to 1, which is past its end, and waits for the
    // retry.
    if (index_ >= priority_.size()) {
        allNetworkFailed_ = true;
        retry_ = platform::Timer(platform::Queue::main(), std::chrono::seconds(kRetryDelaySeconds),
                                 platform::Timer::Repeat::Once,
                                 platform::bindWeak(weak_from_this(), &InterstitialObject::restart));
        return;
    }
    loadNextNetwork();
}

void InterstitialObject::onShow() {
    platform::logDebug("InterstitialObject - onShow");
    state_ = kStateShowing;
    showWhenPossible_ = false;
    // The wrapper may stop and drop this object from its callback.
    const auto self = shared_from_this();
    // Copied before the callback, which may drop the adapter.
    const auto networkName = adapter_ ? adapter_->networkName() : std::string();
    delegate_.call(&InterstitialObjectDelegate::onShow, *this);
    reportShown(networkName);
}

void InterstitialObject::onDismiss() {
    platform::logDebug("InterstitialObject - onDismiss");
    const auto self = shared_from_this();
    dropAdapter();
    delegate_.call(&InterstitialObjectDelegate::onDismiss, *this);
    // Restarting last lets the delegate hear the dismissal before a new ad can show.
    restart();
}

// ---- Showing ----------------------------------------------------------------------------------

bool InterstitialObject::showNow() {
    // The wish is cleared first and set again by noAdServed(), so a refusal for the background or
    // by the delegate leaves no later automatic show behind.
    showWhenPossible_ = false;
    if (state_ == kStateWaiting) {
        gaSendEvent("NO_AD_SERVED", "SHOULD_SHOW_INTERSTITIAL_BUT", "LOAD_WHEAN_POSSIVEL");
        // Comes before onInitialize(), because a load that finishes at once checks
        // showWhenPossible_ in onReadyToShow().
        noAdServed();
        onInitialize();
        return false;
    }
    platform::logDebug("InterstitialObject - showNow");
    if (state_ != kStateReady) {
        gaSendEvent("NO_AD_SERVED", "SHOULD_SHOW_INTERSTITIAL_BUT", "NOT_READY");
        noAdServed();
        return false;
    }
    if (ui::Application::isInBackground()) {
        gaSendEvent("NO_AD_SERVED", "SHOULD_SHOW_INTERSTITIAL_BUT", "BACKGROUND");
        return false;
    }
    if (!delegate_.call(&InterstitialObjectDelegate::canShowNow).value_or(false)) {
        state_ = kStateWaiting;
        return false;
    }
    // The local copy keeps the adapter alive if the show fails and onError() drops it.
    const auto adapter = adapter_;
    if (!adapter) {
        gaSendEvent("NO_AD_SERVED", "SHOULD_SHOW_INTERSTITIAL_BUT", "ADAPTER_DONT_EXIST");
        platform::logDebug("InterstitialObject - showNow - restart");
        restart();
        return false;
    }
    return adapter->show();
}

void InterstitialObject::noAdServed() {
    gaSendEvent("NO_AD_SERVED", "INTERSTITIAL", "");
    fbSendEvent("Ads", {{"King", "Interstitial"}, {"Params", "All Failed"}});
    showWhenPossible_ = true;
}

// ---- Analytics --------------------------------------------------------------------------------

void InterstitialObject::reportShown(const std::string& networkName) {
    const auto source = interstitialSourceName(networkName);
    // 0 stands for no custom dimension, also when the host does not offer the operation. The view
    // is sent once either way, with or without the dimension.
    const int dimension = adServicesDelegate_
                              .callOptional("getCustomDimensionIndexInterstitialSource",
                                            &AdServicesDelegate::getCustomDimensionIndexInterstitialSource)
                              .value_or(0);
    nlohmann::json parameters = {{"King", "Interstitial"}, {"Params", "Success"}, {"Source", source}};
    if (dimension != 0) {
        adServicesDelegate_.callOptional(
            "gaSendEvent:action:label:value:customDimensionIndex:customDimensionValue:",
            &AdServicesDelegate::gaSendEventWithCustomDimension, std::string("VIEW_ADS"),
            std::string("INTERSTITIAL"), source, 1L, dimension, std::string(showByName(type_)));
        parameters["Show_by"] = showByParameter(type_);
    } else {
        gaSendEvent("VIEW_ADS", "INTERSTITIAL", source);
    }
    // An explicit empty object, since a default json value is null.
    fbSendEvent("Ads_Interstitial", nlohmann::json::object());
    fbSendEvent("Ads", parameters);
    gaSendEvent("ADS_SERVICES", "INTERSTITIAL_SHOW_BY", showByName(type_));
}

void InterstitialObject::gaSendEvent(const std::string& category, const std::string& action,
                                     const std::string& label) const {
    adServicesDelegate_.callOptional("gaSendEvent:action:label:value:", &AdServicesDelegate::gaSendEvent,
                                     category, action, label, 1L);
}

void InterstitialObject::fbSendEvent(const std::string& eventName, const nlohmann::json& parameters) const {
    adServicesDelegate_.callOptional("fbSendEvent:params:", &AdServicesDelegate::fbSendEvent, eventName,
                                     parameters);
}
