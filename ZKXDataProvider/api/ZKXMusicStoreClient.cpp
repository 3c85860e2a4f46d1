/*
 * Sends GET requests to the music store through one session made at construction. The
 * configuration gets an address and a CA file only, so no authorization is sent and no keys are
 * added for pinning.
 */
#include "ZKXDataProvider/api/ZKXMusicStoreClient.h"

#include <utility>

#include "ZKXDataProvider/api/ZKXDeploymentText.h"
#include "ZKXDataProvider/api/ZKXQueryString.h"
#include "platform/config/DeploymentSettings.h"

namespace {

constexpr const char* kMusicStoreSection = "music_store";

std::string musicStoreText(const char* key) {
    return ZKXDeploymentText::value("ZKXMusicStoreClient", kMusicStoreSection, key);
}

}  // namespace

// A missing address does not fail here; the session judges it at each request.
ZKXMusicStoreClient::ZKXMusicStoreClient() {
    auto configuration = ZKXHTTPSession::Configuration::forThisDevice(musicStoreText("base_address"));
    // Read directly, not through musicStoreText(), which would log a missing value although this
    // one is optional.
    configuration.caFile = platform::DeploymentSettings::resourceFile(
        platform::DeploymentSettings::value(kMusicStoreSection, "ca_file"));
    session_ = std::make_shared<ZKXHTTPSession>(std::move(configuration));
}

// Read anew at each call, unlike the address, which the session keeps.
std::string ZKXMusicStoreClient::affiliateToken() {
    return musicStoreText("affiliate_token");
}

// "search" becomes "/search", which the session appends to its address.
std::shared_ptr<ZKXDataTask> ZKXMusicStoreClient::GET(const std::string& path,
                                                      const nlohmann::json& parameters, SuccessBlock success,
                                                      ErrorBlock failure) const {
    return session_->dataTask(ZKXHTTPSession::Method::Get,
                              ZKXQueryString::pathWithQuery("/" + path, parameters), std::nullopt,
                              std::move(success), std::move(failure));
}
