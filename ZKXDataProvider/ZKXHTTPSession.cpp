#include "ZKXDataProvider/ZKXHTTPSession.h"

#include <strings.h>

#include <cctype>
#include <exception>
#include <memory>
#include <new>
#include <utility>

#include "ZKXDataProvider/curl/CurlEasy.h"
#include "ZKXDataProvider/curl/CurlReceived.h"
#include "ZKXDataProvider/curl/CurlSetup.h"
#include "ZKXDataProvider/curl/CurlSlist.h"
#include "platform/BoundedJson.h"
#include "platform/Queue.h"
#include "platform/Utils.h"

namespace {

constexpr const char* kURLErrorDomain = "NSURLErrorDomain";
constexpr long kUnknown = -1;
constexpr long kBadURL = -1000;
constexpr long kTimedOut = -1001;
constexpr long kUnsupportedURL = -1002;
constexpr long kCannotFindHost = -1003;
constexpr long kCannotConnectToHost = -1004;
constexpr long kNetworkConnectionLost = -1005;
constexpr long kHTTPTooManyRedirects = -1007;
constexpr long kBadServerResponse = -1011;
constexpr long kCannotDecodeRawData = -1015;
constexpr long kCannotDecodeContentData = -1016;
constexpr long kCannotParseResponse = -1017;
constexpr long kSecureConnectionRequired = -1022;
constexpr long kDataLengthExceedsMaximum = -1103;
constexpr long kSecureConnectionFailed = -1200;
constexpr long kServerCertificateUntrusted = -1202;

long urlErrorCode(CURLcode code) {
    switch (code) {
        case CURLE_URL_MALFORMAT:
            return kBadURL;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return kUnsupportedURL;
        case CURLE_OPERATION_TIMEDOUT:
            return kTimedOut;
        case CURLE_COULDNT_RESOLVE_HOST:
            return kCannotFindHost;
        case CURLE_COULDNT_CONNECT:
            return kCannotConnectToHost;
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return kNetworkConnectionLost;
        case CURLE_TOO_MANY_REDIRECTS:
            return kHTTPTooManyRedirects;
        case CURLE_BAD_CONTENT_ENCODING:
            return kCannotDecodeRawData;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
            return kServerCertificateUntrusted;
        case CURLE_SSL_CONNECT_ERROR:
            return kSecureConnectionFailed;
        default:
            return kUnknown;
    }
}

// "application/json; charset=utf-8" to "application/json".
std::string mediaType(const std::string& contentType) {
    std::string type = contentType.substr(0, contentType.find(';'));
    std::string lowered;
    for (char c : type) {
        if (c != ' ' && c != '\t') lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lowered;
}

bool isJsonType(const std::string& type) {
    return type == "application/json" || type == "text/json" || type == "text/javascript";
}

struct CurlUrlFree {
    void operator()(CURLU* url) const noexcept { curl_url_cleanup(url); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlFree>;

// A part of a parsed address; none when the address has no such part.
std::optional<std::string> urlPart(CURLU* url, CURLUPart which) {
    char* text = nullptr;
    if (curl_url_get(url, which, &text, 0) != CURLUE_OK || !text) return std::nullopt;
    std::string part(text);
    curl_free(text);
    return part;
}

// A host of this machine, which plain HTTP may reach (the tests' servers).
bool isLoopback(const std::string& host) {
    return host == "localhost" || host == "[::1]" || host.starts_with("127.");
}

}  // namespace

std::optional<platform::Error> ZKXHTTPSession::checkBaseAddress(const std::string& baseAddress) {
    auto refuse = [&](long code, const std::string& why) {
        return Utils::errorWithDomain(kURLErrorDomain, code,
                                      "The base address \"" + baseAddress + "\" " + why);
    };
    CurlUrl url(curl_url());
    if (!url) throw std::bad_alloc();
    if (curl_url_set(url.get(), CURLUPART_URL, baseAddress.c_str(), 0) != CURLUE_OK)
        return refuse(kBadURL, "is not an address");
    const std::string scheme = urlPart(url.get(), CURLUPART_SCHEME).value_or("");
    const std::string host = urlPart(url.get(), CURLUPART_HOST).value_or("");
    if (scheme != "https" && scheme != "http") return refuse(kBadURL, "is neither https nor http");
    if (urlPart(url.get(), CURLUPART_USER) || urlPart(url.get(), CURLUPART_QUERY) ||
        urlPart(url.get(), CURLUPART_FRAGMENT) || urlPart(url.get(), CURLUPART_PATH).value_or("/") != "/")
        return refuse(kBadURL,
                      "must be a scheme, a host and a port only, without user, path, query or fragment");
    if (scheme == "http" && !isLoopback(host))
        return refuse(kSecureConnectionRequired,
                      "is plain HTTP: the service is reached over HTTPS only, so that its token never "
                      "travels in clear");
    return std::nullopt;
}

struct ZKXHTTPSession::Outcome {
    bool cancelled = false;
    std::optional<nlohmann::json> object;
    std::optional<platform::Error> error;
};

ZKXHTTPSession::ZKXHTTPSession(Configuration configuration)
    : configuration_(std::make_shared<const Configuration>(std::move(configuration))) {}

std::shared_ptr<ZKXDataTask> ZKXHTTPSession::dataTask(Method method, std::string pathAndQuery,
                                                      std::optional<std::string> jsonBody,
                                                      SuccessBlock success, ErrorBlock failure,
                                                      std::size_t maximumAnswerBytes) const {
    auto task = std::make_shared<ZKXDataTask>();
    // A queue of its own: a slow or stalled answer holds up no other request and no shared pool.
    // Dropping the handle at once lets its thread end after this one piece of work.
    platform::Queue::serial("com.calderwood.requests.service")
        .async([configuration = configuration_, task, method,
                url = configuration_->baseAddress + pathAndQuery, body = std::move(jsonBody),
                maximumAnswerBytes, success = std::move(success), failure = std::move(failure)]() mutable {
            Outcome outcome = perform(*configuration, method, url, body, maximumAnswerBytes, *task);
            if (outcome.cancelled) return;
            platform::Queue::main().async(task->delivery_.wrap(
                [outcome = std::move(outcome), success = std::move(success), failure = std::move(failure)] {
                    if (outcome.error) {
                        if (failure) failure(*outcome.error);
                    } else if (success) {
                        success(outcome.object);
                    }
                }));
        });
    return task;
}

ZKXHTTPSession::Outcome ZKXHTTPSession::perform(const Configuration& configuration, Method method,
                                                const std::string& url,
                                                const std::optional<std::string>& jsonBody,
                                                std::size_t maximumAnswerBytes, const ZKXDataTask& task) {
    Outcome outcome;
    auto fail = [&outcome](long code, std::string description) {
        outcome.error = Utils::errorWithDomain(kURLErrorDomain, code, std::move(description));
        return std::move(outcome);
    };
    try {
        // Checked before anything is sent: the token goes nowhere it could be read.
        if (auto refused = checkBaseAddress(configuration.baseAddress)) {
            outcome.error = std::move(refused);
            return outcome;
        }
        ZKX::CurlReceived received;
        ZKX::CurlEasy easy;
        ZKX::CurlSetup setup;
        setup.userAgent = configuration.userAgent;
        if (configuration.timeout.count() > 0) {
            setup.connectTimeoutSeconds = static_cast<long>(configuration.timeout.count());
            setup.lowSpeedTimeSeconds = static_cast<long>(configuration.timeout.count());
        }
        setup.maximumAnswerBytes =
            maximumAnswerBytes > 0 ? maximumAnswerBytes : configuration.maximumAnswerBytes;
        setup.apply(easy, url, received);
        received.setCancelled([&task] { return task.isCancelled(); });
        // A redirect may not take the token from HTTPS to plain HTTP.
        if (strncasecmp(configuration.baseAddress.c_str(), "http:", 5) != 0)
            easy.setOption(CURLOPT_REDIR_PROTOCOLS_STR, "https");
        easy.setOption(CURLOPT_ACCEPT_ENCODING, "gzip");
        if (!configuration.caFile.empty()) easy.setOption(CURLOPT_CAINFO, configuration.caFile.c_str());
        configuration.pinning.install(easy);

        ZKX::CurlSlist headers;
        headers.append(("Authorization: " + configuration.authorization).c_str());
        headers.append(("Accept-Language: " + configuration.acceptLanguage).c_str());
        if (method == Method::Post) headers.append("Content-Type: application/json");
        easy.setOption(CURLOPT_HTTPHEADER, headers.get());
        if (method == Method::Post) {
            easy.setOption(CURLOPT_POST, 1L);
            // libcurl keeps its own copy of the body (the size must be set first).
            const std::string body = jsonBody.value_or(std::string());
            easy.setOption(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            easy.setOption(CURLOPT_COPYPOSTFIELDS, body.c_str());
        }

        const CURLcode code = easy.perform();
        if (task.isCancelled()) {
            outcome.cancelled = true;
            return outcome;
        }
        if (received.bodyTooLarge() || received.receivedTooLarge()) {
            return fail(kDataLengthExceedsMaximum, "The answer is larger than the limit of " +
                                                       std::to_string(setup.maximumAnswerBytes) + " bytes");
        }
        if (code != CURLE_OK) {
            const char* detail = easy.errorBuffer();
            return fail(urlErrorCode(code), detail[0] != '\0' ? detail : curl_easy_strerror(code));
        }
        const long status = easy.responseCode();
        if (status < 200 || status > 299) {
            return fail(kBadServerResponse, "Request failed: status " + std::to_string(status));
        }
        const std::string type = mediaType(easy.contentType());
        if (!isJsonType(type)) {
            return fail(kCannotDecodeContentData, "Request failed: unacceptable content-type: " + type);
        }
        const std::string& body = received.body();
        if (body.empty() || body == " ") return outcome;
        std::string why;
        auto parsed = platform::parseBoundedJson(body, &why);
        if (!parsed) return fail(kCannotParseResponse, "The answer cannot be read: " + why);
        outcome.object = std::move(parsed);
        return outcome;
    } catch (const std::exception& e) {
        return fail(kUnknown, e.what());
    } catch (...) {
        return fail(kUnknown, "the request failed");
    }
}
