/*
 * Sends HTTP requests with libcurl and hands the JSON answer, or an error, to the caller's blocks
 * on the main queue. Each request gets its own serial queue, where a blocking transfer runs and is
 * condensed into one outcome. The returned task is the caller's handle for cancelling: the
 * transfer polls it, and a cancellation seen there ends the request without calling either block.
 * The configuration is shared and constant, so requests need no lock to read it.
 */
#include "ZKXDataProvider/ZKXHTTPSession.h"

#include <openssl/crypto.h>

#include <cctype>
#include <cstdio>
#include <exception>
#include <utility>

#include "platform/AppInfo.h"
#include "platform/DeviceFacts.h"
#include "platform/Queue.h"
#include "platform/curl/CurlEasy.h"
#include "platform/curl/CurlReceived.h"
#include "platform/curl/CurlSetup.h"
#include "platform/curl/CurlSlist.h"
#include "platform/curl/CurlURLError.h"

namespace {

namespace URLError = platform::URLError;

// "application/json; charset=utf-8" to "application/json".
std::string mediaType(const std::string& contentType) {
    // Without a ';' find gives npos and the whole text is taken. The cast below is needed because
    // tolower is undefined for negative char values.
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

// libcurl calls this repeatedly during a transfer, which is how a cancellation from another thread
// takes effect. The pointer stays valid because the queued work holds the task.
std::size_t onProgress(void* task, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
    // Non-zero aborts the transfer.
    return static_cast<const ZKXDataTask*>(task)->isCancelled() ? 1 : 0;
}

// Header values must stay printable ASCII; other bytes are dropped.
std::string asciiOnly(const std::string& text) {
    std::string ascii;
    for (char c : text) {
        // Line breaks are dropped as well, so a value cannot end its header early. A letter
        // outside ASCII loses all its UTF-8 bytes.
        if (c >= 0x20 && c < 0x7F) ascii += c;
    }
    return ascii;
}

std::string deviceUserAgent() {
    const platform::DeviceFacts::Screen screen = platform::DeviceFacts::screen();
    char scale[32];
    std::snprintf(scale, sizeof scale, "%0.2f", screen.scale);
    return asciiOnly(platform::AppInfo::executableName() + "/" + platform::AppInfo::shortVersion() + " (" +
                     platform::DeviceFacts::model() + "; iOS " + platform::DeviceFacts::osVersion() +
                     "; Scale/" + scale + ")");
}

// "fr-FR;q=1, de;q=0.9, ...": qualities fall by a tenth and the list ends after the first language
// whose quality is 0.5 or less.
std::string deviceAcceptLanguage() {
    std::string header;
    // Counted in whole tenths so that no rounding error builds up. The values run 1, 0.9, 0.8,
    // 0.7, 0.6, 0.5, so at most six languages are listed.
    int tenths = 10;
    for (const std::string& language : platform::DeviceFacts::preferredLanguages()) {
        char quality[16];
        std::snprintf(quality, sizeof quality, "%0.1g", tenths / 10.0);
        if (!header.empty()) header += ", ";
        header += language + ";q=" + quality;
        if (tenths <= 5) break;
        --tenths;
    }
    return asciiOnly(header);
}

}  // namespace

// Trailing slashes go because dataTask joins address and path as plain text: a base ending in "/"
// with a path "/songs" would give "//songs".
ZKXHTTPSession::Configuration ZKXHTTPSession::Configuration::forThisDevice(std::string baseAddress) {
    while (!baseAddress.empty() && baseAddress.back() == '/') baseAddress.pop_back();
    Configuration configuration;
    configuration.baseAddress = std::move(baseAddress);
    configuration.acceptLanguage = deviceAcceptLanguage();
    configuration.userAgent = deviceUserAgent();
    return configuration;
}

// Result of one transfer. Neither an object nor an error means success with an empty answer; when
// cancelled is set the rest is ignored.
struct ZKXHTTPSession::Outcome {
    bool cancelled = false;
    std::optional<nlohmann::json> object;
    std::optional<platform::Error> error;
};

ZKXHTTPSession::ZKXHTTPSession(Configuration configuration)
    : configuration_(std::make_shared<const Configuration>(std::move(configuration))) {}

// Returns before the request has finished. The queued work owns copies of all it needs, so neither
// the session nor the caller's arguments have to outlive the call.
std::shared_ptr<ZKXDataTask> ZKXHTTPSession::dataTask(Method method, std::string pathAndQuery,
                                                      std::optional<std::string> jsonBody,
                                                      SuccessBlock success, ErrorBlock failure) const {
    auto task = std::make_shared<ZKXDataTask>();
    // A queue of its own: a slow or stalled answer holds up no other request and no shared pool.
    // Dropping the handle at once lets its thread end after this one piece of work.
    platform::Queue::serial("com.calderwood.requests.service")
        .async([configuration = configuration_, task, method,
                url = configuration_->baseAddress + pathAndQuery, body = std::move(jsonBody),
                success = std::move(success), failure = std::move(failure)]() mutable {
            Outcome outcome = perform(*configuration, method, url, body, *task);
            // The thread ends after this request: its TLS library state goes now, not when the
            // thread winds down, which may be after the process began to exit.
            OPENSSL_thread_stop();
            // A cancelled request ends silently: neither success nor failure is called.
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

// Blocks until the transfer is over, so it belongs on the request's own queue. Exceptions become
// error outcomes here and do not escape into the queue.
ZKXHTTPSession::Outcome ZKXHTTPSession::perform(const Configuration& configuration, Method method,
                                                const std::string& url,
                                                const std::optional<std::string>& jsonBody,
                                                const ZKXDataTask& task) {
    Outcome outcome;
    // Stores the error in the local outcome and moves that out, so "return fail(...)" ends the
    // method in one step.
    auto fail = [&outcome](long code, std::string description) {
        outcome.error = URLError::make(code, std::move(description));
        return std::move(outcome);
    };
    try {
        platform::CurlReceived received;
        platform::CurlEasy easy;
        platform::CurlSetup setup;
        setup.userAgent = configuration.userAgent;
        // A timeout of zero leaves the setup's own values in place. Otherwise the same number goes
        // to the connect limit and the low-speed limit; no limit on the total time is set here.
        if (configuration.timeout.count() > 0) {
            setup.connectTimeoutSeconds = static_cast<long>(configuration.timeout.count());
            setup.lowSpeedTimeSeconds = static_cast<long>(configuration.timeout.count());
        }
        setup.apply(easy, url, received);
        easy.setOption(CURLOPT_ACCEPT_ENCODING, "gzip");
        if (!configuration.caFile.empty()) easy.setOption(CURLOPT_CAINFO, configuration.caFile.c_str());
        configuration.pinning.install(easy);

        platform::CurlSlist headers;
        if (configuration.authorization) {
            headers.append(("Authorization: " + *configuration.authorization).c_str());
        }
        headers.append(("Accept-Language: " + configuration.acceptLanguage).c_str());
        if (method == Method::Post) headers.append("Content-Type: application/json");
        // libcurl keeps the pointer and does not copy the list, so headers has to live until
        // perform() returns.
        easy.setOption(CURLOPT_HTTPHEADER, headers.get());
        if (method == Method::Post) {
            // A post without a body is sent as an empty one of length 0.
            easy.setOption(CURLOPT_POST, 1L);
            // libcurl keeps its own copy of the body (the size must be set first).
            const std::string body = jsonBody.value_or(std::string());
            easy.setOption(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            easy.setOption(CURLOPT_COPYPOSTFIELDS, body.c_str());
        }
        // libcurl has the progress callback switched off by default; without this line onProgress
        // would not be called and a cancellation could not stop the transfer.
        easy.setOption(CURLOPT_NOPROGRESS, 0L);
        easy.setOption(CURLOPT_XFERINFOFUNCTION, &onProgress);
        easy.setOption(CURLOPT_XFERINFODATA, static_cast<void*>(const_cast<ZKXDataTask*>(&task)));

        const CURLcode code = easy.perform();
        // Tested before the result code, because an aborted transfer also reports an error code,
        // which would otherwise reach the failure block. An answer that arrived in full is dropped
        // too if the task was cancelled meanwhile.
        if (task.isCancelled()) {
            outcome.cancelled = true;
            return outcome;
        }
        if (code != CURLE_OK) {
            outcome.error = URLError::fromCurlResult(code, easy.errorBuffer());
            return outcome;
        }
        const long status = easy.responseCode();
        if (status < 200 || status > 299) {
            return fail(URLError::kBadServerResponse, "Request failed: status " + std::to_string(status));
        }
        const std::string type = mediaType(easy.contentType());
        // The type is checked before the body is looked at, so an HTML page sent with status 200
        // is reported as a wrong type and not as broken JSON.
        if (!isJsonType(type)) {
            return fail(URLError::kCannotDecodeContentData,
                        "Request failed: unacceptable content-type: " + type);
        }
        const std::string& body = received.body();
        // Success without an object. This differs from a body of "null", which parses to an object
        // holding JSON null.
        if (body.empty() || body == " ") return outcome;
        // With exceptions turned off, a syntax error comes back as a discarded value, tested next.
        auto parsed = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
        if (parsed.is_discarded()) {
            return fail(URLError::kCannotParseResponse, "The answer is not valid JSON");
        }
        outcome.object = std::move(parsed);
        return outcome;
    } catch (const std::exception& e) {
        return fail(URLError::kUnknown, e.what());
    } catch (...) {
        return fail(URLError::kUnknown, "the request failed");
    }
}
