#include "platform/sdk/AdNetworks.h"

#include <cmath>

#include "platform/runloop/BindWeak.h"
#include "platform/runloop/Queue.h"
#include "platform/sdk/StandInViews.h"

namespace sdk {
namespace {

nlohmann::json requestJson(const AdRequest& request) {
    nlohmann::json json = nlohmann::json::object();
    if (request.latitude) json["latitude"] = *request.latitude;
    if (request.longitude) json["longitude"] = *request.longitude;
    if (request.accuracy) json["accuracy"] = *request.accuracy;
    return json;
}

// A key or account of the networks' set-up as the log shows it: never whole, only its last four
// characters, enough to tell which configuration it came from.
nlohmann::json secretArguments(const char* name, const std::string& secret) {
    const auto shown = secret.size() > 8 ? secret.substr(secret.size() - 4) : std::string();
    return {{name, "<redacted>"}, {"ends_with", shown}};
}

std::string sdkName(const std::string& network) {
    return network.substr(0, network.find('_'));
}

// Runs `work` after `seconds` on the main queue (at once when 0), unless `pending` is cancelled.
void answerLater(const platform::Cancelable& pending, double seconds, std::function<void()> work) {
    platform::Queue::main().after(platform::Clock::fromSeconds(seconds), pending.wrap(std::move(work)));
}

class StandInInterstitial final : public InterstitialAd,
                                  public std::enable_shared_from_this<StandInInterstitial> {
public:
    StandInInterstitial(std::string network, std::string unitId, AdScript script, Recorder recorder)
        : network_(std::move(network)),
          unitId_(std::move(unitId)),
          script_(script),
          recorder_(std::move(recorder)) {}
    ~StandInInterstitial() override {
        pending_.cancel();
        if (window_) window_->setHidden(true);
    }

    void load(const AdRequest& request) override {
        record("interstitial.load", {{"request", requestJson(request)}});
        answerLater(pending_, script_.delay,
                    platform::bindWeak(weak_from_this(), &StandInInterstitial::answer));
    }
    bool isReady() const override { return ready_; }
    bool present() override {
        record("interstitial.present");
        if (!ready_) return false;
        ready_ = false;
        if (script_.answer == AdAnswer::FailAtShow) {
            call(onFailed, "the ad could not be shown");
            return false;
        }
        if (onWillPresent) onWillPresent();
        window_ =
            showCaptionedWindow("Test interstitial (" + network_ + ")", {}, "Close", "sdk.interstitial.close",
                                platform::bindWeak(weak_from_this(), &StandInInterstitial::dismiss));
        answerLater(pending_, 0,
                    [weak = weak_from_this(), userDismisses = script_.answer == AdAnswer::UserDismiss] {
                        auto self = weak.lock();
                        if (!self) return;
                        if (self->onPresented) self->onPresented();
                        if (userDismisses) self->dismiss();
                    });
        return true;
    }

private:
    void record(const char* name, nlohmann::json arguments = nlohmann::json::object()) const {
        arguments["network"] = network_;
        arguments["unit_id"] = unitId_;
        recorder_.record(name, std::move(arguments));
    }
    static void call(const std::function<void(const std::string&)>& slot, const std::string& error) {
        if (slot) slot(error);
    }
    void answer() {
        if (script_.answer == AdAnswer::NoFill) {
            record("interstitial.noFill");
            call(onFailed, "no fill");
            return;
        }
        ready_ = true;
        record("interstitial.loaded");
        if (onLoaded) onLoaded();
        if (script_.answer == AdAnswer::Expire) {
            ready_ = false;
            record("interstitial.expired");
            if (onExpired) onExpired();
        }
    }
    void dismiss() {
        if (!window_) return;
        window_->setHidden(true);
        window_.reset();
        record("interstitial.dismissed");
        if (onDismissed) onDismissed();
    }

    const std::string network_;
    const std::string unitId_;
    const AdScript script_;
    const Recorder recorder_;
    platform::Cancelable pending_;
    bool ready_ = false;
    std::shared_ptr<ui::Window> window_;
};

class StandInBanner final : public BannerAd, public std::enable_shared_from_this<StandInBanner> {
public:
    StandInBanner(std::string network, std::string unitId, ui::Size size, AdScript script, Recorder recorder)
        : network_(std::move(network)),
          unitId_(std::move(unitId)),
          size_(size),
          script_(script),
          recorder_(std::move(recorder)) {}
    ~StandInBanner() override { pending_.cancel(); }

    std::shared_ptr<ui::View> view() const override { return view_; }
    void load(const AdRequest& request) override {
        record("banner.load", {{"request", requestJson(request)}});
        answerLater(pending_, script_.delay, platform::bindWeak(weak_from_this(), &StandInBanner::answer));
    }
    void setAutomaticRefresh(bool on) override { record("banner.setAutomaticRefresh", {{"on", on}}); }

private:
    void record(const char* name, nlohmann::json arguments = nlohmann::json::object()) const {
        arguments["network"] = network_;
        arguments["unit_id"] = unitId_;
        recorder_.record(name, std::move(arguments));
    }
    void answer() {
        if (script_.answer == AdAnswer::NoFill) {
            record("banner.noFill");
            if (onFailed) onFailed("no fill");
            return;
        }
        const auto width = static_cast<long>(std::lround(size_.width));
        const auto height = static_cast<long>(std::lround(size_.height));
        view_ = captionedBox(
            "Test banner (" + network_ + ") " + std::to_string(width) + "x" + std::to_string(height), size_);
        view_->setTestId("sdk.banner." + network_);
        record("banner.loaded");
        if (onLoaded) onLoaded();
    }

    const std::string network_;
    const std::string unitId_;
    const ui::Size size_;
    const AdScript script_;
    const Recorder recorder_;
    platform::Cancelable pending_;
    std::shared_ptr<ui::View> view_;
};

}  // namespace

AdScript RecordingAdNetworks::scriptFor(const std::string& network) const {
    for (const std::string& name : {network, sdkName(network), std::string()}) {
        if (auto found = scripts_.find(name); found != scripts_.end()) return found->second;
    }
    return {};
}

std::shared_ptr<InterstitialAd> RecordingAdNetworks::makeInterstitial(const std::string& network,
                                                                      const std::string& unitId) {
    recorder_.record("makeInterstitial", {{"network", network}, {"unit_id", unitId}});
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
