#pragma once
// The cross-selling library's one coordinator: it holds the library's components, decides which ping
// to send at each start, assembles and sends pings, and answers the service's replies.
//
// Start sequence (at launch and at each return to the foreground): no install id yet -> the initial
// ping; device attributes changed since the last ping -> the update ping; otherwise a session ping
// when none went out in this process or the last one is more than 900 seconds old. A successful
// answer with a new install id is followed by a session ping, one that finds the service's token
// out of date by a token ping (at most one such token ping per start); a failed answer ("success"
// not true) is followed by one re-send of the last kind sent. A goal is pinged once per
// installation. Listening for the foreground starts one second after the manager is created.
//
// Library queue only (CWCrossSelling2QueueManager), except where said. The shared instance lives for
// the process; tests replace it with ScopedSharedInstanceForTesting(CWCrossSelling2Manager::create()).
// Throws std::bad_alloc; the library queue's guard catches what its work throws.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "CWCrossSelling2/CWCrossSelling2ActionManager.h"
#include "CWCrossSelling2/CWCrossSelling2ServerBridge.h"
#include "CWCrossSelling2/CWCrossSelling2ServerBridgeImp.h"
#include "CWCrossSelling2/CWCrossSelling2ServiceConfiguration.h"
#include "platform/SharedInstance.h"
#include "platform/notifications/NotificationCenter.h"

class CWCrossSelling2ApplicationServices;
class CWCrossSelling2DeveloperInfoProvider;
class CWCrossSelling2LocalStorage;
class CWCrossSelling2State;
class CWCrossSelling2UserInfo;

class CWCrossSelling2Manager final : public CWCrossSelling2ServerBridgeDelegate,
                                     public CWCrossSelling2ActionManagerDelegate,
                                     public std::enable_shared_from_this<CWCrossSelling2Manager> {
public:
    static constexpr double kSessionIntervalSeconds = 900;
    static constexpr long kPlatformCode = 11;

    struct Components {
        std::shared_ptr<CWCrossSelling2UserInfo> userInfo;
        std::shared_ptr<CWCrossSelling2DeveloperInfoProvider> developerInfo;
        std::shared_ptr<CWCrossSelling2LocalStorage> locaStorage;
        std::shared_ptr<CWCrossSelling2ServerBridge> serverBridge;
        // Holds the attribute matrix.
        std::shared_ptr<CWCrossSelling2State> state;
        std::shared_ptr<CWCrossSelling2ActionManager> actionManager;
    };

    // What the application's start sets.
    struct StartSettings {
        long appID = 0;
        // 0: ask for no notification permission; 7 or 15: ask.
        unsigned remoteNotificationType = 0;
        bool isProductionInstall = true;
    };

    // A manager that starts listening for the foreground one second later (main queue).
    static std::shared_ptr<CWCrossSelling2Manager> create();
    static std::shared_ptr<CWCrossSelling2Manager> sharedInstance();
    using ScopedSharedInstanceForTesting =
        platform::SharedInstance<CWCrossSelling2Manager>::ScopedReplacement;

    // Before the application's start, on its thread: where the service is (by default the
    // deployment settings), and an observer of every ping's end for tools and tests.
    void setServiceConfiguration(CWCrossSelling2ServiceConfiguration configuration);
    CWCrossSelling2ServiceConfiguration serviceConfiguration() const;
    void setPingObserver(CWCrossSelling2ServerBridgeImp::PingObserver observer);
    CWCrossSelling2ServerBridgeImp::PingObserver pingObserver() const;

    // The application object's services (badge, permission); any thread.
    void setApplicationServices(std::shared_ptr<CWCrossSelling2ApplicationServices> services);
    std::shared_ptr<CWCrossSelling2ApplicationServices> applicationServices() const;

    void applyStartSettings(const StartSettings& settings);
    // Replaces every component.
    void setComponents(Components components);
    const Components& components() const noexcept { return components_; }

    void start();
    void stop() {}
    void hintSession();
    void registerNotificationToken(const std::string& token);
    void reachedGoalWithIdentifier(const std::string& goal);
    void enableInAppMessages();
    void disableInAppMessages();

    void sendPingWithType(int type);
    void sendPingWithType(int type, const nlohmann::json& initialAttributes);
    void sendInitialPing();
    void sendSessionPing();
    void sendUpdatePing();
    void sendTrackingPingWithAttributes(const nlohmann::json& attributes);
    void sendTokenPing();
    void sendGoalPingWithIdentifier(const std::string& goal);

    void receivedResponseFromServer(const nlohmann::json& answer) override;
    void actionDidFinishWithType(int type, const nlohmann::json& identifier,
                                 const std::optional<std::string>& button, int triggerType) override;

    // Asks for the notification permission when the application's start said so.
    void registerForNotificationsIfNeeded();

    std::optional<long> appID() const noexcept { return appID_; }
    std::optional<long> ost() const noexcept { return ost_; }
    bool isProductionInstall() const noexcept { return isProductionInstall_; }
    unsigned remoteNotificationType() const noexcept { return remoteNotificationType_; }
    int lastSentPingType() const noexcept { return lastSentPingType_; }
    const nlohmann::json& lastSentPingAttributes() const noexcept { return lastSentPingAttributes_; }
    bool alreadyResentLastPing() const noexcept { return alreadyResentLastPing_; }
    double lastSessionTimeStamp() const noexcept { return lastSessionTimeStamp_; }

private:
    void listenForApplicationStateChanges();
    static bool wasServerResponseSuccessful(const nlohmann::json& answer);
    void serverResponseWasSuccessful(const nlohmann::json& answer);
    void serverResponseWasNotSucessful();

    Components components_;
    std::optional<long> appID_;
    std::optional<long> ost_;
    bool isProductionInstall_ = true;
    unsigned remoteNotificationType_ = 0;
    int lastSentPingType_ = 0;
    nlohmann::json lastSentPingAttributes_;
    bool alreadyResentLastPing_ = false;
    double lastSessionTimeStamp_ = -1.0;
    // The token ping an answer called for in this start sequence; one is enough.
    bool answerTokenPingSent_ = false;

    platform::NotificationCenter::Token foregroundObserver_;
    platform::NotificationCenter::Token backgroundObserver_;

    mutable std::mutex setupMutex_;
    std::optional<CWCrossSelling2ServiceConfiguration> serviceConfiguration_;
    CWCrossSelling2ServerBridgeImp::PingObserver pingObserver_;
    std::shared_ptr<CWCrossSelling2ApplicationServices> applicationServices_;
};
