/*
 * Supplies the data layer's settings and holds the item that answers them. The default item reads
 * the deployment settings at each call, so a change shows at the next one. ZKXDataProviderSettings
 * guards the current item with a mutex and hands out shared ownership, so a reader can go on using
 * its item while another thread replaces it.
 */
#include "ZKXDataProvider/api/ZKXDataProviderSettingsItem.h"

#include "ZKXDataProvider/api/ZKXorbelinAPIManager.h"
#include "platform/config/DeploymentSettings.h"
#include "platform/curl/CurlUrl.h"
#include "platform/storage/Paths.h"

std::string DefaultDataProviderSettingsItem::host() const {
    // An address that cannot be parsed, or has no host part, gives an empty text.
    auto url = platform::curl::CurlUrl::parse(hostUrl());
    return url ? url->host().value_or("") : std::string();
}

std::string DefaultDataProviderSettingsItem::hostUrl() const {
    const auto address = platform::DeploymentSettings::value("web_service", "api_host");
    return address.is_string() ? address.get<std::string>() : std::string();
}

std::string DefaultDataProviderSettingsItem::authenticationToken() const {
    return ZKXorbelinAPIManager::authenticationToken();
}

std::filesystem::path DefaultDataProviderSettingsItem::databaseInitScriptFilePath() const {
    return platform::Paths::resources() / "KestarOSX_InitScript.sql";
}

ZKXDataProviderSettings& ZKXDataProviderSettings::sharedInstance() {
    return *platform::SharedInstance<ZKXDataProviderSettings>::get(
        [] { return std::make_shared<ZKXDataProviderSettings>(); });
}

std::shared_ptr<const ZKXDataProviderSettingsItem> ZKXDataProviderSettings::settingsItem() const {
    std::lock_guard lock(mutex_);
    return item_;
}

void ZKXDataProviderSettings::setSettingsItem(std::shared_ptr<const ZKXDataProviderSettingsItem> item) {
    // Null brings the default item back. It is made before the lock is taken, which keeps the
    // allocation out of the guarded section.
    if (!item) item = std::make_shared<DefaultDataProviderSettingsItem>();
    std::lock_guard lock(mutex_);
    item_ = std::move(item);
}
