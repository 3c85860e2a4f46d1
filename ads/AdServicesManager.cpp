/*
 * Runs the application's ads: it fetches the ad settings, stores them, and lets their rules decide
 * when the interstitial wrapper may show. A start method takes the host first, because the
 * settings request and the wrappers work through it, and then makes the wrappers it needs. An
 * answer comes either from the host's completion or from an HTTP request made here, and both paths
 * end in setAdSettingsProperties, which checks the whole answer before it stores a part of it. The
 * banner wrapper has this manager as its delegate, and its questions are passed on to the host.
 */
#include "ads/AdServicesManager.h"

#include <algorithm>
#include <array>
#include <climits>
#include <utility>

#include "ads/AdIdentifiers.h"
#include "ads/AdServices.h"
#include "ads/AmazonAdapterAdmobInterstitial.h"
#include "ads/SessionManager.h"
#include "kit/InterstitialPause.h"
#include "platform/Log.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/BindWeak.h"
#include "platform/runloop/Clock.h"
#include "platform/sdk/Sdks.h"
#include "platform/text/BoundedJson.h"
#include "platform/text/JsonInteger.h"
#include "services/ZKUDefaults.h"

namespace {

using nlohmann::json;

// The flags of the "ad" object with the rule each sets.
struct Flag {
    const char* name;
    // A pointer to member lets one table serve both the check in isRulesObject and the assignment
    // in setAdRules, so a new flag needs one new row.
    bool AdServicesManager::Rules::*field;
};
constexpr std::array<Flag, 7> kFlags = {{
    {"popup_menu_podcasts", &AdServicesManager::Rules::popup_menu_podcasts},
    {"popup_menu_radios", &AdServicesManager::Rules::popup_menu_radios},
    {"popup_menu_tops", &AdServicesManager::Rules::popup_menu_tops},
    {"popup_when_zapping", &AdServicesManager::Rules::popup_when_zapping},
    {"popup_menu_news", &AdServicesManager::Rules::popup_menu_news},
    {"popup_menu_globe", &AdServicesManager::Rules::popup_menu_globe},
    {"popup_menu_alerts", &AdServicesManager::Rules::popup_menu_alerts},
}};
// The switches, 0 off and 1 on.
constexpr std::array<Flag, 3> kSwitches = {{
    {"show_banners", &AdServicesManager::Rules::show_banners},
    {"show_interstitials", &AdServicesManager::Rules::show_interstitals},
    {"show_native_ads", &AdServicesManager::Rules::show_nativeAds},
}};
constexpr const char* kEvery = "show_interstitial_every";

// A boolean, or a whole number (also as text) where 0 is false.
std::optional<bool> truthValue(const json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (auto number = platform::integerValue(value)) return *number != 0;
    return std::nullopt;
}

// A count of user actions: a whole number from 0 to INT_MAX.
std::optional<int> countValue(const json& value) {
    const auto number = platform::integerValue(value);
    // The range is tested while the number is still wide: 2147483648 is refused here, where a cast
    // to int could not hold it.
    if (!number || *number < 0 || *number > INT_MAX) return std::nullopt;
    return static_cast<int>(*number);
}

// Tells whether setAdRules can apply the object. An absent key passes, but a present one with an
// unusable value refuses the whole object; setAdRules relies on this when it dereferences
// truthValue and countValue without a test.
bool isRulesObject(const json& rules) {
    if (!rules.is_object()) return false;
    for (const auto& flag : kFlags)
        if (rules.contains(flag.name) && !truthValue(rules[flag.name])) return false;
    for (const auto& flag : kSwitches)
        if (rules.contains(flag.name) && !truthValue(rules[flag.name])) return false;
    return !rules.contains(kEvery) || countValue(rules[kEvery]);
}

bool isListOfNames(const json& names) {
    if (!names.is_array()) return false;
    for (const auto& name : names)
        if (!name.is_string()) return false;
    return true;
}

// Either list may be absent; one that is present must hold nothing but texts, since priorityUnder
// in AdServices would otherwise answer the default order for it.
bool isPriorities(const json& priorities) {
    if (!priorities.is_object()) return false;
    for (const char* format : {"banners", "interstitials"})
        if (priorities.contains(format) && !isListOfNames(priorities[format])) return false;
    return true;
}

bool isListOfObjects(const json& list) {
    if (!list.is_array()) return false;
    for (const auto& item : list)
        if (!item.is_object()) return false;
    return true;
}

}  // namespace

