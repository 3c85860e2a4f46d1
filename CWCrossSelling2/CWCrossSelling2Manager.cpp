/*
 * Turns application events and the service's answers into pings. The triggers end in
 * sendPingWithType, which merges the attribute sources, lets the state and its matrix shape them,
 * remembers the kind for a repeat and hands the ping to the server bridge. Answers return through
 * receivedResponseFromServer, which may send a follow-up ping, feeds the action manager and may
 * ask for notification permission. Components, flags and time stamps have no lock and rely on the
 * library queue, while the setup values shared with other threads sit behind setupMutex_.
 */
#include "CWCrossSelling2/CWCrossSelling2Manager.h"

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "CWCrossSelling2/CWCrossSelling2ApplicationServices.h"
#include "CWCrossSelling2/CWCrossSelling2AttributesMatrix.h"
#include "CWCrossSelling2/CWCrossSelling2DeveloperInfoProvider.h"
#include "CWCrossSelling2/CWCrossSelling2Files.h"
#include "CWCrossSelling2/CWCrossSelling2LocalStorage.h"
#include "CWCrossSelling2/CWCrossSelling2Ping.h"
#include "CWCrossSelling2/CWCrossSelling2QueueManager.h"
#include "CWCrossSelling2/CWCrossSelling2State.h"
#include "CWCrossSelling2/CWCrossSelling2UserInfo.h"
#include "platform/notifications/ApplicationNotifications.h"
#include "platform/runloop/BindWeak.h"
#include "platform/runloop/Clock.h"
#include "platform/runloop/Queue.h"

namespace {

using nlohmann::json;

void onLibraryQueue(std::function<void()> work) {
    CWCrossSelling2QueueManager::sharedInstance()->executeBlockInCWCSQueue(std::move(work));
}

}  // namespace

// Listening starts here and not in a constructor, because weak_from_this yields an empty pointer
// until a shared_ptr owns the object.
std::shared_ptr<CWCrossSelling2Manager> CWCrossSelling2Manager::create() {
    auto manager = std::make_shared<CWCrossSelling2Manager>();
    manager->listenForApplicationStateChanges();
    return manager;
}

std::shared_ptr<CWCrossSelling2Manager> CWCrossSelling2Manager::sharedInstance() {
    return platform::SharedInstance<CWCrossSelling2Manager>::get([] { return create(); });
}

// The timer fires on the main queue, then hops to the library queue to store the observer tokens;
// each notification hops there again before it calls start or stop. Only weak pointers are
// captured, so neither the timer nor the observers keep a replaced manager alive.
void CWCrossSelling2Manager::listenForApplicationStateChanges() {
    // A change in the first second goes unnoticed: the launch's own start covers it.
    auto weak = weak_from_this();
    platform::Queue::main().after(std::chrono::seconds(1), [weak] {
        onLibraryQueue(platform::bindWeak(weak, [weak](CWCrossSelling2Manager& self) {
            auto& center = platform::NotificationCenter::defaultCenter();
            self.foregroundObserver_ = center.addObserver(
                platform::kApplicationWillEnterForegroundNotification, [weak](const platform::Notification&) {
                    onLibraryQueue(platform::bindWeak(weak, &CWCrossSelling2Manager::start));
                });
            self.backgroundObserver_ = center.addObserver(
                platform::kApplicationDidEnterBackgroundNotification, [weak](const platform::Notification&) {
                    onLibraryQueue(platform::bindWeak(weak, &CWCrossSelling2Manager::stop));
                });
        }));
    });
}

void CWCrossSelling2Manager::setServiceConfiguration(CWCrossSelling2ServiceConfiguration configuration) {
    std::lock_guard lock(setupMutex_);
    serviceConfiguration_ = std::move(configuration);
}

// Returns a copy taken under the lock. While no configuration was set, each call asks the
// deployment settings again; the fallback is not stored.
CWCrossSelling2ServiceConfiguration CWCrossSelling2Manager::serviceConfiguration() const {
    std::lock_guard lock(setupMutex_);
    return serviceConfiguration_ ? *serviceConfiguration_
                                 : CWCrossSelling2ServiceConfiguration::fromDeploymentSettings();
}

void CWCrossSelling2Manager::setPingObserver(CWCrossSelling2ServerBridgeImp::PingObserver observer) {
    std::lock_guard lock(setupMutex_);
    pingObserver_ = std::move(observer);
}

CWCrossSelling2ServerBridgeImp::PingObserver CWCrossSelling2Manager::pingObserver() const {
    std::lock_guard lock(setupMutex_);
    return pingObserver_;
}

void CWCrossSelling2Manager::setApplicationServices(
    std::shared_ptr<CWCrossSelling2ApplicationServices> services) {
    std::lock_guard lock(setupMutex_);
    applicationServices_ = std::move(services);
}

std::shared_ptr<CWCrossSelling2ApplicationServices> CWCrossSelling2Manager::applicationServices() const {
    std::lock_guard lock(setupMutex_);
    return applicationServices_;
}

