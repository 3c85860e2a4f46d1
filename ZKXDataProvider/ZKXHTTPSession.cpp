#include "ZKXDataProvider/ZKXHTTPSession.h"

#include <cctype>
#include <exception>
#include <utility>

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

std::size_t onProgress(void* task, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
    // Non-zero aborts the transfer.
    return static_cast<const ZKXDataTask*>(task)->isCancelled() ? 1 : 0;
}

}  // namespace

struct ZKXHTTPSession::Outcome {
    bool cancelled = false;
    std::optional<nlohmann::json> object;
    std::optional<platform::Error> error;
};

ZKXHTTPSession::ZKXHTTPSession(Configuration configuration)
    : configuration_(std::make_shared<const Configuration>(std::move(configuration))) {}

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
                                                const ZKXDataTask& task) {
    Outcome outcome;
    auto fail = [&outcome](long code, std::string description) {
        outcome.error = URLError::make(code, std::move(description));
        return std::move(outcome);
    };
    try {
        platform::CurlReceived received;
        platform::CurlEasy easy;
        platform::CurlSetup setup;
        setup.userAgent = configuration.userAgent;
        if (configuration.timeout.count() > 0) {
            setup.connectTimeoutSeconds = static_cast<long>(configuration.timeout.count());
            setup.lowSpeedTimeSeconds = static_cast<long>(configuration.timeout.count());
        }
        setup.apply(easy, url, received);
        easy.setOption(CURLOPT_ACCEPT_ENCODING, "gzip");
        if (!configuration.caFile.empty()) easy.setOption(CURLOPT_CAINFO, configuration.caFile.c_str());
        configuration.pinning.install(easy);

        platform::CurlSlist headers;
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
        easy.setOption(CURLOPT_NOPROGRESS, 0L);
        easy.setOption(CURLOPT_XFERINFOFUNCTION, &onProgress);
        easy.setOption(CURLOPT_XFERINFODATA, static_cast<void*>(const_cast<ZKXDataTask*>(&task)));

        const CURLcode code = easy.perform();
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
        if (!isJsonType(type)) {
            return fail(URLError::kCannotDecodeContentData,
                        "Request failed: unacceptable content-type: " + type);
        }
        const std::string& body = received.body();
        if (body.empty() || body == " ") return outcome;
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