// weak_from_this() is still empty during construction, so nothing here may bind a callback to the
// manager; startWithDelegate does that once a shared_ptr owns it.
AdServicesManager::AdServicesManager(std::shared_ptr<sdk::CallLog> log) : log_(std::move(log)) {
    // AdMob's mediation may name them for any unit from the first load on.
    AmazonAdapterAdmobInterstitial::registerClasses();
    // The rules stored by an earlier run apply until a new answer arrives. setAdRules checks their
    // shape again and ignores them if they do not pass.
    if (auto stored = AdServices::adRules()) setAdRules(*stored);
    if (const auto account = AdIdentifiers::inmobiAccount()) {
        sdk::Sdks::shared()->ads->initializeInMobi(*account);
    } else {
        platform::log("AdServicesManager: no InMobi account in the configuration");
    }
}

AdServicesManager::~AdServicesManager() = default;

std::shared_ptr<AdServicesManager> AdServicesManager::shareInstance() {
    return platform::SharedInstance<AdServicesManager>::get(
        [] { return std::make_shared<AdServicesManager>(); });
}

// Checks each known section before anything is stored, so one malformed section keeps the
// well-formed ones out too. Sections may be absent, and an empty object passes. The entries of
// "native_ads" are not checked, while those of "banners" must be objects.
bool AdServicesManager::isSettingsAnswer(const json& answer) {
    if (!answer.is_object()) return false;
    if (answer.contains("ad") && !isRulesObject(answer["ad"])) return false;
    if (answer.contains("banners") && !isListOfObjects(answer["banners"])) return false;
    if (answer.contains("native_ads") && !answer["native_ads"].is_array()) return false;
    return !answer.contains("ad_network_priorities") || isPriorities(answer["ad_network_priorities"]);
}

// Null both without a host and with one that does not name the selector, so callers need a single
// test. The pointer does not own the host: use it at once and do not keep it, because adDelegate_
// may be replaced by the next start.
AdServicesDelegate* AdServicesManager::hostResponding(std::string_view selector) const {
    return adDelegate_ && adDelegate_->respondsToSelector(selector) ? adDelegate_.get() : nullptr;
}

// ---- Start and stop ---------------------------------------------------------------------------

void AdServicesManager::startBannerAndInterstitial(bool useTimer,
                                                   std::shared_ptr<AdServicesDelegate> delegate) {
    // This comes first because it sets adDelegate_, which the interstitial wrapper is given, and
    // drops the old interstitial wrapper. interstitialUseTimer_ must also be set before
    // makeInterstitialWrapper reads it.
    startWithDelegate(std::move(delegate));
    interstitialUseTimer_ = useTimer;
    makeInterstitialWrapper();
    makeBannerWrapper();
    interstitialWrapper_->start();
}

void AdServicesManager::startWithDelegate(std::shared_ptr<AdServicesDelegate> delegate) {
    adDelegate_ = std::move(delegate);
    if (adDelegate_) {
        // Asked without a selector test because the operation is required of every host. An empty
        // key is treated like none and is not registered.
        if (auto key = adDelegate_->getAmazonInterstitialId(); key && !key->empty())
            sdk::Sdks::shared()->ads->registerAmazonAppKey(*key);
    }
    kit::InterstitialPause::install(
        {.pause = platform::bindWeak(weak_from_this(), &AdServicesManager::pauseInterstitials),
         .resume = platform::bindWeak(weak_from_this(), &AdServicesManager::resumeInterstitials)});
    // The first request is made directly rather than left to the repeating timer. Starting again
    // soon after an answer does not fetch twice, since the method itself compares the time of the
    // last one.
    makeAdSettingRequest();
    adSettingsTimer_ =
        platform::Timer(platform::Queue::main(), std::chrono::seconds(kAdSettingsRefreshInterval),
                        platform::Timer::Repeat::Repeating,
                        platform::bindWeak(weak_from_this(), &AdServicesManager::makeAdSettingRequest));
    // The old wrapper was made with the previous host. startBanner makes no new one, so after it
    // showInterstitial returns without showing anything.
    dropInterstitialWrapper();
}

