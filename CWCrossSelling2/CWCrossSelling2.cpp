/*
 * Forwards the library's public calls to the shared manager, mostly as blocks on the library's
 * queue, so they return before the work is done. The requestWithAppKey overloads fill in defaults
 * and meet in the one that takes the install flag but no badge choice; it queues the settings,
 * then the components, then the start. Badge handling, the device identifier, the log switch and
 * the application services bypass the queue and run on the calling thread.
 */
#include "CWCrossSelling2/CWCrossSelling2.h"

#include <cstdlib>
#include <utility>

#include "CWCrossSelling2/CWCrossSelling2ActionManagerImp.h"
#include "CWCrossSelling2/CWCrossSelling2ApplicationServices.h"
#include "CWCrossSelling2/CWCrossSelling2AttributesMatrixImp.h"
#include "CWCrossSelling2/CWCrossSelling2DeveloperInfoProviderImp.h"
#include "CWCrossSelling2/CWCrossSelling2LocalStorageImp.h"
#include "CWCrossSelling2/CWCrossSelling2Log.h"
#include "CWCrossSelling2/CWCrossSelling2Manager.h"
#include "CWCrossSelling2/CWCrossSelling2QueueManager.h"
#include "CWCrossSelling2/CWCrossSelling2ServerBridgeImp.h"
#include "CWCrossSelling2/CWCrossSelling2State.h"
#include "CWCrossSelling2/CWCrossSelling2UserInfoImp.h"

namespace {

using Manager = CWCrossSelling2Manager;

// Hands `work` on the shared manager to the library's queue.
void onManager(void (Manager::*work)()) {
    // The manager is looked up at the time of the call and held by the block, so it stays alive
    // until the block has run.
    auto manager = Manager::sharedInstance();
    CWCrossSelling2QueueManager::sharedInstance()->executeBlockInCWCSQueue(
        [manager, work] { ((*manager).*work)(); });
}

void onManager(void (Manager::*work)(const std::string&), std::string argument) {
    auto manager = Manager::sharedInstance();
    // The block owns its copy of the argument, as the caller's string may be gone by the time it
    // runs.
    CWCrossSelling2QueueManager::sharedInstance()->executeBlockInCWCSQueue(
        [manager, work, argument = std::move(argument)] { ((*manager).*work)(argument); });
}

}  // namespace

void CWCrossSelling2::requestWithAppKey(long appKey, NotificationRegister withNotificationRegister,
                                        Newsstand withNewstand, ClearBadge clearBadge) {
    requestWithAppKey(appKey, withNotificationRegister, withNewstand, clearBadge, ProductionInstall::Yes);
}

void CWCrossSelling2::requestWithAppKey(long appKey, NotificationRegister withNotificationRegister,
                                        Newsstand withNewstand, ClearBadge clearBadge,
                                        ProductionInstall isProductionInstall) {
    // The badge is cleared directly, ahead of the queued start. Without application services
    // canChangeBadge is false and the request simply goes on.
    if (clearBadge == ClearBadge::Yes && canChangeBadge()) {
        if (auto services = Manager::sharedInstance()->applicationServices())
            services->setApplicationIconBadgeNumber(0);
    }
    requestWithAppKey(appKey, withNotificationRegister, withNewstand, isProductionInstall);
}

void CWCrossSelling2::requestWithAppKey(long appKey, NotificationRegister withNotificationRegister,
                                        Newsstand withNewstand) {
    requestWithAppKey(appKey, withNotificationRegister, withNewstand, ProductionInstall::Yes);
}

void CWCrossSelling2::requestWithAppKey(long appKey, NotificationRegister withNotificationRegister,
                                        Newsstand withNewstand, ProductionInstall isProductionInstall) {
    logHelloMessage();
    auto manager = Manager::sharedInstance();
    Manager::StartSettings settings;
    settings.appID = appKey;
    // Without registration the field keeps its StartSettings default and withNewstand has no
    // effect. With it, Newsstand::Yes gives 15, which is 7 with bit 8 set as well.
    if (withNotificationRegister == NotificationRegister::Yes)
        settings.remoteNotificationType = withNewstand == Newsstand::Yes ? 15 : 7;
    settings.isProductionInstall = isProductionInstall == ProductionInstall::Yes;
    auto queue = CWCrossSelling2QueueManager::sharedInstance();
    // Three blocks go to the queue: these settings, the components from
    // setUpManagerDependenciesForManager, and the start. The start comes last so that it finds the
    // other two in place, which relies on the queue running blocks in the order given.
    queue->executeBlockInCWCSQueue([manager, settings] { manager->applyStartSettings(settings); });
    setUpManagerDependenciesForManager(manager);
    queue->executeBlockInCWCSQueue([manager] { manager->start(); });
}

