/*
 * Carries each HTTP request from its start to the delivery of its outcome. The two public task
 * methods fold the caller's blocks into one function and hand it to start(), which runs the
 * blocking perform() on a thread of its own and posts the outcome to the main queue. perform()
 * checks the base address, sets up the transfer, runs it and judges the answer, putting any
 * failure into the Outcome. The threads share the constant configuration and the task, through
 * which a cancellation reaches the transfer and the delivery.
 */
#include "ZKXDataProvider/api/ZKXHTTPSession.h"

#include <openssl/crypto.h>
#include <strings.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <memory>
#include <utility>

#include "platform/curl/CurlEasy.h"
#include "platform/curl/CurlReceived.h"
#include "platform/curl/CurlSetup.h"
#include "platform/curl/CurlSlist.h"
#include "platform/curl/CurlTimeLimits.h"
#include "platform/curl/CurlURLError.h"
#include "platform/curl/CurlUrl.h"
#include "platform/device/AppInfo.h"
#include "platform/device/DeviceFacts.h"
#include "platform/runloop/Queue.h"
#include "platform/text/BoundedJson.h"
#include "platform/text/Text.h"

namespace {

namespace URLError = platform::URLError;

// "application/json; charset=utf-8" to "application/json".
std::string mediaType(const std::string& contentType) {
    // Without a ';' find() gives npos and substr() keeps the whole text. "Application/JSON ;
    // charset=utf-8" becomes "application/json": the blank before the ';' goes in the loop below.
    std::string type = contentType.substr(0, contentType.find(';'));
    std::string lowered;
    for (char c : type) {
        if (c != ' ' && c != '\t') lowered += platform::asciiLower(c);
    }
    return lowered;
}

// Compares exactly, so it needs the lowered, parameterless form that mediaType() gives. Related
// types such as "application/problem+json" do not match.
bool isJsonType(const std::string& type) {
    return type == "application/json" || type == "text/json" || type == "text/javascript";
}

// Header values must stay printable ASCII; other bytes are dropped.
std::string asciiOnly(const std::string& text) {
    // CR and LF go as well, which keeps a value on its one header line. Bytes of 0x80 and above
    // fail one of the two tests whether char is signed or not.
    std::string ascii;
    for (char c : text) {
        if (c >= 0x20 && c < 0x7F) ascii += c;
    }
    return ascii;
}

// "Gerät Straße" to "Gerat Strasse": letters of other scripts written in Latin ones, then accents
// and ligatures spelt in ASCII; what has no such form is dropped.
std::string transliteratedToAscii(const std::string& text) {
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return asciiOnly(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> toAscii(icu::Transliterator::createInstance(
        "Any-Latin; Latin-ASCII; [:^ASCII:] Remove", UTRANS_FORWARD, status));
    // Without a transliterator the accented letters are lost instead of respelt: "Gerät" becomes
    // "Gert".
    if (U_FAILURE(status) || !toAscii) return asciiOnly(text);
    icu::UnicodeString converted = icu::UnicodeString::fromUTF8(text);
    toAscii->transliterate(converted);
    std::string ascii;
    converted.toUTF8String(ascii);
    // The ICU rules remove only what is not ASCII, so control characters are still there and are
    // dropped here.
    return asciiOnly(ascii);
}

std::string deviceUserAgent() {
    return ZKXHTTPSession::Configuration::userAgentText(
        platform::AppInfo::executableName(), platform::AppInfo::shortVersion(),
        platform::DeviceFacts::model(), platform::DeviceFacts::osVersion(),
        platform::DeviceFacts::screen().scale);
}

// "fr-FR;q=1, de;q=0.9, ...": qualities fall by a tenth and the list ends after the first language
// whose quality is 0.5 or less.
std::string deviceAcceptLanguage() {
    std::string header;
    // Counting in whole tenths keeps the qualities exact, where repeatedly subtracting 0.1 from a
    // double would drift.
    int tenths = 10;
    for (const std::string& language : platform::DeviceFacts::preferredLanguages()) {
        char quality[16];
        // One significant digit: 10 prints as "1" and 9 as "0.9".
        std::snprintf(quality, sizeof quality, "%0.1g", tenths / 10.0);
        if (!header.empty()) header += ", ";
        header += language + ";q=" + quality;
        // Tested after the language is added, so the one at 0.5 is still listed: 10, 9, 8, 7, 6, 5
        // makes six languages at most.
        if (tenths <= 5) break;
        --tenths;
    }
    return asciiOnly(header);
}

}  // namespace

std::optional<platform::Error> ZKXHTTPSession::checkBaseAddress(const std::string& baseAddress) {
    auto refuse = [&](long code, const std::string& why) {
        return URLError::make(code, "The base address \"" + baseAddress + "\" " + why);
    };
    const auto url = platform::curl::CurlUrl::parse(baseAddress);
    if (!url) return refuse(URLError::kBadURL, "is not an address");
    const std::string scheme = url->scheme().value_or("");
    if (scheme != "https" && scheme != "http") return refuse(URLError::kBadURL, "is neither https nor http");
    if (!url->isOriginOnly())
        return refuse(URLError::kBadURL,
                      "must be a scheme, a host and a port only, without user, path, query or fragment");
    if (!url->keepsTrafficPrivate())
        return refuse(URLError::kSecureConnectionRequired,
                      "is plain HTTP: the service is reached over HTTPS only, so that its token never "
                      "travels in clear");
    return std::nullopt;
}

std::string ZKXHTTPSession::Configuration::userAgentText(const std::string& application,
                                                         const std::string& version, const std::string& model,
                                                         const std::string& osVersion, double scale) {
    char scaleText[32];
    std::snprintf(scaleText, sizeof scaleText, "%0.2f", scale);
    // The text is converted once it is put together, so an accent in any part, such as the model,
    // is covered. A scale of 2 ends it with "Scale/2.00)".
    return transliteratedToAscii(application + "/" + version + " (" + model + "; iOS " + osVersion +
                                 "; Scale/" + scaleText + ")");
}

ZKXHTTPSession::Configuration ZKXHTTPSession::Configuration::forThisDevice(std::string baseAddress) {
    while (!baseAddress.empty() && baseAddress.back() == '/') baseAddress.pop_back();
    Configuration configuration;
    configuration.baseAddress = std::move(baseAddress);
    configuration.acceptLanguage = deviceAcceptLanguage();
    configuration.userAgent = deviceUserAgent();
    return configuration;
}

// What perform() found out about one request. When error is set the other results do not count,
// since both delivery functions look at it first.
struct ZKXHTTPSession::Outcome {
    // start() drops such an outcome without posting anything to the main queue.
    bool cancelled = false;
    // Stays empty without an error when the body is blank, and for downloads.
    std::optional<nlohmann::json> object;
    // Set by downloads only; a data request leaves it false even when JSON arrived.
    bool hasBody = false;
    std::optional<platform::Error> error;
};

// Requests under way hold the configuration through this shared pointer, so they can finish after
// the session is destroyed.
ZKXHTTPSession::ZKXHTTPSession(Configuration configuration)
    : configuration_(std::make_shared<const Configuration>(std::move(configuration))) {}

std::shared_ptr<ZKXDataTask> ZKXHTTPSession::dataTask(Method method, std::string pathAndQuery,
                                                      std::optional<std::string> jsonBody,
                                                      SuccessBlock success, ErrorBlock failure,
                                                      std::size_t maximumAnswerBytes) const {
    return start(method, std::move(pathAndQuery), std::move(jsonBody), std::nullopt, maximumAnswerBytes,
                 [success = std::move(success), failure = std::move(failure)](Outcome& outcome) {
                     // A failure without a failure block is dropped silently and does not fall
                     // through to the success block.
                     if (outcome.error) {
                         if (failure) failure(*outcome.error);
                     } else if (success) {
                         success(outcome.object);
                     }
                 });
}

// The file is emptied before the transfer starts, and status and content type are judged only
// after it ends. After an error or a cancellation it may therefore be empty, partial or hold
// something other than the wanted JSON; only the success block vouches for it.
std::shared_ptr<ZKXDataTask> ZKXHTTPSession::downloadTask(Method method, std::string pathAndQuery,
                                                          std::optional<std::string> jsonBody,
                                                          std::filesystem::path file,
                                                          FileSuccessBlock success, ErrorBlock failure,
                                                          std::size_t maximumAnswerBytes) const {
    return start(method, std::move(pathAndQuery), std::move(jsonBody), std::move(file), maximumAnswerBytes,
                 [success = std::move(success), failure = std::move(failure)](Outcome& outcome) {
                     if (outcome.error) {
                         if (failure) failure(*outcome.error);
                     } else if (success) {
                         success(outcome.hasBody);
                     }
                 });
}

std::shared_ptr<ZKXDataTask> ZKXHTTPSession::start(Method method, std::string pathAndQuery,
                                                   std::optional<std::string> jsonBody,
                                                   std::optional<std::filesystem::path> file,
                                                   std::size_t maximumAnswerBytes,
                                                   std::function<void(Outcome& outcome)> deliver) const {
    // Shared by the caller and the worker: a caller that lets go of the handle does not stop the
    // request.
    auto task = std::make_shared<ZKXDataTask>();
    // A queue of its own: a slow or stalled answer holds up no other request and no shared pool.
    // Dropping the handle at once lets its thread end after this one piece of work.
    platform::Queue::serial("com.calderwood.requests.service")
        .async([configuration = configuration_, task, method,
                url = configuration_->baseAddress + pathAndQuery, body = std::move(jsonBody),
                file = std::move(file), maximumAnswerBytes, deliver = std::move(deliver)]() mutable {
            Outcome outcome = perform(*configuration, method, url, body, maximumAnswerBytes, *task,
                                      file ? &*file : nullptr);
            // The thread ends after this request: its TLS library state goes now, not when the
            // thread winds down, which may be after the process began to exit.
            OPENSSL_thread_stop();
            // A cancellation noticed during the transfer ends here; one that comes later, before
            // the block runs on the main queue, is caught by the wrapper made below.
            if (outcome.cancelled) return;
            platform::Queue::main().async(
                task->delivery_.wrap([outcome = std::move(outcome), deliver = std::move(deliver)]() mutable {
                    deliver(outcome);
                }));
        });
    return task;
}

// Blocks its thread until the transfer ends. It is static and works on what start() passes in, so
// it does not depend on the session still existing. The checks after the transfer run from
// cancellation through limits, transport, status and type to the body, and the first that applies
// decides the outcome.
ZKXHTTPSession::Outcome ZKXHTTPSession::perform(const Configuration& configuration, Method method,
                                                const std::string& url,
                                                const std::optional<std::string>& jsonBody,
                                                std::size_t maximumAnswerBytes, const ZKXDataTask& task,
                                                const std::filesystem::path* file) {
    Outcome outcome;
    // Moves the local outcome out, so its result must be returned at once and outcome not used
    // afterwards.
    auto fail = [&outcome](long code, std::string description) {
        outcome.error = URLError::make(code, std::move(description));
        return std::move(outcome);
    };
    try {
        // Checked before anything is sent: the token goes nowhere it could be read.
        if (auto refused = checkBaseAddress(configuration.baseAddress)) {
            outcome.error = std::move(refused);
            return outcome;
        }
        platform::curl::CurlReceived received;
        // The body of a download goes to its file as it arrives; the first two bytes are kept to
        // tell an empty answer.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> sink(nullptr, &std::fclose);
        std::string start;
        if (file) {
            // Opened before anything is sent, so an unwritable path costs no request. The
            // unique_ptr closes the file on every way out, which is before the outcome is
            // delivered.
            sink.reset(std::fopen(file->c_str(), "wb"));
            if (!sink) return fail(URLError::kCannotCreateFile, "cannot write " + file->string());
            received.setBodySink([&sink, &start](std::string_view bytes) {
                // Takes no more than is still lacking: chunks " " and "{}" leave " {". Two bytes
                // are enough to tell a lone blank from a blank with content after it.
                if (start.size() < 2) start.append(bytes.substr(0, 2 - start.size()));
                // A short write, as on a full disk, gives false, which tells the receiver that the
                // bytes were not taken.
                return std::fwrite(bytes.data(), 1, bytes.size(), sink.get()) == bytes.size();
            });
        }
        // Declared after received, sink and start, so that it is destroyed before the objects the
        // transfer writes to.
        platform::curl::CurlEasy easy;
        platform::curl::CurlSetup setup;
        setup.userAgent = configuration.userAgent;
        // The same number limits the connecting and each silence in the answer. Zero leaves the
        // defaults of CurlSetup in place.
        if (configuration.timeout.count() > 0) {
            setup.connectTimeoutSeconds = static_cast<long>(configuration.timeout.count());
            setup.lowSpeedTimeSeconds = static_cast<long>(configuration.timeout.count());
        }
        // A request's own limit wins, even when it is larger than the configured one; 0 means the
        // configured one, 8388608 bytes unless changed.
        setup.maximumAnswerBytes =
            maximumAnswerBytes > 0 ? maximumAnswerBytes : configuration.maximumAnswerBytes;
        // A redirect may not take the token from HTTPS to plain HTTP.
        if (strncasecmp(configuration.baseAddress.c_str(), "http:", 5) != 0)
            setup.redirects = platform::curl::CurlSetup::Redirects::HttpsOnly;
        setup.deadline = configuration.deadline;
        // Reads the setup, so the fields above must be filled in before this call.
        setup.apply(easy, url, received);
        received.setCancelled([&task] { return task.isCancelled(); });
        // Set as an option, not as a plain header, because this also makes libcurl decode the gzip
        // answer.
        easy.setOption(CURLOPT_ACCEPT_ENCODING, "gzip");
        if (!configuration.caFile.empty()) easy.setOption(CURLOPT_CAINFO, configuration.caFile.c_str());
        configuration.pinning.install(easy);

        // libcurl keeps only a pointer to this list, so it must live until perform() on the handle
        // has returned.
        platform::curl::CurlSlist headers;
        if (configuration.authorization) {
            headers.append(("Authorization: " + *configuration.authorization).c_str());
        }
        headers.append(("Accept-Language: " + configuration.acceptLanguage).c_str());
        if (method == Method::Post) headers.append("Content-Type: application/json");
        easy.setOption(CURLOPT_HTTPHEADER, headers.get());
        // A body passed along with Get is ignored.
        if (method == Method::Post) {
            easy.setOption(CURLOPT_POST, 1L);
            // libcurl keeps its own copy of the body (the size must be set first).
            const std::string body = jsonBody.value_or(std::string());
            // A POST without a body announces a length of 0. Giving the size also keeps a body
            // with NUL bytes whole, which libcurl would otherwise measure as a C string.
            easy.setOption(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            easy.setOption(CURLOPT_COPYPOSTFIELDS, body.c_str());
        }

        const CURLcode code = easy.perform();
        // Comes first because an aborted transfer also ends with a curl error, which would be
        // reported as a failure. An answer that arrived in full is dropped as well.
        if (task.isCancelled()) {
            outcome.cancelled = true;
            return outcome;
        }
        // The time and size limits are asked before the curl code, so that a transfer stopped by
        // one of them is reported under its own error and not as a general transport failure.
        if (const auto& limits = received.timeLimits();
            limits.passed() != platform::curl::CurlTimeLimits::Passed::None)
            return fail(URLError::kTimedOut, limits.message());
        if (received.bodyTooLarge() || received.receivedTooLarge()) {
            return fail(URLError::kDataLengthExceedsMaximum, "The answer is larger than the limit of " +
                                                                 std::to_string(setup.maximumAnswerBytes) +
                                                                 " bytes");
        }
        if (code != CURLE_OK) {
            outcome.error = URLError::fromCurlResult(code, easy.errorBuffer());
            return outcome;
        }
        const long status = easy.responseCode();
        // 204 passes this test and 304 does not.
        if (status < 200 || status > 299) {
            return fail(URLError::kBadServerResponse, "Request failed: status " + std::to_string(status));
        }
        const std::string type = mediaType(easy.contentType());
        // An empty type is refused too, even when the body is empty, as the body is looked at only
        // afterwards.
        if (!isJsonType(type)) {
            return fail(URLError::kCannotDecodeContentData,
                        "Request failed: unacceptable content-type: " + type);
        }
        if (file) {
            // Bytes may still sit in the stdio buffer, so a write error can show up only here;
            // without the flush a truncated file would count as a success.
            if (std::fflush(sink.get()) != 0)
                return fail(URLError::kCannotWriteToFile, "cannot write " + file->string());
            // Sizes 0 and 1 with " " give false; the single byte "7" gives true, as does " {" with
            // size 2.
            outcome.hasBody = !(received.bodySize() == 0 || (received.bodySize() == 1 && start == " "));
            return outcome;
        }
        const std::string& body = received.body();
        // A blank answer is a success without an object; two blanks already go to the parser.
        if (body.empty() || body == " ") return outcome;
        std::string why;
        auto parsed = platform::parseBoundedJson(body, &why);
        if (!parsed) return fail(URLError::kCannotParseResponse, "The answer cannot be read: " + why);
        outcome.object = std::move(parsed);
        return outcome;
    } catch (const std::exception& e) {
        // Turns an exception into an ordinary failure, so that the caller still gets its error
        // block and nothing escapes into the queue's thread.
        return fail(URLError::kUnknown, e.what());
    } catch (...) {
        return fail(URLError::kUnknown, "the request failed");
    }
}
