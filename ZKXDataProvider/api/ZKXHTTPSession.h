#pragma once
// The HTTP client session of the web-service clients (the service's and the music store's): bound
// to one host, it sends JSON requests with the headers fixed at its creation and hands each outcome
// to the caller's blocks on the main queue.
//
// Every request carries "Accept-Encoding: gzip" (gzip answers are decoded before anything else
// looks at them), "Accept-Language", "User-Agent" and, when one is configured, "Authorization"; a
// POST carries "Content-Type: application/json". TLS peers and host names are
// verified, against the system's authorities or the configured CA file, and the configured public
// keys are pinned (ZKXPublicKeyPinning.h). Nothing about a request is logged.
//
// Outcome of a request, delivered at most once, on the main queue:
//   - success block: status 200..299 with a content type of "application/json", "text/json" or
//     "text/javascript"; it receives the decoded JSON value, or none when the body is empty or a
//     single blank;
//   - error block: a transport or TLS failure (domain "NSURLErrorDomain" with the platform's URL
//     error codes: -1001 timed out (also past the configuration's deadline), -1003 host not found,
//     -1004 cannot connect, -1005 connection lost, -1202 untrusted server, ...), a status outside
//     200..299 (-1011), another content type
//     (-1016), a body that is not JSON or nests deeper than platform::kMaximumJsonDepth (-1017),
//     an answer larger than its limit, compressed or decoded (-1103), or a base address that
//     cannot carry the token (checkBaseAddress: -1000, or -1022 for plain HTTP);
//   - nothing, when the request was cancelled through its task (ZKXDataTask.h).
// A block passed empty is not called.
//
// Each request runs on a thread of its own, so requests never wait for one another; the session
// keeps no per-request state, never retries and never queues. The caller must keep running the
// main queue (platform::RunLoop) to receive outcomes.
//
// Thread-safe: any thread may start requests; the configuration is fixed. dataTask() throws
// std::system_error when no thread can be started, and std::bad_alloc.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "ZKXDataProvider/api/ZKXDataTask.h"
#include "ZKXDataProvider/api/ZKXPublicKeyPinning.h"
#include "platform/Error.h"
#include "platform/curl/CurlTimeLimits.h"

class ZKXHTTPSession {
public:
    enum class Method { Get, Post };

    using SuccessBlock = std::function<void(const std::optional<nlohmann::json>& responseObject)>;
    // A download's success: whether the body has content (neither empty nor a single blank).
    using FileSuccessBlock = std::function<void(bool hasBody)>;
    using ErrorBlock = std::function<void(const platform::Error& error)>;

    struct Configuration {
        // Scheme and host, and a port when not the scheme's own: "https://api.example". No path.
        std::string baseAddress;
        // The "Authorization" value, none for a session that sends no such header. A secret: never
        // logged.
        std::optional<std::string> authorization;
        std::string acceptLanguage;
        std::string userAgent;
        // How long a request may wait to connect, and then for each next byte of the answer; zero
        // keeps the transport's defaults (30 seconds each).
        std::chrono::seconds timeout{0};
        // How long a request may take in all, however slowly its server answers (measured on the
        // process clock, platform::Clock); zero: no such limit.
        std::chrono::seconds deadline = kDefaultDeadline;
        ZKXPublicKeyPinning pinning;
        // A PEM file of the authorities to trust instead of the system's; empty: the system's.
        std::string caFile;
        // The largest answer a request takes unless it says otherwise, compressed and decoded.
        std::size_t maximumAnswerBytes = kDefaultMaximumAnswerBytes;

        // A configuration on `baseAddress` with this device's "Accept-Language" (its preferred
        // languages with falling qualities) and "User-Agent" (the application, its version, the
        // device model, the OS version and the screen scale), and nothing else.
        static Configuration forThisDevice(std::string baseAddress);

        // "<application>/<version> (<model>; iOS <OS version>; Scale/<scale, two decimals>)", with
        // letters beyond ASCII transliterated ("Gerät" is "Gerat") and what has no ASCII form dropped.
        static std::string userAgentText(const std::string& application, const std::string& version,
                                         const std::string& model, const std::string& osVersion,
                                         double scale);
    };

    static constexpr std::size_t kDefaultMaximumAnswerBytes = 8 * 1024 * 1024;
    static constexpr std::chrono::seconds kDefaultDeadline = platform::curl::kRequestDeadline;

    // Why `baseAddress` cannot be the base address of a session, none when it can. It must be
    // "https://host[:port]", without user, path (but a lone "/"), query or fragment; plain
    // "http://" only for a host of this machine written literally ("localhost", 127.0.0.0/8,
    // "[::1]"; platform::curl::CurlUrl::keepsTrafficPrivate), as test servers are: the token never
    // crosses a network in clear. The error is of "NSURLErrorDomain", -1022 for plain HTTP, -1000 otherwise.
    static std::optional<platform::Error> checkBaseAddress(const std::string& baseAddress);

    explicit ZKXHTTPSession(Configuration configuration);
    ZKXHTTPSession(const ZKXHTTPSession&) = delete;
    ZKXHTTPSession& operator=(const ZKXHTTPSession&) = delete;

    const Configuration& configuration() const noexcept { return *configuration_; }

    // Starts a request for `pathAndQuery` (it starts with "/" and is already percent-encoded) on
    // the session's host, with `jsonBody` as the body when there is one, and returns its task.
    // `maximumAnswerBytes` other than 0 replaces the configured limit of the answer's size.
    std::shared_ptr<ZKXDataTask> dataTask(Method method, std::string pathAndQuery,
                                          std::optional<std::string> jsonBody, SuccessBlock success,
                                          ErrorBlock failure, std::size_t maximumAnswerBytes = 0) const;

    // As dataTask(), but the answer's body is written to `file` (created or emptied) as it arrives
    // rather than held, and not read: the success block gets whether it has content, and the
    // caller reads it as JSON (its depth bounded) itself. For answers too large to hold.
    std::shared_ptr<ZKXDataTask> downloadTask(Method method, std::string pathAndQuery,
                                              std::optional<std::string> jsonBody, std::filesystem::path file,
                                              FileSuccessBlock success, ErrorBlock failure,
                                              std::size_t maximumAnswerBytes = 0) const;

private:
    struct Outcome;
    // `file`: where the body goes (none: it is held and parsed).
    static Outcome perform(const Configuration& configuration, Method method, const std::string& url,
                           const std::optional<std::string>& jsonBody, std::size_t maximumAnswerBytes,
                           const ZKXDataTask& task, const std::filesystem::path* file);
    // Runs the request on a thread of its own and hands its outcome to `deliver` on the main queue.
    std::shared_ptr<ZKXDataTask> start(Method method, std::string pathAndQuery,
                                       std::optional<std::string> jsonBody,
                                       std::optional<std::filesystem::path> file,
                                       std::size_t maximumAnswerBytes,
                                       std::function<void(Outcome& outcome)> deliver) const;

    std::shared_ptr<const Configuration> configuration_;
};
