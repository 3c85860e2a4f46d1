#pragma once
// The device's registration with the web service, the push-token hand-over and the home-tabs
// request.
//
// The service hands out a device token once ("accounts/register-device"); it is kept in the
// standard settings store under "UDKeyDeviceToken" (owner-only file, never a suite) and sent back
// by every request that identifies the device. One registration runs at a time: calls made while it
// is in flight wait for it and all get its token; each block is called exactly once. An answer
// counts only with "error_code" 0 or absent and a non-empty text "device_token"; anything else, a
// failed request included, gives the empty text and stores nothing, so a later call asks again.
// Tokens are secrets: nothing here logs them.
//
// Every answer value that is JSON null or of the wrong type counts as absent.
//
// Threads: main queue only; blocks are called on the main queue (a stored token synchronously,
// before requestDeviceTokenIfNeeded returns). The shared instance lives for the process; tests
// replace it with ScopedSharedInstanceForTesting. Throws std::bad_alloc and what the web-service
// client throws when a request cannot be started.

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/api/ZKXAPIorbelinAPIManager.h"
#include "platform/SharedInstance.h"
#include "services/ZKUDefaults.h"

class ZKUDeviceServicesManager : public std::enable_shared_from_this<ZKUDeviceServicesManager> {
public:
    static constexpr const char* kDeviceTokenKey = "UDKeyDeviceToken";

    using TokenBlock = std::function<void(const std::string& deviceToken)>;
    using TabsBlock = std::function<void(const nlohmann::json& tabs)>;

    // Makes a main-API client of its own from the deployment settings in force.
    // `catalogue` gives the current country that the home-tabs request sends.
    explicit ZKUDeviceServicesManager(ZKUDefaults::CountryCatalogue catalogue = {});

    static std::shared_ptr<ZKUDeviceServicesManager> sharedInstance();

    const std::shared_ptr<ZKXAPIorbelinAPIManager>& apiManager() const { return apiManager_; }

    void requestDeviceTokenIfNeeded(TokenBlock block);

    // Sends the push token (hexadecimal, angle brackets and blanks removed) with the device token;
    // nothing is reported back. Does nothing for no push token or no application code name.
    void sendPushToken(const std::optional<std::string>& pushToken,
                       const std::optional<std::string>& firebasePushToken);
    void sendPushToken(const std::optional<std::string>& pushToken);

    // Asks for the home screen's tabs with the device token; calls `block` with the answer's "tabs"
    // when it is a list, and never on a failure.
    void requestHomeTabs(TabsBlock block);

    using ScopedSharedInstanceForTesting =
        platform::SharedInstance<ZKUDeviceServicesManager>::ScopedReplacement;

private:
    void finishRegistration(const std::string& token);

    ZKUDefaults::CountryCatalogue catalogue_;
    std::shared_ptr<ZKXAPIorbelinAPIManager> apiManager_;
    // Blocks waiting for the registration in flight; empty when none is.
    std::vector<TokenBlock> waiting_;
};
