/*
 * Runs one HTTP exchange on the calling thread through libcurl and reports its progress and its
 * end to an Events object. libcurl's header, body and progress callbacks reach a per-run state,
 * which waits for the final head and then either passes the answer to a writer or holds back a 401
 * challenge in memory. The writer sends the answer to a file or on to the Events, and removes a
 * file that does not end whole. A callback that stops the transfer can only return a code to
 * libcurl, so the reason is kept aside and read once the blocking perform call returns. A held
 * answer can later be replayed through the same kind of writer.
 */
#include "ads/HTTPTransfer.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/Log.h"
#include "platform/curl/CurlEasy.h"
#include "platform/curl/CurlReceived.h"
#include "platform/curl/CurlSetup.h"
#include "platform/curl/CurlSlist.h"
#include "platform/curl/CurlTimeLimits.h"
#include "platform/curl/CurlURLError.h"
#include "platform/curl/CurlUrl.h"
#include "platform/device/AppInfo.h"
#include "platform/runloop/RunCatching.h"
#include "platform/text/Text.h"

namespace {

namespace URLError = platform::URLError;
using AuthenticationMethod = HTTPAuthenticationChallenge::AuthenticationMethod;
using Outcome = HTTPTransfer::Outcome;

// The error may be empty: a file whose length differs from the announced one fails without one.
Outcome failure(std::optional<platform::Error> error) {
    Outcome outcome;
    outcome.kind = Outcome::Kind::Failed;
    outcome.error = std::move(error);
    return outcome;
}

// Where an answer goes: the settings' file, or the Events in pieces. Removes a
// file that was not ended whole.
class AnswerWriter {
public:
    AnswerWriter(const HTTPTransfer::Settings& settings, HTTPTransfer::Events& events)
        : settings_(settings), events_(events) {}
    // Covers the paths that reach neither end() nor fail(), such as a cancelled run or an
    // exception; after either of those two there is nothing left to discard.
    ~AnswerWriter() { discardFile(); }
    AnswerWriter(const AnswerWriter&) = delete;
    AnswerWriter& operator=(const AnswerWriter&) = delete;

    // The head arrived. False when the file cannot be created (error() says so).
    bool begin(const HTTPURLResponse& response) {
        events_.response(response);
        expected_ = response.expectedContentLength;
        if (!settings_.file) return true;
        // An existing file is emptied here. If opening fails, fileOpen_ stays false, so
        // discardFile() leaves whatever is at the path alone.
        file_.open(*settings_.file, std::ios::binary | std::ios::trunc);
        if (!file_) {
            platform::log("Error creating file @ %s", settings_.file->c_str());
            error_ = URLError::make(URLError::kCannotCreateFile, "The file could not be created");
            return false;
        }
        fileOpen_ = true;
        return true;
    }

    // False when the piece cannot be kept (error() says why).
    bool write(std::string_view piece) {
        if (fileOpen_) {
            if (!file_.write(piece.data(), static_cast<std::streamsize>(piece.size()))) {
                error_ = URLError::make(URLError::kCannotWriteToFile, "The file could not be written");
                return false;
            }
        } else {
            // The limit is checked before the piece is passed on, and a total of exactly 16 MiB
            // (16,777,216 bytes) is still accepted. With 16,777,000 bytes received, a piece of 216
            // fits and one of 217 is refused.
            if (static_cast<std::size_t>(received_) + piece.size() > HTTPTransfer::kMaximumAnswerSize) {
                error_ = URLError::make(URLError::kDataLengthExceedsMaximum, "The answer is too large");
                return false;
            }
            events_.data(std::string(piece));
        }
        // Counted only after the piece was taken, since end() compares this total with the
        // announced length.
        received_ += static_cast<std::int64_t>(piece.size());
        events_.received(received_, expected_);
        return true;
    }

    // The answer came whole from the server's side.
    Outcome end() {
        // For an answer kept in memory the pieces have already gone to the Events, and no length
        // is compared here.
        if (!fileOpen_) return Outcome{};
        // The stream buffers its output, so a full disk may show only when close() flushes; the
        // state is therefore tested after closing, before the file counts as whole.
        file_.close();
        if (!file_) {
            discardFile();
            return failure(URLError::make(URLError::kCannotWriteToFile, "The file could not be written"));
        }
        // -1 means that no length was announced, so any length is accepted. With 1000 announced
        // and 900 received, the file is removed and the failure carries no error.
        if (expected_ != -1 && expected_ != received_) {
            discardFile();
            return failure(std::nullopt);
        }
        fileOpen_ = false;  // complete: kept
        return Outcome{};
    }