void AdServicesManager::startInterstitial(bool useTimer, std::shared_ptr<AdServicesDelegate> delegate) {
    startWithDelegate(std::move(delegate));
    interstitialUseTimer_ = useTimer;
    makeInterstitialWrapper();
    // startWithDelegate leaves a banner wrapper alone, so one from an earlier start has to be
    // removed here.
    dropBannerWrapper();
    interstitialWrapper_->start();
}

void AdServicesManager::startBanner(std::shared_ptr<AdServicesDelegate> delegate) {
    startWithDelegate(std::move(delegate));
    makeBannerWrapper();
}

// Ends the wrappers and the refresh timer only. The host and the rules stay, and so does a
// settings request under way, whose answer is still stored if it arrives.
void AdServicesManager::stop() {
    dropInterstitialWrapper();
    adSettingsTimer_.invalidate();
    dropBannerWrapper();
}

void AdServicesManager::makeInterstitialWrapper() {
    // Without the timer the wrapper gets an interval of 0; with it, the stored one, or 600 s when
    // none is stored.
    const auto deltaTimer = interstitialUseTimer_ ? AdServices::interstitialDeltaTimer() : 0;
    interstitialWrapper_ = InterstitialWrapper::initWithPritority(
        AdServices::interstitialPriority(), rules_.show_interstitial_every,
        static_cast<int>(std::clamp<std::int64_t>(deltaTimer, 0, INT_MAX)),
        platform::WeakDelegate<AdServicesDelegate>(adDelegate_), log_);
    // Each session's interval (120 to 298 s) reaches the wrapper, the current one at once.
    SessionManager::sharedManager()->setInterstitialDeltaTimerHandler(
        [weak = weak_from_this()](std::int64_t seconds) {
            // The handler holds the manager weakly, so that the shared session manager does not
            // keep it alive. It has to be set after interstitialWrapper_ is assigned: the current
            // interval arrives at once and would be dropped without a wrapper.
            if (auto self = weak.lock()) self->setInterstitialDeltaTimer(static_cast<int>(seconds));
        });
}

void AdServicesManager::makeBannerWrapper() {
    // The start methods do not remove an earlier banner wrapper themselves, so it is destroyed
    // here before a new one takes its place.
    dropBannerWrapper();
    bannerWrapper_ = BannerWrapper::initWithDelegate(weak_from_this(), log_);
}

void AdServicesManager::dropInterstitialWrapper() {
    // Does nothing without a wrapper, so the start methods and stop() may call it in any state,
    // also twice in a row.
    if (interstitialWrapper_) interstitialWrapper_->stop();
    interstitialWrapper_.reset();
}

void AdServicesManager::dropBannerWrapper() {
    if (bannerWrapper_) bannerWrapper_->destroy();
    bannerWrapper_.reset();
}

// ---- Interstitials ----------------------------------------------------------------------------

void AdServicesManager::showInterstitial(int kind) {
    // Recorded before the tests, so the log also holds the calls that the rules turn down.
    log_->record("ads", "showInterstitial", {{"kind", kind}});
    // The general switch comes before the rule of each kind: when it is off, no kind shows,
    // whatever its own flag says.
    if (!rules_.show_interstitals || !interstitialWrapper_) return;
    switch (kind) {
        case kRadiosMenu:
            if (!rules_.popup_menu_radios) return;
            break;
        case kPodcastsMenu:
            if (!rules_.popup_menu_podcasts) return;
            break;
        case kOtherMenus:
            // The menus without a flag of their own follow the flag for the tops menu.
            if (!rules_.popup_menu_tops) return;
            break;
        case kNews:
            if (!rules_.popup_menu_news) return;
            break;
        // These two flags hold interstitials back when on.
        case kGlobe:
            if (rules_.popup_menu_globe) return;
            break;
        case kAlerts:
            if (rules_.popup_menu_alerts) return;
            break;
        case kStationSwitch:
            if (!rules_.popup_when_zapping) return;
            break;
        // A kind without a case is held back by the general switch alone.
        default:
            break;
    }
    interstitialWrapper_->show();
}