// Until this runs, appID_ and ost_ are empty and sendPingWithType adds neither "a" nor "s" from
// them.
void CWCrossSelling2Manager::applyStartSettings(const StartSettings& settings) {
    remoteNotificationType_ = settings.remoteNotificationType;
    appID_ = settings.appID;
    ost_ = kPlatformCode;
    isProductionInstall_ = settings.isProductionInstall;
}

void CWCrossSelling2Manager::setComponents(Components components) {
    components_ = std::move(components);
}

// Clearing both flags first gives each start its own single repeat and its own single token ping.
// The action manager is started even when there is no state yet.
void CWCrossSelling2Manager::start() {
    alreadyResentLastPing_ = false;
    answerTokenPingSent_ = false;
    CWCrossSelling2Files::createFolder();
    if (components_.actionManager) components_.actionManager->start();
    auto& state = components_.state;
    if (!state) return;  // the application has not started the library
    if (!state->areServerProvidedAttributesDefined()) {
        sendInitialPing();
        return;
    }
    // Only an installation that already has its server-provided attributes gets this far; the
    // comparison below dereferences both components.
    if (!components_.userInfo || !components_.locaStorage)
        throw std::logic_error("the library started without its device attributes");
    // Compares the whole objects, so one added, removed or changed attribute is enough for an
    // update ping. That ping takes the place of the session ping and leaves lastSessionTimeStamp_
    // alone, so a later hint can still send a session.
    if (components_.userInfo->userSettings() != components_.locaStorage->storedAttributes()) {
        sendUpdatePing();
    } else {
        hintSession();
    }
}

void CWCrossSelling2Manager::hintSession() {
    // Before the library's start there is nothing to send with: the hint does nothing, and
    // leaves the launch's own session ping to go out.
    if (!components_.state || !components_.serverBridge) return;
    const double now = platform::Clock::current()->wallSecondsSince1970();
    // With a last stamp of 1000, a hint at 1900 is dropped (a difference of exactly 900) and one
    // at 1901 goes out. The initial -1 skips the test, so the first hint is not held back.
    if (lastSessionTimeStamp_ > 0 && now - lastSessionTimeStamp_ <= kSessionIntervalSeconds) return;
    // Stamped before sending, whatever becomes of the ping. Session pings that follow an answer
    // call sendSessionPing directly and neither check nor move this stamp.
    lastSessionTimeStamp_ = now;
    sendSessionPing();
}

// The state is told of the token before the ping is sent, because sendPingWithType asks that same
// state for the final attributes.
void CWCrossSelling2Manager::registerNotificationToken(const std::string& token) {
    auto& state = components_.state;
    if (!state || !state->shouldReplaceTokenWith(token)) return;
    state->registerNotificationToken(token);
    sendTokenPing();
}

// The goal is marked after the ping is handed over, so an exception while sending leaves it
// unmarked and a later call tries again.
void CWCrossSelling2Manager::reachedGoalWithIdentifier(const std::string& goal) {
    auto& state = components_.state;
    if (!state || state->wasGoalAlreadyReached(goal)) return;
    sendGoalPingWithIdentifier(goal);
    state->markGoalAsReached(goal);
}

void CWCrossSelling2Manager::enableInAppMessages() {
    if (components_.actionManager) components_.actionManager->enable();
}

void CWCrossSelling2Manager::disableInAppMessages() {
    if (components_.actionManager) components_.actionManager->disable();
}

void CWCrossSelling2Manager::sendPingWithType(int type) {
    // A null json is not an object, so the other overload merges nothing for it.
    sendPingWithType(type, json());
}

// Later sources win: device settings, then developer settings, then the caller's attributes, then
// the fixed keys "a", "s", "pri" and "ts". Returns without sending when a needed component or the
// matrix is absent; the local storage alone is optional.
void CWCrossSelling2Manager::sendPingWithType(int type, const json& initialAttributes) {
    const auto& [userInfo, developerInfo, locaStorage, serverBridge, state, actionManager] = components_;
    if (!userInfo || !developerInfo || !serverBridge || !state || !state->attributesMatrix()) return;
    json attributes = userInfo->userSettings();
    attributes.update(developerInfo->developerSettings());
    // The test is needed because json::update throws when its argument is not an object.
    if (initialAttributes.is_object()) attributes.update(initialAttributes);
    if (appID_) attributes["a"] = *appID_;
    if (ost_) attributes["s"] = *ost_;
    attributes["pri"] = isProductionInstall_;
    // The cast drops the fraction: 1700000000.9 goes out as 1700000000.
    attributes["ts"] = static_cast<std::uint32_t>(platform::Clock::current()->wallSecondsSince1970());
    // The state's result replaces the merged set, so a key it leaves out is gone before the matrix
    // filters.
    attributes = state->attributesFromUserSettings(attributes);

    auto ping = CWCrossSelling2Ping::pingFromType(type, attributes, *state->attributesMatrix(),
                                                  state->cookies().value_or(std::string()));
    // Remembers the caller's attributes and not the merged ones, so a repeat collects fresh
    // settings and a new "ts". On a repeat, initialAttributes refers to lastSentPingAttributes_
    // itself; the assignment copes because json takes its right-hand side by value.
    lastSentPingType_ = type;
    lastSentPingAttributes_ = initialAttributes;
    serverBridge->sendPing(std::move(ping));
    // Done for each kind of ping, without waiting for an answer; start compares against this copy,
    // so unchanged settings lead to the session branch next time.
    if (locaStorage) locaStorage->updateWithAttributes(userInfo->userSettings());
}