    // The file is removed before the outcome is returned, so it is already gone when the Events
    // hear of the failure.
    Outcome fail(platform::Error error) {
        discardFile();
        return failure(std::move(error));
    }

    const std::optional<platform::Error>& error() const { return error_; }

private:
    // Clearing the flag first makes a second call do nothing. The file is closed before removal
    // because some systems refuse to remove an open file, and the error_code overload keeps
    // remove() from throwing out of the destructor.
    void discardFile() noexcept {
        if (!fileOpen_) return;
        fileOpen_ = false;
        file_.close();
        std::error_code ignored;
        std::filesystem::remove(*settings_.file, ignored);
    }

    // Both references are borrowed, so the settings and the events must outlive the writer.
    const HTTPTransfer::Settings& settings_;
    HTTPTransfer::Events& events_;
    std::ofstream file_;
    bool fileOpen_ = false;
    std::int64_t received_ = 0;
    std::int64_t expected_ = -1;
    std::optional<platform::Error> error_;
};

// The state of one run, reached by libcurl's callbacks.
class Transfer {
public:
    Transfer(const HTTPTransfer::Settings& settings, HTTPTransfer::Events& events)
        : settings_(settings),
          events_(events),
          writer_(settings, events),
          timeLimits_(std::max(settings.timeout, std::chrono::seconds(1)),
                      platform::Clock::Duration::zero()) {}