// Runs for each request, so a second one builds a new set and hands it over in place of the first.
// The parts are made on the calling thread; only setComponents runs on the queue.
void CWCrossSelling2::setUpManagerDependenciesForManager(
    const std::shared_ptr<CWCrossSelling2Manager>& manager) {
    Manager::Components components;
    components.userInfo = std::make_shared<CWCrossSelling2UserInfoImp>();
    components.developerInfo = std::make_shared<CWCrossSelling2DeveloperInfoProviderImp>();
    components.locaStorage = std::make_shared<CWCrossSelling2LocalStorageImp>();
    auto bridge =
        CWCrossSelling2ServerBridgeImp::serverBridgeWithDelegate(manager, manager->serviceConfiguration());
    // Must come before the move on the next line, which gives the pointer away.
    bridge->setPingObserver(manager->pingObserver());
    components.serverBridge = std::move(bridge);
    components.state = std::make_shared<CWCrossSelling2State>();
    components.state->setAttributesMatrix(std::make_shared<CWCrossSelling2AttributesMatrixImp>());
    components.actionManager = CWCrossSelling2ActionManagerImp::actionManagerWithDelegate(manager);
    // The block is mutable so that it can move the components out of its capture; it is therefore
    // good for one run only.
    CWCrossSelling2QueueManager::sharedInstance()->executeBlockInCWCSQueue(
        [manager, components = std::move(components)]() mutable {
            manager->setComponents(std::move(components));
        });
}

void CWCrossSelling2::setLogEnabled(bool enabled) noexcept {
    CWCrossSelling2Log::setEnabled(enabled);
}

bool CWCrossSelling2::isLogEnabled() noexcept {
    return CWCrossSelling2Log::isEnabled();
}

void CWCrossSelling2::logHelloMessage() {
    CWCS_LOG("[CWCS] Version %s ...", CWCrossSelling2DeveloperInfoProviderImp::kVersion);
}

void CWCrossSelling2::registerNotificationToken(const std::string& token) {
    onManager(&Manager::registerNotificationToken, token);
}

void CWCrossSelling2::reachedGoal(long goal) {
    // The number becomes its decimal text, so goal 42 is the same goal as the identifier "42".
    reachedGoalWithIdentifier(std::to_string(goal));
}

void CWCrossSelling2::reachedGoalWithIdentifier(const std::string& identifier) {
    onManager(&Manager::reachedGoalWithIdentifier, identifier);
}

void CWCrossSelling2::hintSession() {
    onManager(&Manager::hintSession);
}

void CWCrossSelling2::enableInAppMessages() {
    onManager(&Manager::enableInAppMessages);
}

void CWCrossSelling2::disableInAppMessages() {
    onManager(&Manager::disableInAppMessages);
}

std::optional<std::string> CWCrossSelling2::sharedDeviceIdentifier() {
    // Answered directly, since a queued block could not return a value to the caller.
    return CWCrossSelling2UserInfoImp::UDID();
}

bool CWCrossSelling2::canChangeBadge() {
    auto services = Manager::sharedInstance()->applicationServices();
    if (!services) return false;
    // strtod reads the leading number: "7.1.2" gives 7.1 and passes, while "10.3.1" gives 10.3 and
    // goes on to the settings, where a text comparison would put "10" before "8". Text with no
    // number gives 0 and counts as an old system.
    if (std::strtod(services->systemVersion().c_str(), nullptr) < 8) return true;
    return services->notificationSettingsAllowBadge();
}

void CWCrossSelling2::setApplicationServices(std::shared_ptr<CWCrossSelling2ApplicationServices> services) {
    // Has to be called before a request with ClearBadge::Yes, which leaves the badge alone while
    // there are no services.
    Manager::sharedInstance()->setApplicationServices(std::move(services));
}
