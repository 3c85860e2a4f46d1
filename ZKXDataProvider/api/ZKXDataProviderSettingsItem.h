#pragma once
// The settings of the data layer's own HTTP session (ZKXoBHTTPSessionManager): a shared holder of a
// replaceable settings item. Nothing else reads them; the service's clients take theirs from the
// deployment settings (ZKXorbelinAPIManager.h).
//
// The default item answers from the deployment settings, object "web_service": the main API host
// ("api_host") and its name, the base path "/api/v1/kestar/", the token ("token": a secret, never
// logged) as the "Authorization" value, and the packaged "KestarOSX_InitScript.sql" of the resource
// folder.
//
// Threads: any thread; the holder guards its item with a mutex. Items must be thread-safe. Nothing
// throws but std::bad_alloc.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "platform/Protocol.h"
#include "platform/SharedInstance.h"

class ZKXDataProviderSettingsItem : public platform::Protocol {
public:
    // "api.example"
    virtual std::string host() const = 0;
    // "https://api.example"
    virtual std::string hostUrl() const = 0;
    // "/api/v1/kestar/"
    virtual std::string baseURLPath() const = 0;
    // "Token " and the token.
    virtual std::string authenticationToken() const = 0;
    virtual std::filesystem::path databaseInitScriptFilePath() const = 0;
};

class DefaultDataProviderSettingsItem : public ZKXDataProviderSettingsItem {
public:
    std::string host() const override;
    std::string hostUrl() const override;
    std::string baseURLPath() const override { return "/api/v1/kestar/"; }
    std::string authenticationToken() const override;
    std::filesystem::path databaseInitScriptFilePath() const override;
};

class ZKXDataProviderSettings {
public:
    // Made on first use with the default item, kept for the process.
    static ZKXDataProviderSettings& sharedInstance();
    using ScopedSharedInstanceForTesting =
        platform::SharedInstance<ZKXDataProviderSettings>::ScopedReplacement;

    std::shared_ptr<const ZKXDataProviderSettingsItem> settingsItem() const;
    // None puts the default item back.
    void setSettingsItem(std::shared_ptr<const ZKXDataProviderSettingsItem> item);

    // The current item's answers.
    std::string host() const { return settingsItem()->host(); }
    std::string hostUrl() const { return settingsItem()->hostUrl(); }
    std::string baseURLPath() const { return settingsItem()->baseURLPath(); }
    std::string authenticationToken() const { return settingsItem()->authenticationToken(); }
    std::filesystem::path databaseInitScriptFilePath() const {
        return settingsItem()->databaseInitScriptFilePath();
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const ZKXDataProviderSettingsItem> item_ =
        std::make_shared<DefaultDataProviderSettingsItem>();  // guarded by mutex_
};