void CWCrossSelling2Manager::sendInitialPing() {
    sendPingWithType(CWCrossSelling2Ping::kInitial);
}

void CWCrossSelling2Manager::sendSessionPing() {
    sendPingWithType(CWCrossSelling2Ping::kSession);
}

void CWCrossSelling2Manager::sendUpdatePing() {
    sendPingWithType(CWCrossSelling2Ping::kUpdate);
}

void CWCrossSelling2Manager::sendTrackingPingWithAttributes(const json& attributes) {
    sendPingWithType(CWCrossSelling2Ping::kTracking, attributes);
}

void CWCrossSelling2Manager::sendTokenPing() {
    sendPingWithType(CWCrossSelling2Ping::kToken);
}

void CWCrossSelling2Manager::sendGoalPingWithIdentifier(const std::string& goal) {
    sendPingWithType(CWCrossSelling2Ping::kGoal, {{"gi", goal}});
}

void CWCrossSelling2Manager::receivedResponseFromServer(const json& answer) {
    if (wasServerResponseSuccessful(answer)) {
        serverResponseWasSuccessful(answer);
    } else {
        serverResponseWasNotSucessful();
    }
}

// Accepts a true boolean or a non-zero number, so true and 1 succeed. False, 0, the text "1", a
// missing key and an answer that is not an object all count as failure.
bool CWCrossSelling2Manager::wasServerResponseSuccessful(const json& answer) {
    if (!answer.is_object()) return false;
    auto success = answer.find("success");
    if (success == answer.end()) return false;
    if (success->is_boolean()) return success->get<bool>();
    if (success->is_number()) return success->get<double>() != 0;
    return false;
}

// The repeat flag is cleared first, so a follow-up ping sent from here has a repeat of its own.
// The state takes in the answer before that ping is assembled, and the action manager sees the
// answer after it.
void CWCrossSelling2Manager::serverResponseWasSuccessful(const json& answer) {
    alreadyResentLastPing_ = false;
    if (auto& state = components_.state) {
        switch (state->receivedServerResponse(answer)) {
            case CWCrossSelling2State::ServerResponseAction::TokenPing:
                // A service that keeps disowning the token must not start a ping loop.
                if (!answerTokenPingSent_) {
                    answerTokenPingSent_ = true;
                    sendTokenPing();
                }
                break;
            case CWCrossSelling2State::ServerResponseAction::SessionPing:
                sendSessionPing();
                break;
            case CWCrossSelling2State::ServerResponseAction::None:
                break;
        }
    }
    if (components_.actionManager) components_.actionManager->parseActionsFromServerResponse(answer);
    registerForNotificationsIfNeeded();
}

// The flag is set before the repeat goes out, so a repeat that fails as well stops here, until a
// successful answer or the next start clears it. Kind 0 means nothing has been sent yet.
void CWCrossSelling2Manager::serverResponseWasNotSucessful() {
    if (alreadyResentLastPing_) return;
    alreadyResentLastPing_ = true;
    if (lastSentPingType_ != 0) sendPingWithType(lastSentPingType_, lastSentPingAttributes_);
}

// Type 2, identifier "x" and trigger 1 give {"mt": 2, "m": "x", "tt": 1}; without a button, "mb"
// is not added.
void CWCrossSelling2Manager::actionDidFinishWithType(int type, const json& identifier,
                                                     const std::optional<std::string>& button,
                                                     int triggerType) {
    json attributes = {{"mt", type}, {"m", identifier}, {"tt", triggerType}};
    // A button without an identifier goes out as an empty "mb".
    if (button) attributes["mb"] = *button;
    sendTrackingPingWithAttributes(attributes);
}

// The block holds its own shared_ptr to the services, so they outlive a replacement made before
// the main queue gets to it.
void CWCrossSelling2Manager::registerForNotificationsIfNeeded() {
    if (remoteNotificationType_ == 0) return;
    auto services = applicationServices();
    if (!services) return;
    // The newsstand bit of 15 never reaches the platform.
    constexpr unsigned kTypes = CWCrossSelling2ApplicationServices::kBadgeSoundAlert;
    platform::Queue::main().async([services] {
        // Rounding down comes before the comparisons: 1047.9 becomes 1047 and takes the first
        // branch, 1299.8 becomes 1299 and takes the second, and 1300 takes the third.
        const double version = std::floor(services->foundationVersionNumber());
        if (version <= 1047.25) {
            services->registerForRemoteNotificationTypes(kTypes);
        } else if (version <= 1299) {
            services->registerUserNotificationSettings(kTypes);
            services->registerForRemoteNotifications();
        } else {
            services->requestNotificationAuthorization(kTypes);
            services->registerForRemoteNotifications();
        }
    });
}
