#pragma once
// The cross-selling library as the application sees it: class operations only.
//
// The application starts the library once at launch with its key at the service (a configuration
// value: "cross_selling"."app_key" of the deployment settings), then reports its push token and the
// goals the user reaches. The library registers the installation with its service, pings it at
// each start and return to the foreground, and keeps its state in its own folder of the caches
// (CWCrossSelling2Files.h). Operations that reach the library before its start do nothing.
//
// Threads: any thread; the start runs its set-up on the calling thread (the main thread at launch)
// and everything else on the library's queue. Nothing here throws but std::bad_alloc and
// std::system_error (no thread for the library's queue).

#include <memory>
#include <optional>
#include <string>

class CWCrossSelling2ApplicationServices;
class CWCrossSelling2Manager;

class CWCrossSelling2 {
public:
    CWCrossSelling2() = delete;

    enum class NotificationRegister { No, Yes };
    enum class Newsstand { No, Yes };
    enum class ClearBadge { No, Yes };
    enum class ProductionInstall { No, Yes };

    // The start, as a production installation, clearing the badge when asked and allowed.
    static void requestWithAppKey(long appKey, NotificationRegister withNotificationRegister,
                                  Newsstand withNewstand, ClearBadge clearBadge);
    static void requestWithAppKey(long appKey, NotificationRegister withNotificationRegister,
                                  Newsstand withNewstand, ClearBadge clearBadge,
                                  ProductionInstall isProductionInstall);
    // The start without touching the badge.
    static void requestWithAppKey(long appKey, NotificationRegister withNotificationRegister,
                                  Newsstand withNewstand);
    static void requestWithAppKey(long appKey, NotificationRegister withNotificationRegister,
                                  Newsstand withNewstand, ProductionInstall isProductionInstall);

    // Logging, off at process start (CWCrossSelling2Log.h).
    static void setLogEnabled(bool enabled) noexcept;
    static bool isLogEnabled() noexcept;
    // "[CWCS] Version 5.3.0 ..." while logging is on.
    static void logHelloMessage();

    // The platform's text of the push token ("<ab12 cd34 ...>").
    static void registerNotificationToken(const std::string& token);
    // The goal's number in decimal ("-3" for -3) as its identifier.
    static void reachedGoal(long goal);
    static void reachedGoalWithIdentifier(const std::string& identifier);
    // A session ping when the last one is more than 900 seconds old; nothing before the start.
    static void hintSession();
    static void enableInAppMessages();
    static void disableInAppMessages();

    // The device identifier this installation sends as "u"; none when none could be made.
    static std::optional<std::string> sharedDeviceIdentifier();

    // Whether the library may set the application's badge: below OS 8 always, from then on when
    // the user's notification settings allow badges. No without application services.
    static bool canChangeBadge();
    // How the application shell hands the library its badge and notification permission.
    static void setApplicationServices(std::shared_ptr<CWCrossSelling2ApplicationServices> services);

    // Makes new components for `manager` (the device attributes, the constants, the stored
    // attributes, the ping transport with its pending pings, the state with its attribute matrix,
    // the in-app messages with those pending) and installs them on the library's queue.
    static void setUpManagerDependenciesForManager(const std::shared_ptr<CWCrossSelling2Manager>& manager);
};
