/*
 * Builds an HTTP session from the deployment settings and the device's facts, then turns paths and
 * parameters into GET and POST tasks on it. The constructor reads the host and passes it to
 * setupHeaders(), which gathers the headers, time-out, pinned keys and authority file into one
 * configuration and creates the session from it. The engineWithPath() overloads only use that
 * session, so a setting changed later does not alter the headers it was built with.
 */
#include "ZKXDataProvider/ZKXorbelinAPIManager.h"

#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "ZKXDataProvider/ZKXQueryString.h"
#include "platform/AppInfo.h"
#include "platform/DeploymentSettings.h"
#include "platform/DeviceFacts.h"
#include "platform/Log.h"

namespace {

constexpr const char* kSettingsKey = "web_service";

// Gives a JSON null both when the whole section is not an object and when the key is absent, so
// callers need only check the type of the result.
nlohmann::json webServiceSetting(const char* key) {
    const nlohmann::json service = platform::DeploymentSettings::value(kSettingsKey);
    if (!service.is_object()) return nullptr;
    auto found = service.find(key);
    return found == service.end() ? nlohmann::json() : *found;
}

// A missing or wrongly typed setting is logged and read as empty text; it does not stop the client
// from being built.
std::string textSetting(const char* key) {
    nlohmann::json value = webServiceSetting(key);
    if (value.is_string()) return value.get<std::string>();
    // Names the key only: the value may be a secret.
    platform::log("ZKXorbelinAPIManager: the deployment setting %s.%s is missing or not a text", kSettingsKey,
                  key);
    return {};
}

// Header values must stay printable ASCII; other bytes are dropped.
std::string asciiOnly(const std::string& text) {
    std::string ascii;
    for (char c : text) {
        // Works whether char is signed or not: a byte from 0x80 up is either negative and fails
        // the first test, or too large and fails the second. Line breaks are dropped too, so a
        // value cannot run into another header.
        if (c >= 0x20 && c < 0x7F) ascii += c;
    }
    return ascii;
}

std::string userAgent() {
    const platform::DeviceFacts::Screen screen = platform::DeviceFacts::screen();
    char scale[32];
    // Always two decimals: a scale of 2 is written as "2.00".
    std::snprintf(scale, sizeof scale, "%0.2f", screen.scale);
    return asciiOnly(platform::AppInfo::executableName() + "/" + platform::AppInfo::shortVersion() + " (" +
                     platform::DeviceFacts::model() + "; iOS " + platform::DeviceFacts::osVersion() +
                     "; Scale/" + scale + ")");
}

// "fr-FR;q=1, de;q=0.9, ...": qualities fall by a tenth and the list ends after the first language
// whose quality is 0.5 or less.
std::string acceptLanguage() {
    std::string header;
    // Counted in whole tenths so that the stop test below is exact; repeatedly subtracting 0.1
    // from a double would drift.
    int tenths = 10;
    for (const std::string& language : platform::DeviceFacts::preferredLanguages()) {
        char quality[16];
        // One significant digit: 10 tenths print as "1", 9 as "0.9".
        std::snprintf(quality, sizeof quality, "%0.1g", tenths / 10.0);
        if (!header.empty()) header += ", ";
        header += language + ";q=" + quality;
        // Tested after the entry is added, so the language at 0.5 is still listed: qualities 1,
        // 0.9, 0.8, 0.7, 0.6 and 0.5 make six entries at most.
        if (tenths <= 5) break;
        --tenths;
    }
    return asciiOnly(header);
}

}  // namespace

ZKXorbelinAPIManager::ZKXorbelinAPIManager(const char* hostKey, std::chrono::seconds timeout) {
    // Trailing slashes are removed because baseURLPath() begins with its own.
    std::string baseAddress = textSetting(hostKey);
    while (!baseAddress.empty() && baseAddress.back() == '/') baseAddress.pop_back();
    setupHeaders(std::move(baseAddress), timeout);
}

std::string ZKXorbelinAPIManager::authenticationToken() {
    return "Token " + textSetting("token");
}

std::string ZKXorbelinAPIManager::baseURLPath() const {
    // Ends in a slash because engineWithPath() appends the path as it is: "list" becomes
    // "/api/v2/kestar/list", so callers pass paths without a leading slash.
    return "/api/v2/kestar/";
}

void ZKXorbelinAPIManager::setupHeaders(std::string baseAddress, std::chrono::seconds timeout) {
    ZKXHTTPSession::Configuration configuration;
    configuration.baseAddress = std::move(baseAddress);
    configuration.authorization = authenticationToken();
    configuration.acceptLanguage = acceptLanguage();
    configuration.userAgent = userAgent();
    configuration.timeout = timeout;
    configuration.pinning = ZKXPublicKeyPinning::fromSetting(webServiceSetting("pinned_public_keys"));
    if (!configuration.pinning.isEnabled()) {
        // Shared by all clients, so the message appears once per process however many are built.
        static std::once_flag said;
        std::call_once(said, [] {
            platform::log(
                "ZKXorbelinAPIManager: no public keys are pinned; pinning is off, servers are "
                "only verified against the trusted authorities");
        });
    }
    configuration.caFile = platform::DeploymentSettings::resourceFile(webServiceSetting("ca_file"));
    sessionManager_ = std::make_shared<ZKXHTTPSession>(std::move(configuration));
}

std::shared_ptr<ZKXDataTask> ZKXorbelinAPIManager::engineWithPath(const std::string& path, GetData getData,
                                                                  SuccessBlock completionHandle,
                                                                  ErrorBlock errorHandler) const {
    if (!sessionManager_) throw std::logic_error("this web-service client has no session");
    std::string target = baseURLPath() + path;
    // The question mark is added only for a non-empty query, so a request without parameters keeps
    // the bare path.
    if (std::string query = ZKXQueryString::fromParameters(getData.parameters); !query.empty()) {
        target += "?" + query;
    }
    return sessionManager_->dataTask(ZKXHTTPSession::Method::Get, std::move(target), std::nullopt,
                                     std::move(completionHandle), std::move(errorHandler));
}

std::shared_ptr<ZKXDataTask> ZKXorbelinAPIManager::engineWithPath(const std::string& path, PostData postData,
                                                                  SuccessBlock completionHandle,
                                                                  ErrorBlock errorHandler) const {
    if (!sessionManager_) throw std::logic_error("this web-service client has no session");
    std::optional<std::string> body;
    // Null parameters send no body at all, whereas an empty object is still sent as "{}".
    if (!postData.parameters.is_null()) {
        // Compact output with non-ASCII text left as UTF-8. Invalid UTF-8 is replaced by U+FFFD;
        // the default handler would throw instead.
        body = postData.parameters.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return sessionManager_->dataTask(ZKXHTTPSession::Method::Post, baseURLPath() + path, std::move(body),
                                     std::move(completionHandle), std::move(errorHandler));
}