    void run() {
        platform::curl::CurlSetup setup;
        setup.userAgent = platform::AppInfo::executableName() + "/" + platform::AppInfo::shortVersion();
        // At least 1, because libcurl reads a connect time-out of 0 as its own long default, not
        // as no wait.
        setup.connectTimeoutSeconds = std::max<long>(1, static_cast<long>(settings_.timeout.count()));
        // The silence is watched by timeLimits_, on the process clock, instead of by libcurl.
        setup.lowSpeedLimitBytesPerSecond = 0;
        setup.applyDefaults(easy_, settings_.url);
        if (!settings_.certificateAuthorityFile.empty()) {
            easy_.setOption(CURLOPT_CAINFO, settings_.certificateAuthorityFile.c_str());
        }
        easy_.setOption(CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        easy_.setOption(CURLOPT_HEADERDATA, static_cast<void*>(this));
        easy_.setOption(CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        easy_.setOption(CURLOPT_WRITEDATA, static_cast<void*>(this));
        easy_.setOption(CURLOPT_NOPROGRESS, 0L);
        easy_.setOption(CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
        easy_.setOption(CURLOPT_XFERINFODATA, static_cast<void*>(this));

        // libcurl keeps only a pointer to this list, so it has to stay alive until perform() has
        // returned.
        platform::curl::CurlSlist headers;
        for (const std::string& line : settings_.headerLines) headers.append(line.c_str());
        // No waiting for "100 Continue" before a large body: not every server sends it.
        headers.append("Expect:");
        easy_.setOption(CURLOPT_HTTPHEADER, headers.get());
        setMethodAndBody();
        if (settings_.credential) {
            easy_.setOption(CURLOPT_HTTPAUTH, settings_.credentialMethod == AuthenticationMethod::HTTPDigest
                                                  ? static_cast<long>(CURLAUTH_DIGEST)
                                                  : static_cast<long>(CURLAUTH_BASIC));
            easy_.setOption(CURLOPT_USERNAME, settings_.credential->user.c_str());
            easy_.setOption(CURLOPT_PASSWORD, settings_.credential->password.c_str());
        }

        // Started right before the transfer, so that the time spent on the set-up above is not
        // counted as silence.
        timeLimits_.start();
        const CURLcode code = easy_.perform();
        // Nothing may be reported after a cancellation, not even the end; the writer's destructor
        // removes a partial file.
        if (events_.cancelled()) return;
        if (code != CURLE_OK) {
            // A callback that refuses makes libcurl report only a general write or abort error.
            // The reason kept by the callback comes first, then the writer's, and libcurl's own
            // result is used when neither is set.
            const auto& refused = refusal_ ? refusal_ : writer_.error();
            events_.finished(
                writer_.fail(refused ? *refused : URLError::fromCurlResult(code, easy_.errorBuffer())));
            return;
        }
        // onBody() starts the answer at its first bytes, so an answer without a body (a HEAD, a
        // 204) is still in the Head phase here and has to be started now.
        if (phase_ == Phase::Head && !startAnswer()) {
            events_.finished(writer_.fail(*writer_.error()));
            return;
        }
        // The writer was never begun for a held answer: no response or data event has been sent
        // and the settings' file is untouched, which lets deliver() replay the answer from its
        // start.
        if (phase_ == Phase::Holding) {
            Outcome held;
            held.kind = Outcome::Kind::Challenged;
            held.challenge = challenge_;
            held.heldResponse = std::move(heldResponse_);
            held.heldBody = std::move(heldBody_);
            events_.finished(std::move(held));
            return;
        }
        events_.finished(writer_.end());
    }

private:
    // Head lasts until the final answer's head is examined; startAnswer() then moves once to
    // Delivering or Holding, and the phase does not change again.
    enum class Phase { Head, Delivering, Holding };

    void setMethodAndBody() {
        const std::string& method = settings_.method;
        if (method == "HEAD") {
            easy_.setOption(CURLOPT_NOBODY, 1L);
        } else if (method == "GET" && !settings_.body) {
            easy_.setOption(CURLOPT_HTTPGET, 1L);
        } else {
            // Other methods always carry a length, 0 without a body, so that no server waits for one.
            const std::string body = settings_.body.value_or(std::string());
            // The size must be set before the body: COPYPOSTFIELDS copies at once, using this
            // size, and without it would stop at the first zero byte. The copy is needed because
            // `body` ends with this block.
            easy_.setOption(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            easy_.setOption(CURLOPT_COPYPOSTFIELDS, body.c_str());
            // Setting the post fields already makes the request a POST; other methods, including a
            // GET with a body, only replace the word sent.
            if (method != "POST") easy_.setOption(CURLOPT_CUSTOMREQUEST, method.c_str());
        }
    }

    // The head of the final answer is in: hold it back as a challenge, or hand it on.
    bool startAnswer() {
        HTTPURLResponse response;
        response.statusCode = easy_.responseCode();
        curl_off_t length = -1;
        if (curl_easy_getinfo(easy_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
            length = -1;
        response.expectedContentLength = length;
        const char* effective = nullptr;
        curl_easy_getinfo(easy_.get(), CURLINFO_EFFECTIVE_URL, &effective);
        // After redirects this is the last address, not the one asked; challengeOf() relies on
        // that difference.
        response.URL = effective ? effective : settings_.url;
        response.allHeaderFields = std::move(headers_);
        // A moved-from vector has unspecified contents, so it is emptied explicitly.
        headers_.clear();

        challenge_ = challengeOf(response);
        if (challenge_) {
            phase_ = Phase::Holding;
            heldResponse_ = std::move(response);
            return true;
        }
        // Set before begin(), so that a refused file is not taken for an answer still to be
        // started.
        phase_ = Phase::Delivering;
        return writer_.begin(response);
    }

    // A Basic or Digest 401 over HTTPS from the host that was asked (Digest when both are offered).
    std::optional<HTTPAuthenticationChallenge::ProtectionSpace> challengeOf(const HTTPURLResponse& response) {
        // With no value returned, the 401 goes through the writer like any other answer.
        if (response.statusCode != 401) return std::nullopt;
        long offered = 0;
        if (curl_easy_getinfo(easy_.get(), CURLINFO_HTTPAUTH_AVAIL, &offered) != CURLE_OK)
            return std::nullopt;
        AuthenticationMethod method;
        // The value is a bit mask of the schemes offered. Digest is tested first because it does
        // not send the password itself, as Basic does.
        if (offered & CURLAUTH_DIGEST) {
            method = AuthenticationMethod::HTTPDigest;
        } else if (offered & CURLAUTH_BASIC) {
            method = AuthenticationMethod::HTTPBasic;
        } else {
            return std::nullopt;
        }
        auto asked = platform::curl::CurlUrl::parse(settings_.url);
        auto answered = platform::curl::CurlUrl::parse(response.URL);
        // Both ends must be https and name the same host, so a redirect to another host, or from
        // http to https, yields no challenge and its 401 is delivered as an answer.
        if (!asked || !answered || answered->scheme() != "https" || asked->scheme() != "https" ||
            !answered->host() || answered->host() != asked->host()) {
            return std::nullopt;
        }
        return HTTPAuthenticationChallenge::ProtectionSpace{.protocol = "https",
                                                            .host = *answered->host(),
                                                            .port = answered->port(),
                                                            .authenticationMethod = method};
    }

    // libcurl calls this once per header line. Exceptions must not pass through its C code, so
    // they become a return of 0, which differs from the byte count and ends the transfer.
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) noexcept {
        auto* self = static_cast<Transfer*>(user);
        const std::size_t bytes = size * count;
        self->arrived_ += bytes;
        try {
            const std::string_view line(data, bytes);
            // Each answer (a redirect's, an interim one) starts with its status line.
            if (line.starts_with("HTTP/")) {
                self->headers_.clear();
            } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
                // Only the first colon splits the line, so a value such as a time 12:30:00 stays
                // whole. The blank line that ends a head has no colon and is skipped.
                self->headers_.emplace_back(platform::trimmed(line.substr(0, colon)),
                                            platform::trimmed(line.substr(colon + 1)));
            }
        } catch (const std::exception&) {
            return 0;
        }
        return bytes;
    }

    // Returns the byte count to go on, or 0 to end the transfer, with the reason left in refusal_
    // or in the writer for run() to pick up.
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) noexcept {
        auto* self = static_cast<Transfer*>(user);
        const std::size_t bytes = size * count;
        self->arrived_ += bytes;
        try {
            if (self->phase_ == Phase::Head && !self->startAnswer()) return 0;
            if (self->phase_ == Phase::Holding) {
                // Held bytes bypass the writer and its limit, so the same limit is applied here.
                if (self->heldBody_.size() + bytes > HTTPTransfer::kMaximumAnswerSize) {
                    self->refusal_ =
                        URLError::make(URLError::kDataLengthExceedsMaximum, "The answer is too large");
                    return 0;
                }
                self->heldBody_.append(data, bytes);
                return bytes;
            }
            return self->writer_.write(std::string_view(data, bytes)) ? bytes : 0;
        } catch (const std::exception& error) {
            self->refusal_ = URLError::make(URLError::kUnknown, error.what());
            return 0;
        }
    }

    // libcurl calls this about once a second even when no bytes move, which is how a cancellation
    // or a silent server is noticed without traffic.
    static int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t uploadTotal,
                          curl_off_t uploaded) noexcept {
        auto* self = static_cast<Transfer*>(user);
        // Non-zero aborts the transfer.
        if (self->events_.cancelled() || platform::curl::CurlReceived::abandoned()) return 1;
        // Bytes going out count as much as bytes coming in: a long upload is not silence.
        if (self->timeLimits_.passed(self->arrived_ +
                                     static_cast<std::size_t>(std::max<curl_off_t>(uploaded, 0)))) {
            try {
                self->refusal_ = URLError::make(URLError::kTimedOut, self->timeLimits_.message());
            } catch (const std::exception&) {
                // Without its message the failure is still reported, as libcurl's abort.
            }
            return 1;
        }
        // Called far more often than bytes leave, so only a count above the highest one reported
        // is passed on; a request without a body has a total of 0 and reports nothing.
        if (uploadTotal > 0 && uploaded > self->sent_) {
            self->sent_ = uploaded;
            try {
                self->events_.sent(uploaded, uploadTotal);
            } catch (const std::exception&) {
                return 1;
            }
        }
        return 0;
    }

    const HTTPTransfer::Settings& settings_;
    HTTPTransfer::Events& events_;
    AnswerWriter writer_;
    platform::curl::CurlEasy easy_;
    Phase phase_ = Phase::Head;
    std::vector<std::pair<std::string, std::string>> headers_;  // of the answer being read
    std::optional<HTTPAuthenticationChallenge::ProtectionSpace> challenge_;
    HTTPURLResponse heldResponse_;
    std::string heldBody_;
    std::optional<platform::Error> refusal_;  // why a callback of ours ended the transfer
    platform::curl::CurlTimeLimits timeLimits_;
    std::size_t arrived_ = 0;  // header and body bytes, as they came
    curl_off_t sent_ = 0;
};

// Turns an exception from `work` into a failed outcome. The objects of `work` are destroyed before
// the handler runs, so a partial file is gone before finished() is called. Building or reporting
// the failure may throw as well, hence the inner runCatching.
template <class Work>
void reportingFailures(HTTPTransfer::Events& events, Work work) noexcept {
    try {
        work();
    } catch (const std::exception& error) {
        platform::runCatching("HTTPTransfer", [&] {
            if (!events.cancelled())
                events.finished(failure(URLError::make(URLError::kUnknown, error.what())));
        });
    } catch (...) {
        platform::runCatching("HTTPTransfer", [&] {
            if (!events.cancelled()) events.finished(failure(URLError::make(URLError::kUnknown, "failed")));
        });
    }
}

}  // namespace

void HTTPTransfer::run(const Settings& settings, Events& events) noexcept {
    reportingFailures(events, [&] { Transfer(settings, events).run(); });
}

// Replays a held answer without any network traffic: the whole body is one piece, and an empty
// body produces no data or received event. The settings decide again between file and memory.
void HTTPTransfer::deliver(const Settings& settings, const HTTPURLResponse& response, const std::string& body,
                           Events& events) noexcept {
    reportingFailures(events, [&] {
        AnswerWriter writer(settings, events);
        if (events.cancelled()) return;
        if (!writer.begin(response) || (!body.empty() && !writer.write(body))) {
            events.finished(writer.fail(*writer.error()));
            return;
        }
        events.finished(writer.end());
    });
}
