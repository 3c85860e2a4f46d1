/*
 * Runs an HTTP request on a background queue and reports its progress and outcome to the delegate
 * on the main queue. start() resets the counters, fixes the settings in a new Exchange and
 * launches the transfer; the Exchange posts each event back to the matching handler. A challenge
 * pauses the request with the server's answer held, until a reply launches another transfer,
 * delivers the held answer or fails the request. All of that stays within one Exchange, and
 * inProgress_ remains true until onFinished() or fail() clears it.
 */
#include "ads/HTTPRequest.h"

#include <atomic>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/curl/CurlURLError.h"
#include "platform/curl/CurlUrl.h"
#include "platform/runloop/Queue.h"
#include "platform/text/Text.h"

namespace {

using Challenge = HTTPAuthenticationChallenge;
using Delegate = HTTPRequestDelegate;
using Outcome = HTTPTransfer::Outcome;

bool isHTTPAddress(const std::string& address) {
    auto url = platform::curl::CurlUrl::parse(address);
    if (!url) return false;
    auto scheme = url->scheme();
    auto host = url->host();
    return (scheme == "http" || scheme == "https") && host && !host->empty();
}

// "Name: value"; "Name;" sends a header without a value (libcurl drops "Name:").
std::string headerLine(const std::string& name, const std::string& value) {
    return value.empty() ? name + ";" : name + ": " + value;
}

}  // namespace

// One start of the request: the settings it started with, and the bridge that
// carries a transfer's events to the main queue while the request exists and
// this start is its current one.
class HTTPRequest::Exchange final : public HTTPTransfer::Events,
                                    public std::enable_shared_from_this<Exchange> {
public:
    Exchange(std::weak_ptr<HTTPRequest> request, HTTPTransfer::Settings settings)
        : settings(std::move(settings)), request_(std::move(request)) {}

    const HTTPTransfer::Settings settings;

    void cancel() { cancelled_ = true; }

    bool cancelled() const override { return cancelled_; }
    void response(const HTTPURLResponse& response) override {
        post([response](HTTPRequest& request) { request.onResponse(response); });
    }
    void data(std::string piece) override {
        post([piece = std::move(piece)](HTTPRequest& request) { request.onData(piece); });
    }
    void received(std::int64_t received, std::int64_t total) override {
        post([=](HTTPRequest& request) { request.onReceived(received, total); });
    }
    void sent(std::int64_t sent, std::int64_t total) override {
        post([=](HTTPRequest& request) { request.onSent(sent, total); });
    }
    void finished(Outcome outcome) override {
        post([outcome = std::move(outcome)](HTTPRequest& request) { request.onFinished(outcome); });
    }

private:
    template <class Event>
    void post(Event event) {
        // Capturing self keeps this exchange alive until the event has run, even if the request
        // has moved on to another one meanwhile.
        platform::Queue::main().async(
            [request = request_, self = shared_from_this(), event = std::move(event)] {
                // Keeps the request alive while its delegate is called.
                auto target = request.lock();
                // Checked at delivery, not at posting: if the delegate restarts the request while
                // old events are still queued, exchange_ is already the new one and the old events
                // are dropped.
                if (target && target->exchange_ == self && !self->cancelled_) event(*target);
            });
    }

    // Weak because the request owns this object through exchange_; a strong pointer would keep
    // both alive for good.
    std::weak_ptr<HTTPRequest> request_;
    // Atomic, since the request sets it while the transfer's thread may be reading it through
    // cancelled().
    std::atomic<bool> cancelled_{false};
};

std::shared_ptr<HTTPRequest> HTTPRequest::requestWithURL(const platform::URL& url, std::string method) {
    return initWithURL(url, kDefaultTimeout, std::move(method));
}

std::shared_ptr<HTTPRequest> HTTPRequest::initWithURL(const platform::URL& url, std::chrono::seconds timeout,
                                                      std::string method) {
    return std::make_shared<HTTPRequest>(Passkey{}, url, timeout, std::move(method));
}

HTTPRequest::HTTPRequest(Passkey, const platform::URL& url, std::chrono::seconds timeout, std::string method)
    : request_{url, std::move(method), timeout} {}

HTTPRequest::~HTTPRequest() {
    // The running transfer holds the exchange, not the request, so this flag is how it can learn
    // that the request is gone.
    if (exchange_) exchange_->cancel();
}

