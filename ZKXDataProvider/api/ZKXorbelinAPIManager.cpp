/*
 * Builds one HTTP session from the deployment settings and turns each request into a call on it.
 * Both protected constructors end in setupHeaders, which fills a configuration and creates
 * sessionManager_; the request methods afterwards only read that pointer. They call the virtual
 * baseURLPath() at request time, so a derived class's path applies although the session was made
 * in the base constructor. A default-constructed client has a null session, and its request
 * methods throw.
 */
#include "ZKXDataProvider/api/ZKXorbelinAPIManager.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "ZKXDataProvider/api/ZKXDeploymentText.h"
#include "ZKXDataProvider/api/ZKXQueryString.h"
#include "platform/Log.h"
#include "platform/config/DeploymentSettings.h"

namespace {

constexpr const char* kWebServiceSection = "web_service";

// Gives the raw JSON, leaving each caller to apply its own default or interpretation.
nlohmann::json webServiceSetting(const char* key) {
    return platform::DeploymentSettings::value(kWebServiceSection, key);
}

std::string webServiceText(const char* key) {
    return ZKXDeploymentText::value("ZKXorbelinAPIManager", kWebServiceSection, key);
}

}  // namespace

ZKXorbelinAPIManager::ZKXorbelinAPIManager(const char* hostKey, std::chrono::seconds timeout) {
    // authenticationToken() is static, so it can be called while the object is still being
    // constructed.
    setupHeaders(webServiceText(hostKey), timeout, authenticationToken());
}

ZKXorbelinAPIManager::ZKXorbelinAPIManager(std::string baseAddress, std::string authorization) {
    setupHeaders(std::move(baseAddress), std::chrono::seconds(0), std::move(authorization));
}

std::string ZKXorbelinAPIManager::authenticationToken() {
    return "Token " + webServiceText("token");
}

std::string ZKXorbelinAPIManager::baseURLPath() const {
    return "/api/v2/kestar/";
}

// Runs inside the base constructor, where a virtual call would reach this class's version and not
// the derived one; what differs between clients therefore comes in as arguments.
void ZKXorbelinAPIManager::setupHeaders(std::string baseAddress, std::chrono::seconds timeout,
                                        std::string authorization) {
    auto configuration = ZKXHTTPSession::Configuration::forThisDevice(std::move(baseAddress));
    configuration.authorization = std::move(authorization);
    configuration.timeout = timeout;
    // The deadline starts from the setting and can then only shrink: a setting of 60 with a
    // time-out of 10 gives 10, and a setting of 5 with the same time-out stays 5. A zero time-out
    // must skip the minimum, or the deadline would become zero.
    configuration.deadline = std::chrono::seconds(platform::DeploymentSettings::positiveIntegerOr(
        webServiceSetting("request_timeout_seconds"), ZKXHTTPSession::kDefaultDeadline.count()));
    // A client's own time-out bounds its whole request too: a search the field waits for longer
    // is given up (and the catalogue's search answers instead).
    if (timeout.count() > 0) configuration.deadline = std::min(configuration.deadline, timeout);
    // A setting that names pins but holds no valid one still counts as enabled, so the console
    // line below is not written for it.
    configuration.pinning = ZKXPublicKeyPinning::fromSetting(webServiceSetting("pinned_public_keys"));
    if (!configuration.pinning.isEnabled()) {
        // The flag is shared by all clients of the process, so the line appears once however many
        // are made, even from several threads.
        static std::once_flag said;
        std::call_once(said, [] {
            platform::log(
                "ZKXorbelinAPIManager: no public keys are pinned; pinning is off, servers are "
                "only verified against the trusted authorities");
        });
    }
    configuration.maximumAnswerBytes = platform::DeploymentSettings::positiveIntegerOr(
        webServiceSetting("answer_limit_bytes"), ZKXHTTPSession::kDefaultMaximumAnswerBytes);
    configuration.caFile = platform::DeploymentSettings::resourceFile(webServiceSetting("ca_file"));
    // The configuration is moved into the session here, so every field has to be set before this
    // line.
    sessionManager_ = std::make_shared<ZKXHTTPSession>(std::move(configuration));
}

// With the default base path, "radios" and {"timestamp": "0"} ask for
// "/api/v2/kestar/radios?timestamp=0". The std::nullopt stands for the absent body.
std::shared_ptr<ZKXDataTask> ZKXorbelinAPIManager::engineWithPath(const std::string& path, GetData getData,
                                                                  SuccessBlock completionHandle,
                                                                  ErrorBlock errorHandler,
                                                                  std::size_t maximumAnswerBytes) const {
    if (!sessionManager_) throw std::logic_error("this web-service client has no session");
    return sessionManager_->dataTask(
        ZKXHTTPSession::Method::Get, ZKXQueryString::pathWithQuery(baseURLPath() + path, getData.parameters),
        std::nullopt, std::move(completionHandle), std::move(errorHandler), maximumAnswerBytes);
}

// Builds its address exactly as the GET above does, so the same path and parameters reach the same
// resource; only the handling of the answer differs.
std::shared_ptr<ZKXDataTask> ZKXorbelinAPIManager::downloadWithPath(
    const std::string& path, GetData getData, std::filesystem::path file,
    ZKXHTTPSession::FileSuccessBlock completionHandle, ErrorBlock errorHandler,
    std::size_t maximumAnswerBytes) const {
    if (!sessionManager_) throw std::logic_error("this web-service client has no session");
    return sessionManager_->downloadTask(
        ZKXHTTPSession::Method::Get, ZKXQueryString::pathWithQuery(baseURLPath() + path, getData.parameters),
        std::nullopt, std::move(file), std::move(completionHandle), std::move(errorHandler),
        maximumAnswerBytes);
}

std::shared_ptr<ZKXDataTask> ZKXorbelinAPIManager::engineWithPath(const std::string& path, PostData postData,
                                                                  SuccessBlock completionHandle,
                                                                  ErrorBlock errorHandler) const {
    if (!sessionManager_) throw std::logic_error("this web-service client has no session");
    // Null parameters leave the request without a body, whereas an empty map sends "{}".
    std::optional<std::string> body;
    if (!postData.parameters.is_null()) {
        // The replace handler puts U+FFFD in place of invalid UTF-8, where the default handler
        // would throw. The indent of -1 keeps the JSON on one line.
        body = postData.parameters.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return sessionManager_->dataTask(ZKXHTTPSession::Method::Post, baseURLPath() + path, std::move(body),
                                     std::move(completionHandle), std::move(errorHandler));
}
