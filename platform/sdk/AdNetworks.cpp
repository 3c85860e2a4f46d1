/*
 * Plays the ad networks' part from a script. The factory methods copy the script found for a
 * network into a new interstitial or banner, which logs its calls and reports through its callback
 * slots. An answer comes either from the script, queued with answerLater(), or from a custom-event
 * object that calls the ad back as its delegate; both routes end in the same loaded() and fail().
 * The ads must be owned by a shared_ptr, because queued work and the custom event are handed only
 * weak pointers to them.
 */
#include "platform/sdk/AdNetworks.h"

#include <cmath>

#include "platform/Utils.h"
#include "platform/runloop/BindWeak.h"
#include "platform/runloop/Cancelable.h"
#include "platform/runloop/Queue.h"
#include "platform/sdk/CustomEventClasses.h"
#include "platform/sdk/StandInViews.h"

namespace sdk {
namespace {

// Fields that are not set are left out, so the log tells an unknown latitude from a latitude of 0.
// "use_geolocation" appears only when it is true.
nlohmann::json requestJson(const AdRequest& request) {
    nlohmann::json json = nlohmann::json::object();
    if (request.latitude) json["latitude"] = *request.latitude;
    if (request.longitude) json["longitude"] = *request.longitude;
    if (request.accuracy) json["accuracy"] = *request.accuracy;
    if (request.useGeolocation) json["use_geolocation"] = true;
    return json;
}

nlohmann::json errorJson(const platform::Error& error) {
    return {{"domain", error.domain}, {"code", error.code}, {"description", error.localizedDescription()}};
}

// A key or account of the networks' set-up as the log shows it: never whole, only its last four
// characters, enough to tell which configuration it came from.
nlohmann::json secretArguments(const char* name, const std::string& secret) {
    // Four characters would be half or more of a secret of up to eight, so those show nothing:
    // "abcdefgh" gives an empty "ends_with", "abcdefghi" gives "fghi".
    const auto shown = secret.size() > 8 ? secret.substr(secret.size() - 4) : std::string();
    return {{name, "<redacted>"}, {"ends_with", shown}};
}

// Cuts at the first underscore: "admob_2" gives "admob". Without one, find() returns npos and
// substr() keeps the whole name.
std::string sdkName(const std::string& network) {
    return network.substr(0, network.find('_'));
}

// Each SDK's error domain and the codes of its no fill and of its failure to show.
struct ErrorCodes {
    const char* sdk;
    const char* domain;
    long noFill;
    long showFailed;
};
constexpr ErrorCodes kErrorCodes[] = {
    {"admob", "com.google.admob", 1, 11},
    {"mopub", "com.mopub.iossdk", 0, 5},
    {"facebook", "com.facebook.ads.sdk", 1001, 2005},
    {"amazon", "com.amazon.device.ads", 1, 4},
};
constexpr long kAdmobMediationAdapterError = 8;

// Numbered units share their SDK's row, so "facebook_2" gets the "facebook" codes. A name that
// matches no row gets the first one, so the order of the table decides that fallback.
const ErrorCodes& errorCodes(const std::string& network) {
    for (const auto& codes : kErrorCodes)
        if (sdkName(network) == codes.sdk) return codes;
    return kErrorCodes[0];
}

// Only AdMob's mediation serves its units through custom events.
bool servedByCustomEvent(const std::string& network, const AdScript& script) {
    return !script.customEvent.empty() && sdkName(network) == "admob";
}

// AdMob's error for a custom-event class its mediation names but the application does not have.
platform::Error missingClassError(const std::string& network, const std::string& className) {
    return ::Utils::errorWithDomain(errorCodes(network).domain, kAdmobMediationAdapterError,
                                    "no custom event class named " + className);
}

// Runs `work` after `seconds` on the main queue (at once when 0), unless `pending` is cancelled.
void answerLater(const platform::Cancelable& pending, double seconds, std::function<void()> work) {
    platform::Queue::main().after(platform::Clock::fromSeconds(seconds), pending.wrap(std::move(work)));
}

// One load allows one show: loaded() sets ready_, and present(), an expiry or a custom event's
// failure clears it. customEvent_ is set only on the custom-event route, and present() uses it to
// tell the two routes apart.
class StandInInterstitial final : public InterstitialAd,
                                  public CustomEventInterstitialDelegate,
                                  public std::enable_shared_from_this<StandInInterstitial> {
public:
    StandInInterstitial(std::string network, std::string unitId, AdScript script, Recorder recorder)
        : network_(std::move(network)),
          unitId_(std::move(unitId)),
          script_(std::move(script)),
          recorder_(std::move(recorder)) {}
    ~StandInInterstitial() override { pending_.cancel(); }

    void load(const AdRequest& request) override {
        record("interstitial.load", {{"request", requestJson(request)}});
        if (servedByCustomEvent(network_, script_)) return loadThroughCustomEvent(request);
        // Bound weakly, so a waiting answer does not keep alive an ad its owner has dropped.
        answerLater(pending_, script_.delay,
                    platform::bindWeak(weak_from_this(), &StandInInterstitial::answer));
    }
    bool isReady() const override { return ready_; }
    bool present(const std::shared_ptr<ui::ViewController>& root) override {
        record("interstitial.present");
        // A call refused here leaves ready_ alone, so present() can be tried again with a root.
        // Past this line the ad is used up even if showing it fails, and only another loaded()
        // makes it ready again.
        if (!ready_ || !root) return false;
        ready_ = false;
        if (customEvent_) {
            // The custom event shows the ad; a failure it reports meanwhile is the show's.
            presenting_ = true;
            failedWhilePresenting_ = false;
            customEvent_->presentFromRootViewController(root);
            presenting_ = false;
            // Only a failure reported before presentFromRootViewController() returns counts. A
            // later one still reaches onFailed, but by then this call has answered true.
            return !failedWhilePresenting_;
        }
        if (script_.answer == AdAnswer::FailAtShow) {
            // onFailed runs inside present(), before the caller sees the false.
            fail(RecordingAdNetworks::showFailedError(network_));
            return false;
        }
        if (onWillPresent) onWillPresent();
        // The ad owns the window, and the window is on hand for as long as window_ is set. The
        // close action holds the ad weakly, since a strong pointer would make the two keep each
        // other alive.
        window_ = std::make_unique<CaptionedWindow>(
            "Test interstitial (" + network_ + ")", ui::Size{}, "Close", "sdk.interstitial.close",
            platform::bindWeak(weak_from_this(), &StandInInterstitial::dismiss));
        answerLater(pending_, 0,
                    [weak = weak_from_this(), userDismisses = script_.answer == AdAnswer::UserDismiss] {
                        auto self = weak.lock();
                        if (!self) return;
                        // onPresented comes before the scripted dismissal, so a UserDismiss ad
                        // reports will present, presented, will dismiss, dismissed, in that order.
                        if (self->onPresented) self->onPresented();
                        if (userDismisses) self->dismiss();
                    });
        return true;
    }

    // What the custom event reports, passed on as AdMob's own.
    void customEventInterstitialDidReceiveAd() override { loaded(); }
    void customEventInterstitialDidFail(const platform::Error& error) override {
        // Covers failures at load and at show alike: after either, isReady() is false.
        ready_ = false;
        if (presenting_) failedWhilePresenting_ = true;
        fail(error);
    }
    void customEventInterstitialWillPresent() override {
        if (onWillPresent) onWillPresent();
    }
    void customEventInterstitialWillDismiss() override {
        if (onWillDismiss) onWillDismiss();
    }
    // The custom event reports the start and the end of a dismissal separately, so this passes on
    // only the end; dismiss() reports both for the ad's own window.
    void customEventInterstitialDidDismiss() override { dismissed(); }

private:
    // Takes the arguments by value so that it can add the network and unit to them; an argument
    // already called "network" or "unit_id" would be overwritten.
    void record(const char* name, nlohmann::json arguments = nlohmann::json::object()) const {
        arguments["network"] = network_;
        arguments["unit_id"] = unitId_;
        recorder_.record(name, std::move(arguments));
    }
    void loadThroughCustomEvent(const AdRequest& request) {
        customEvent_ = CustomEventClasses::makeInterstitial(script_.customEvent);
        record("interstitial.customEvent",
               {{"class", script_.customEvent}, {"found", customEvent_ != nullptr}});
        if (!customEvent_) {
            const auto error = missingClassError(network_, script_.customEvent);
            // A missing class is reported through the queue with a delay of 0, and the script's
            // own delay is not used on this route. The error is captured by copy because the local
            // is gone when the work runs.
            answerLater(pending_, 0, [weak = weak_from_this(), error] {
                if (auto self = weak.lock()) self->fail(error);
            });
            return;
        }
        // Set before the request, so that an answer given during the request call already has a
        // receiver. The pointer is weak because the ad owns the custom event.
        customEvent_->setDelegate(weak_from_this());
        // The mediation's server parameter is the other network's key: it stays out of the log.
        customEvent_->requestInterstitialAd(script_.customEventParameter, "", request);
    }
    // FailAtShow and UserDismiss load here just like Fill; they differ only in present().
    void answer() {
        if (script_.answer == AdAnswer::NoFill) return fail(RecordingAdNetworks::noFillError(network_));
        loaded();
        if (script_.answer == AdAnswer::Expire) {
            // onLoaded has already run with the ad ready. The flag drops before onExpired, so a
            // callback that asks isReady() gets false.
            ready_ = false;
            record("interstitial.expired");
            if (onExpired) onExpired();
        }
    }
    void loaded() {
        ready_ = true;
        record("interstitial.loaded");
        if (onLoaded) onLoaded();
    }
    void fail(const platform::Error& error) {
        record("interstitial.failed", errorJson(error));
        if (onFailed) onFailed(error);
    }
    void dismiss() {
        // Makes a second dismissal do nothing, for instance when the Close button was used before
        // the scripted dismissal ran; otherwise the callbacks would be sent twice.
        if (!window_) return;
        window_.reset();
        if (onWillDismiss) onWillDismiss();
        dismissed();
    }
    void dismissed() {
        record("interstitial.dismissed");
        if (onDismissed) onDismissed();
    }

    const std::string network_;
    const std::string unitId_;
    const AdScript script_;
    const Recorder recorder_;
    // One guard for everything the ad queues, so the single cancel() in the destructor covers the
    // load answer, the missing-class failure and the presented step.
    platform::Cancelable pending_;
    bool ready_ = false;
    std::unique_ptr<CaptionedWindow> window_;
    std::shared_ptr<CustomEventInterstitial> customEvent_;
    bool presenting_ = false;
    bool failedWhilePresenting_ = false;
};

// Has no ready state: an ad counts as loaded once view_ is set. A failed load leaves the view of
// an earlier one in place. Every scripted answer except NoFill acts as a fill, since a banner has
// no show or dismissal to script.
class StandInBanner final : public BannerAd,
                            public CustomEventBannerDelegate,
                            public std::enable_shared_from_this<StandInBanner> {
public:
    StandInBanner(std::string network, std::string unitId, ui::Size size, AdScript script, Recorder recorder)
        : network_(std::move(network)),
          unitId_(std::move(unitId)),
          size_(size),
          script_(std::move(script)),
          recorder_(std::move(recorder)) {}
    ~StandInBanner() override { pending_.cancel(); }

    std::shared_ptr<ui::View> view() const override { return view_; }
    void load(const AdRequest& request) override {
        record("banner.load", {{"request", requestJson(request)}});
        if (servedByCustomEvent(network_, script_)) return loadThroughCustomEvent(request);
        answerLater(pending_, script_.delay, platform::bindWeak(weak_from_this(), &StandInBanner::answer));
    }
    // Only recorded: no timer is started, and a new ad comes only from another load().
    void setAutomaticRefresh(bool on) override { record("banner.setAutomaticRefresh", {{"on", on}}); }

    // The custom event's own view is used as it is; the grey box is made only in answer().
    void customEventBannerDidReceiveAd(const std::shared_ptr<ui::View>& view) override { loaded(view); }
    void customEventBannerDidFail(const platform::Error& error) override { fail(error); }

private:
    void record(const char* name, nlohmann::json arguments = nlohmann::json::object()) const {
        arguments["network"] = network_;
        arguments["unit_id"] = unitId_;
        recorder_.record(name, std::move(arguments));
    }
    void loadThroughCustomEvent(const AdRequest& request) {
        customEvent_ = CustomEventClasses::makeBanner(script_.customEvent);
        record("banner.customEvent", {{"class", script_.customEvent}, {"found", customEvent_ != nullptr}});
        if (!customEvent_) {
            const auto error = missingClassError(network_, script_.customEvent);
            answerLater(pending_, 0, [weak = weak_from_this(), error] {
                if (auto self = weak.lock()) self->fail(error);
            });
            return;
        }
        customEvent_->setDelegate(weak_from_this());
        customEvent_->requestBannerAd(size_, script_.customEventParameter, "", request);
    }
    void answer() {
        if (script_.answer == AdAnswer::NoFill) return fail(RecordingAdNetworks::noFillError(network_));
        // Whole numbers keep the caption short: 320 by 49.6 reads "320x50". The box itself gets
        // the unrounded size_.
        const auto width = static_cast<long>(std::lround(size_.width));
        const auto height = static_cast<long>(std::lround(size_.height));
        auto view = captionedBox(
            "Test banner (" + network_ + ") " + std::to_string(width) + "x" + std::to_string(height), size_);
        view->setTestId("sdk.banner." + network_);
        loaded(view);
    }
    void loaded(std::shared_ptr<ui::View> view) {
        // Stored before onLoaded, so the callback can already fetch the new view from view().
        view_ = std::move(view);
        record("banner.loaded");
        if (onLoaded) onLoaded();
    }
    void fail(const platform::Error& error) {
        record("banner.failed", errorJson(error));
        if (onFailed) onFailed(error);
    }

    const std::string network_;
    const std::string unitId_;
    const ui::Size size_;
    // A copy taken when the ad was made: a later script() call affects only ads made after it.
    const AdScript script_;
    const Recorder recorder_;
    platform::Cancelable pending_;
    std::shared_ptr<ui::View> view_;
    std::shared_ptr<CustomEventBanner> customEvent_;
};

}  // namespace

AdScript RecordingAdNetworks::scriptFor(const std::string& network) const {
    // Goes from the most specific name to the default: "admob_2" tries "admob_2", then "admob",
    // then "". If none has a script, the result is a default AdScript, which answers NoFill with a
    // delay of 0.
    for (const std::string& name : {network, sdkName(network), std::string()}) {
        if (auto found = scripts_.find(name); found != scripts_.end()) return found->second;
    }
    return {};
}

// For example, "mopub_2" gives domain "com.mopub.iossdk" with code 0, so a code of 0 is still an
// error here.
platform::Error RecordingAdNetworks::noFillError(const std::string& network) {
    const auto& codes = errorCodes(network);
    return ::Utils::errorWithDomain(codes.domain, codes.noFill, "No fill");
}

platform::Error RecordingAdNetworks::showFailedError(const std::string& network) {
    const auto& codes = errorCodes(network);
    return ::Utils::errorWithDomain(codes.domain, codes.showFailed, "The ad could not be shown");
}

std::shared_ptr<InterstitialAd> RecordingAdNetworks::makeInterstitial(const std::string& network,
                                                                      const std::string& unitId) {
    recorder_.record("makeInterstitial", {{"network", network}, {"unit_id", unitId}});
    // The ad gets copies of the script and the recorder and keeps no pointer to this object.
    return std::make_shared<StandInInterstitial>(network, unitId, scriptFor(network), recorder_);
}

std::shared_ptr<BannerAd> RecordingAdNetworks::makeBanner(const std::string& network,
                                                          const std::string& unitId, ui::Size size) {
    recorder_.record(
        "makeBanner",
        {{"network", network}, {"unit_id", unitId}, {"width", size.width}, {"height", size.height}});
    return std::make_shared<StandInBanner>(network, unitId, size, scriptFor(network), recorder_);
}

void RecordingAdNetworks::registerAmazonAppKey(const std::string& key) {
    recorder_.record("registerAmazonAppKey", secretArguments("app_key", key));
}

void RecordingAdNetworks::initializeInMobi(const std::string& accountId) {
    recorder_.record("initializeInMobi", secretArguments("account_id", accountId));
}

void RecordingAdNetworks::setApplicationMuted(bool muted, double volume) {
    recorder_.record("setApplicationMuted", {{"muted", muted}, {"volume", volume}});
}

}  // namespace sdk