// Removes a file already at `path` right here, not at start(); a failed removal, as when there is
// none, is ignored.
void HTTPRequest::setSaveToStream(const std::filesystem::path& path) {
    saveToStream_ = path;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

void HTTPRequest::start() {
    if (inProgress_) return;
    // Keeps the request alive through the delegate calls below, in which the delegate may drop its
    // last pointer to it.
    auto self = shared_from_this();
    inProgress_ = true;
    responseStatusCode_ = 0;
    responseSize_ = -1;
    receivedCount_ = 0;
    offeredCredentials_ = 0;
    // No buffer when saving to a file; onData() then ignores the pieces.
    responseData_ = saveToStream_ ? std::nullopt : std::optional<std::string>(std::string());
    // Must precede launch(), which captures exchange_. Replacing the old exchange also makes
    // leftover events of an earlier start stale.
    exchange_ = std::make_shared<Exchange>(weak_from_this(), transferSettings());
    // Either failure is reported from inside start() with status 503 and no error, and
    // "request:initialized:" is then not sent.
    if (!isHTTPAddress(exchange_->settings.url) || !launch(exchange_->settings)) {
        fail(503, std::nullopt);
        return;
    }
    delegate_.callOptional("request:initialized:", &Delegate::requestInitialized, *this, request_.URL);
}

HTTPTransfer::Settings HTTPRequest::transferSettings() const {
    // Header names match without regard to case; a later value replaces an earlier one.
    std::vector<std::pair<std::string, std::string>> fields;
    auto put = [&fields](const std::string& name, const std::string& value) {
        const std::string key = platform::asciiLowercased(name);
        for (auto& field : fields) {
            if (platform::asciiLowercased(field.first) == key) {
                field.second = value;
                return;
            }
        }
        fields.emplace_back(name, value);
    };
    // The order sets precedence: the content type is a default that headers_ can override, and the
    // body's length comes last and wins. With contentType_ "application/json" and a header
    // "content-type" of "text/plain", the line sent is "Content-Type: text/plain": the first
    // spelling of the name stays, the value changes.
    put("Content-Type", contentType_);
    for (const auto& [name, value] : headers_) put(name, value);
    if (bodyContent_) put("Content-Length", std::to_string(bodyContent_->size()));

    HTTPTransfer::Settings settings;
    settings.url = request_.URL.absoluteString();
    settings.method = request_.HTTPMethod;
    for (const auto& [name, value] : fields) settings.headerLines.push_back(headerLine(name, value));
    settings.body = bodyContent_;
    settings.timeout = request_.timeoutInterval;
    settings.file = saveToStream_;
    settings.certificateAuthorityFile = certificateAuthorityFile_;
    return settings;
}

// Takes settings separately from the exchange's own, because a retry after a challenge adds a
// credential to a copy. False means that the queue could not be set up, which callers turn into
// status 503.
bool HTTPRequest::launch(HTTPTransfer::Settings settings) {
    try {
        // A queue of its own: the transfer blocks its thread, which ends with the work.
        platform::Queue::serial("com.calderwood.requests.http")
            .async([exchange = exchange_, settings = std::move(settings)] {
                HTTPTransfer::run(settings, *exchange);
            });
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

// Feeds the held response and body to the same exchange, so they reach the handlers as the events
// of a transfer do. `held` is captured by value because the work outlives this call.
bool HTTPRequest::launchDelivery(const Outcome& held) {
    try {
        platform::Queue::serial("com.calderwood.requests.http").async([exchange = exchange_, held] {
            HTTPTransfer::deliver(exchange->settings, held.heldResponse, held.heldBody, *exchange);
        });
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void HTTPRequest::onResponse(const HTTPURLResponse& response) {
    responseStatusCode_ = response.statusCode;
    responseSize_ = response.expectedContentLength;
    delegate_.callOptional("request:connected:", &Delegate::requestConnected, *this, response);
}

void HTTPRequest::onData(const std::string& piece) {
    if (responseData_) responseData_->append(piece);
}

void HTTPRequest::onReceived(std::int64_t received, std::int64_t total) {
    receivedCount_ = received;
    delegate_.callOptional("request:received:total:", &Delegate::requestReceivedTotal, *this, received,
                           total);
}

void HTTPRequest::onSent(std::int64_t sent, std::int64_t total) {
    delegate_.callOptional("request:sent:total:", &Delegate::requestSentTotal, *this, sent, total);
}

void HTTPRequest::onFinished(const Outcome& outcome) {
    // inProgress_ stays true while a challenge waits for its answer, so start() is ignored until
    // then.
    if (outcome.kind == Outcome::Kind::Challenged) {
        onChallenge(outcome);
        return;
    }
    if (outcome.kind == Outcome::Kind::Failed) {
        // A file of the wrong length fails without an error and keeps the answer's status.
        fail(outcome.error ? 500 : responseStatusCode_, outcome.error);
        return;
    }
    // Remembered because the delegate may call start() from its callback, which replaces
    // exchange_; clearing inProgress_ first is what lets that start() through.
    const auto finishing = exchange_;
    inProgress_ = false;
    if (finishing->settings.file) {
        delegate_.callOptional("request:fileDownloaded:", &Delegate::requestFileDownloaded, *this,
                               *finishing->settings.file);
    } else {
        // A copy, since a restart from within the callback resets responseData_ while the delegate
        // is still reading its argument.
        const std::string data = responseData_.value_or(std::string());
        delegate_.callOptional("request:receivedData:", &Delegate::requestReceivedData, *this, data);
    }
    // Unless the delegate started the request again.
    if (exchange_ == finishing) responseData_.reset();
}

void HTTPRequest::onChallenge(const Outcome& outcome) {
    auto held = std::make_shared<const Outcome>(outcome);
    // Holds the request weakly, so a challenge the delegate keeps does not keep the request alive.
    // The exchange is captured to recognise an answer that comes after a restart.
    Challenge::Responder responder = [request = weak_from_this(), exchange = exchange_, held](
                                         Challenge::Disposition disposition,
                                         const std::optional<Challenge::Credential>& credential) {
        // After the delegate's call has returned, never inside it.
        platform::Queue::main().async([request, exchange, held, disposition, credential] {
            if (auto target = request.lock())
                target->answerChallenge(exchange, *held, disposition, credential);
        });
    };
    auto challenge =
        std::make_shared<Challenge>(*outcome.challenge, offeredCredentials_, std::move(responder));
    // A delegate that takes challenges decides each one. Otherwise the first challenge, with
    // offeredCredentials_ at 0, is answered with the stored user name and password; if the server
    // refuses them, the next arrives with the count at 1 and is reported as a failed
    // authentication or cancelled.
    if (delegate_.respondsTo("request:receivedChallenge:")) {
        delegate_.callOptional("request:receivedChallenge:", &Delegate::requestReceivedChallenge, *this,
                               challenge);
    } else if (offeredCredentials_ > 0) {
        if (delegate_.respondsTo("request:authenticationFailed:")) {
            // A delegate that neither answers nor keeps the challenge cancels it, as its
            // destructor runs when the last pointer goes.
            delegate_.callOptional("request:authenticationFailed:", &Delegate::requestAuthenticationFailed,
                                   *this, challenge);
        } else {
            challenge->cancel();
        }
    } else {
        challenge->useCredential({username_, password_});
    }
}

void HTTPRequest::answerChallenge(const std::shared_ptr<Exchange>& exchange, const Outcome& held,
                                  Challenge::Disposition disposition,
                                  const std::optional<Challenge::Credential>& credential) {
    // Drops an answer meant for an earlier start, or for a request that has already ended.
    if (exchange != exchange_ || !inProgress_) return;
    auto self = shared_from_this();
    switch (disposition) {
        case Challenge::Disposition::UseCredential: {
            // Starts from the settings fixed at start(), so changes made to the request since then
            // do not affect the retry.
            HTTPTransfer::Settings settings = exchange->settings;
            settings.credential = credential;
            settings.credentialMethod = held.challenge->authenticationMethod;
            // Counted when offered, so a following challenge reports this credential in
            // previousFailureCount().
            ++offeredCredentials_;
            if (!launch(std::move(settings))) fail(503, std::nullopt);
            return;
        }
        case Challenge::Disposition::ContinueWithoutCredential:
            if (!launchDelivery(held)) fail(503, std::nullopt);
            return;
        case Challenge::Disposition::Cancel:
            fail(500, platform::URLError::make(platform::URLError::kUserCancelledAuthentication,
                                               "The authentication was cancelled"));
            return;
    }
}

// Sets the status and clears inProgress_ before the call, so the delegate can read the status and
// start the request again from within it.
void HTTPRequest::fail(long status, const std::optional<platform::Error>& error) {
    responseStatusCode_ = status;
    inProgress_ = false;
    const auto failing = exchange_;
    delegate_.callOptional("request:failed:", &Delegate::requestFailed, *this, error);
    // After such a restart responseData_ belongs to the new start, and resetting it would lose
    // that start's body.
    if (exchange_ == failing) responseData_.reset();
}