void AdServicesManager::pauseInterstitials() {
    if (interstitialWrapper_) interstitialWrapper_->pause();
}

void AdServicesManager::resumeInterstitials() {
    if (interstitialWrapper_) interstitialWrapper_->resume();
}

void AdServicesManager::setInterstitialDeltaTimer(int seconds) {
    // A wrapper started without the timer was given an interval of 0, and a new session's interval
    // must not give it one.
    if (interstitialUseTimer_ && interstitialWrapper_) interstitialWrapper_->setDeltaTimer(seconds);
}

void AdServicesManager::setInterstitialDeltaZapping(int count) {
    if (interstitialWrapper_) interstitialWrapper_->setDeltaZapping(count);
}

// ---- Settings ---------------------------------------------------------------------------------

void AdServicesManager::makeAdSettingRequest() {
    const auto now = static_cast<std::int64_t>(platform::Clock::current()->wallSecondsSince1970());
    // With no answer stored the last time is 0, so elapsed is the whole time since 1970 and the
    // fetch goes ahead. The slack is for the repeating timer: if an answer was stored 2 s after
    // its request, elapsed is 2 s short of the interval at the next firing, and a slack of at
    // least 2 s lets that fetch through.
    const auto elapsed = now - AdServices::lastAdSettingRequestTimestamp();
    // A time ahead of the clock (the clock was set back) does not hold the fetch back for ever.
    if (elapsed >= 0 && elapsed < kAdSettingsRefreshInterval - kFetchSlack) return;

    // A host that performs the request itself takes precedence over one that only gives an
    // address. Its answer goes straight to setAdSettingsProperties, so it must already be the
    // settings object: the error code and the "objects" wrapper are handled only in
    // requestReceivedData.
    if (auto* host = hostResponding("makeAdSettingRequest:")) {
        host->makeAdSettingRequest(platform::bindWeak(
            weak_from_this(),
            [](AdServicesManager& self, const json& answer) { self.setAdSettingsProperties(answer); }));
        return;
    }
    std::string address;
    if (auto* host = hostResponding("getAdSettingsUrl")) {
        auto url = host->getAdSettingsUrl();
        if (!url) return;
        address = *url;
    }
    // Reached with an empty text when the host offers neither operation, or when its address is
    // empty; there is then nothing to fetch.
    if (address.empty()) return;
    const auto url = platform::URL::URLWithString(address);
    if (!url) {
        platform::log("AdServicesManager: the ad settings address is not an address");
        return;
    }
    // Held in a member because the answer arrives after this method has returned. The delegate and
    // the test certificate file are set before start(), so that they are in place for the whole
    // request.
    adSettingsRequest_ = HTTPRequest::initWithURL(*url, HTTPRequest::kDefaultTimeout, "GET");
    adSettingsRequest_->setDelegate(platform::WeakDelegate<HTTPRequestDelegate>(weak_from_this()));
    if (!certificateAuthorityFile_.empty())
        adSettingsRequest_->setCertificateAuthorityFileForTesting(certificateAuthorityFile_);
    adSettingsRequest_->start();
}

