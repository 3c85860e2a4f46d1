#include "ZKXDataProvider/api/ZKXMusicStoreClient.h"

#include <utility>

#include "ZKXDataProvider/api/ZKXQueryString.h"
#include "platform/Log.h"
#include "platform/config/DeploymentSettings.h"

namespace {

constexpr const char* kSettingsKey = "music_store";

std::string textSetting(const char* key) {
    nlohmann::json value = platform::DeploymentSettings::value(kSettingsKey, key);
    if (value.is_string()) return value.get<std::string>();
    platform::log("ZKXMusicStoreClient: the deployment setting %s.%s is missing or not a text", kSettingsKey,
                  key);
    return {};
}

}  // namespace

ZKXMusicStoreClient::ZKXMusicStoreClient() {
    auto configuration = ZKXHTTPSession::Configuration::forThisDevice(textSetting("base_address"));
    configuration.caFile = platform::DeploymentSettings::resourceFile(
        platform::DeploymentSettings::value(kSettingsKey, "ca_file"));
    session_ = std::make_shared<ZKXHTTPSession>(std::move(configuration));
}

std::string ZKXMusicStoreClient::affiliateToken() {
    return textSetting("affiliate_token");
}

std::shared_ptr<ZKXDataTask> ZKXMusicStoreClient::GET(const std::string& path,
                                                      const nlohmann::json& parameters, SuccessBlock success,
                                                      ErrorBlock failure) const {
    return session_->dataTask(ZKXHTTPSession::Method::Get,
                              ZKXQueryString::pathWithQuery("/" + path, parameters), std::nullopt,
                              std::move(success), std::move(failure));
}
