#pragma once
// The base of the web service's clients: one HTTP client session (ZKXHTTPSession.h) bound to one
// host of the service, and two requests under the client's base path:
//
//   auto task = ZKXAPIorbelinAPIManager::sharedInstance()->engineWithPath(
//       "radios", ZKXorbelinAPIManager::GetData{{{"timestamp", "0"}, {"app_codename", name}}},
//       [](const std::optional<nlohmann::json>& answer) { ... },   // main queue
//       [](const platform::Error& error) { ... });                  // main queue
//   ...
//   task->cancel();   // optional: neither block will run
//
// GET writes the parameters into the query (ZKXQueryString.h); POST sends them as one JSON object
// in the body. The request goes to the client's host at baseURLPath() followed directly by the
// caller's relative path ("radios" asks the main host for "/api/v2/kestar/radios"). The caller
// tests the answer's "error_code" itself. Blocks, outcomes and cancellation: ZKXHTTPSession.h.
//
// The headers are fixed when the client is made (setupHeaders): "Authorization" is "Token", a
// blank and the deployment's 40-character token; "Accept-Language" lists the device's preferred
// languages with falling qualities; "User-Agent" names the application, its version, the device
// model, the OS version and the screen scale.
//
// Deployment settings (data/resources/deployment.json), object "web_service":
//   "api_host", "search_host", "stats_host"  the base address of each host, "https://host[:port]"
//   "token"                                  the token of the "Authorization" header (a secret)
//   "pinned_public_keys"                     list of "sha256//<base64>" pins; none: pinning off
//                                            (said once on the console)
//   "ca_file"                                optional PEM file of the authorities to trust instead
//                                            of the system's; relative to the resource folder
//   "answer_limit_bytes"                     optional: the largest answer a request takes,
//                                            compressed and decoded (8 MiB when absent); a request
//                                            may ask for more (the catalogue update does)
//   "request_timeout_seconds"                optional: how long a request may take in all, however
//                                            slowly its server answers (60 when absent; a client's
//                                            own shorter time-out, the search's 10 s, bounds it too)
//
// Thread-safe: requests may be started from any thread; a client's session and headers never
// change. engineWithPath throws std::logic_error on a client made without a session,
// std::invalid_argument when GET parameters are neither a map nor null, std::system_error when no
// request thread can be started, and std::bad_alloc.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "ZKXDataProvider/api/ZKXDataTask.h"
#include "ZKXDataProvider/api/ZKXHTTPSession.h"

class ZKXorbelinAPIManager {
public:
    using SuccessBlock = ZKXHTTPSession::SuccessBlock;
    using ErrorBlock = ZKXHTTPSession::ErrorBlock;

    // The parameters of a GET (written into the query) and of a POST (the JSON body): a map of
    // JSON values, or null for none.
    struct GetData {
        nlohmann::json parameters;
    };
    struct PostData {
        nlohmann::json parameters;
    };

    // A client without a session; it cannot send requests.
    ZKXorbelinAPIManager() = default;
    virtual ~ZKXorbelinAPIManager() = default;
    ZKXorbelinAPIManager(const ZKXorbelinAPIManager&) = delete;
    ZKXorbelinAPIManager& operator=(const ZKXorbelinAPIManager&) = delete;

    // The session that sends the requests; none for a client made without one.
    const std::shared_ptr<ZKXHTTPSession>& sessionManager() const noexcept { return sessionManager_; }

    // "Token " followed by the deployment's token. A secret: never log it.
    static std::string authenticationToken();

    // "/api/v2/kestar/" unless a client says otherwise.
    virtual std::string baseURLPath() const;

    // `maximumAnswerBytes` other than 0 replaces the client's limit of the answer's size.
    std::shared_ptr<ZKXDataTask> engineWithPath(const std::string& path, GetData getData,
                                                SuccessBlock completionHandle, ErrorBlock errorHandler,
                                                std::size_t maximumAnswerBytes = 0) const;
    std::shared_ptr<ZKXDataTask> engineWithPath(const std::string& path, PostData postData,
                                                SuccessBlock completionHandle, ErrorBlock errorHandler) const;
    // The GET with its answer written to `file` rather than held (ZKXHTTPSession::downloadTask).
    std::shared_ptr<ZKXDataTask> downloadWithPath(const std::string& path, GetData getData,
                                                  std::filesystem::path file,
                                                  ZKXHTTPSession::FileSuccessBlock completionHandle,
                                                  ErrorBlock errorHandler,
                                                  std::size_t maximumAnswerBytes = 0) const;

protected:
    // A client on the host whose base address the "web_service" setting `hostKey` gives. A zero
    // `timeout` keeps the transport's defaults.
    ZKXorbelinAPIManager(const char* hostKey, std::chrono::seconds timeout);
    // A client on `baseAddress` whose "Authorization" header is `authorization` (a secret), with the
    // transport's default time-outs and the "web_service" setting's pinning.
    ZKXorbelinAPIManager(std::string baseAddress, std::string authorization);

private:
    // Makes the session with the headers, the time-out and the pinning. Runs once, from the
    // constructor.
    void setupHeaders(std::string baseAddress, std::chrono::seconds timeout, std::string authorization);

    std::shared_ptr<ZKXHTTPSession> sessionManager_;
};