void AdServicesManager::requestReceivedData(HTTPRequest& request, const std::string& data) {
    // This and the other early returns leave the stored time unchanged, so the next timer firing
    // may fetch again instead of waiting as after a good answer.
    if (request.responseStatusCode() != 200) {
        platform::log("AdServicesManager: the ad settings answered with status %ld",
                      request.responseStatusCode());
        return;
    }
    std::string why;
    const auto answer = platform::parseBoundedJson(data, &why);
    if (!answer) {
        platform::log("AdServicesManager: the ad settings are not JSON: %s", why.c_str());
        return;
    }
    // Only an error code of 0 lets the answer through. A code that is not a whole number gives an
    // empty optional, which also differs from 0 and counts as an error.
    if (answer->is_object() && answer->contains("error_code") &&
        platform::integerValue((*answer)["error_code"]) != 0) {
        platform::log("AdServicesManager: the ad settings answered with an error code");
        return;
    }
    // Accepts the settings both inside a wrapper, {"objects": {"ad": {}}}, and bare, {"ad": {}}.
    // For an answer that is not an object both iterators are end(), so the whole answer is passed
    // on and refused by the shape check.
    const auto objects = answer->is_object() ? answer->find("objects") : answer->end();
    setAdSettingsProperties(objects != answer->end() ? *objects : *answer);
}

// A failed request stores no time, so the next timer firing tries again.
void AdServicesManager::requestFailed(HTTPRequest&, const std::optional<platform::Error>&) {}

bool AdServicesManager::setAdSettingsProperties(const json& answer) {
    // Past this check the answer is an object and its sections have the types that the lookups
    // below count on.
    if (!isSettingsAnswer(answer)) {
        platform::log("AdServicesManager: the ad settings are not of the expected shape; nothing stored");
        return false;
    }
    // Written for every answer of the right shape, even {} with no section in it, so such an
    // answer holds back the next fetch as well.
    ZKUDefaults::setUserDefaultWithObject(platform::Clock::current()->wallSecondsSince1970(),
                                          AdServices::kLastAdSettingRequestTimestampKey);
    if (auto rules = answer.find("ad"); rules != answer.end()) {
        ZKUDefaults::setUserDefaultWithObject(*rules, AdServices::kAdRulesKey);
        // Applied at once to the rules in memory and to a running interstitial wrapper, without
        // waiting for a new start.
        setAdRules(*rules);
    }
    auto& center = platform::NotificationCenter::defaultCenter();
    if (auto banners = answer.find("banners"); banners != answer.end()) {
        ZKUDefaults::setUserDefaultWithObject(*banners, AdServices::kHouseAdsBannersKey);
        // Posted after the list is stored, so that an observer reading
        // AdServices::houseAdsBanners() from the notification gets the new one.
        center.post(kHouseAdsChangedNotification);
    }
    if (auto native = answer.find("native_ads"); native != answer.end()) {
        ZKUDefaults::setUserDefaultWithObject(*native, AdServices::kHouseAdsNativeAdsKey);
        center.post(kHouseAdsNativeAdsChangedNotification);
    }
    // Only stored: the running waterfalls keep their orders until they are made again.
    if (auto priorities = answer.find("ad_network_priorities"); priorities != answer.end()) {
        // Each order is stored on its own: an answer with only "banners" leaves the stored order
        // of the interstitials as it was.
        if (auto banners = priorities->find("banners"); banners != priorities->end())
            ZKUDefaults::setUserDefaultWithObject(*banners, AdServices::kBannerPriorityKey);
        if (auto interstitials = priorities->find("interstitials"); interstitials != priorities->end())
            ZKUDefaults::setUserDefaultWithObject(*interstitials, AdServices::kInterstitialPriorityKey);
    }
    return true;
}

void AdServicesManager::setAdRules(const json& rules) {
    // Checked here too, because the constructor passes in whatever the store held. An object that
    // fails changes no rule at all.
    if (!isRulesObject(rules)) return;
    for (const auto& flag : kFlags) {
        // A flag that is absent keeps its present value, so an answer may carry just the rules
        // that change.
        if (rules.contains(flag.name)) rules_.*flag.field = *truthValue(rules[flag.name]);
    }
    if (rules.contains(kEvery)) {
        rules_.show_interstitial_every = *countValue(rules[kEvery]);
        // A running wrapper takes the new count now; one made later gets it from rules_ in
        // makeInterstitialWrapper.
        if (interstitialWrapper_) interstitialWrapper_->setDeltaZapping(rules_.show_interstitial_every);
    }
    for (const auto& flag : kSwitches) {
        // Turning interstitials off here does not stop the wrapper. showInterstitial reads the
        // switch on each call, so turning it on again needs no new start.
        if (rules.contains(flag.name)) rules_.*flag.field = *truthValue(rules[flag.name]);
    }
}

// ---- Banner objects' delegate -----------------------------------------------------------------

std::optional<std::string> AdServicesManager::getAdmobId(const std::string& network) {
    // The banner side's names differ from the host's: its getAdmobId is answered by the host's
    // getAdmobBannnerId. The selector text must match what the host compares, spelling included.
    auto* host = hostResponding("getAdmobBannnerId:");
    return host ? host->getAdmobBannnerId(network) : std::nullopt;
}

std::optional<std::string> AdServicesManager::getMopubId() {
    auto* host = hostResponding("getMopubBannnerId");
    return host ? host->getMopubBannnerId() : std::nullopt;
}

std::optional<std::string> AdServicesManager::getFacebookId() {
    auto* host = hostResponding("getFacebookBannnerId");
    return host ? host->getFacebookBannnerId() : std::nullopt;
}

float AdServicesManager::getLatitude() {
    // The position operations are required of every host, so having one is the only condition;
    // without a host the position reads as 0.
    return adDelegate_ ? adDelegate_->getLatitude() : 0;
}

float AdServicesManager::getLongitude() {
    return adDelegate_ ? adDelegate_->getLongitude() : 0;
}

float AdServicesManager::getHorizontalAccuracy() {
    return adDelegate_ ? adDelegate_->getHorizontalAccuracy() : 0;
}

std::shared_ptr<ui::View> AdServicesManager::getBannerView() {
    auto* host = hostResponding("getBannerView");
    return host ? host->getBannerView() : nullptr;
}

std::shared_ptr<ui::ViewController> AdServicesManager::getViewController() {
    auto* host = hostResponding("getBannerViewController");
    return host ? host->getBannerViewController() : nullptr;
}

int AdServicesManager::getBannerSize() {
    auto* host = hostResponding("getBannerSize");
    // This default applies when no host answers to the selector; the default body in
    // AdServicesDelegate counts only for a host that does.
    return host ? host->getBannerSize() : kDefaultBannerSize;
}

void AdServicesManager::gaSendEvent(const std::string& category, const std::string& action,
                                    const std::string& label, long value) {
    // Without a host that takes reports, the event is dropped.
    if (auto* host = hostResponding("gaSendEvent:action:label:value:"))
        host->gaSendEvent(category, action, label, value);
}

void AdServicesManager::fbSendEvent(const std::string& eventName, const json& parameters) {
    if (auto* host = hostResponding("fbSendEvent:params:")) host->fbSendEvent(eventName, parameters);
}

void AdServicesManager::bannerWillAppear() {
    if (auto* host = hostResponding("bannerWillAppear")) host->bannerWillAppear();
}

void AdServicesManager::bannerWillDisappear() {
    if (auto* host = hostResponding("bannerWillDisappear")) host->bannerWillDisappear();
}

bool AdServicesManager::respondsToSelector(std::string_view selector) const {
    // Keep this list in step with the methods above: a caller that asks first would not call one
    // whose selector is missing. The array size must match as well, since a size too large leaves
    // empty entries, and the empty selector would then be answered with true.
    static constexpr std::array<std::string_view, 15> kImplemented = {
        "request:receivedData:", "request:failed:",
        "getAdmobId:",           "getMopubId",
        "getFacebookId",         "getLatitude",
        "getLongitude",          "getHorizontalAccuracy",
        "getBannerView",         "getViewController",
        "getBannerSize",         "gaSendEvent:action:label:value:",
        "fbSendEvent:params:",   "bannerWillAppear",
        "bannerWillDisappear",
    };
    return std::find(kImplemented.begin(), kImplemented.end(), selector) != kImplemented.end();
}
