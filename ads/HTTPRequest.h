#pragma once
// A small HTTP(S) client for one request and one delegate: the answer is
// collected in memory and handed over whole (whatever its status: the
// delegate judges it), or written to a file. The ad settings are fetched with
// it when the host supplies an address.
//
//   auto request = HTTPRequest::requestWithURL(*platform::URL::URLWithString(address), "GET");
//   request->setDelegate(delegate);
//   request->start();   // the delegate hears of it on the main queue
//
// Every request sends "Content-Type" (contentType(), "text/plain;
// charset=utf-8" unless changed), then the headers added, then, with a body,
// "Content-Length". Addresses are http or https only, TLS peers and host names
// are always verified, and redirects are followed (at most 10). The time-out
// bounds the wait for the connection and then for each next byte; it counts
// in whole seconds (at least one).
//
// A start lasts until the request ends or fails: starting again meanwhile does
// nothing; starting after the end runs the request anew with the same settings.
// Outcomes:
//   - requestReceivedData (in memory) or requestFileDownloaded (to a file);
//   - requestFailed with no error and status 503 when the address is not an
//     http or https address;
//   - requestFailed with an error of the platform's URL domain and status 500
//     after a transport failure (-1001 for the time-out), a file that cannot
//     be created (-3000) or written (-3003), an answer in memory larger than
//     16 MiB (-1103), or a cancelled challenge (-1012);
//   - requestFailed with no error when a file's length differs from the
//     announced one.
// A file of a failed or abandoned download is removed: only a whole answer
// is left at the path.
//
// Authentication. A Basic or Digest 401 answer over HTTPS from the host asked
// becomes a challenge (HTTPAuthenticationChallenge.h): handed to the delegate
// when it implements requestReceivedChallenge; else, after a refused
// credential, to requestAuthenticationFailed or cancelled; else answered with
// username() and password(). Any other 401 is delivered as an answer.
//
// Threads: create, set up and start a request on the main queue; the transfer
// runs on a thread of its own and the delegate is called on the main queue.
// Dropping the last reference stops the transfer (within a second) and no
// delegate call follows. Nothing throws but std::bad_alloc.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ads/HTTPRequestDelegate.h"
#include "ads/HTTPTransfer.h"
#include "platform/WeakDelegate.h"
#include "platform/text/URL.h"

class HTTPRequest : public std::enable_shared_from_this<HTTPRequest> {
    struct Passkey {};

public:
    static constexpr std::chrono::seconds kDefaultTimeout{10};
    static constexpr const char* kDefaultMethod = "PUT";
    static constexpr const char* kDefaultContentType = "text/plain; charset=utf-8";

    // The request as the transport sends it; its method may be changed before a start.
    struct URLRequest {
        platform::URL URL;
        std::string HTTPMethod;
        std::chrono::seconds timeoutInterval;
    };

    static std::shared_ptr<HTTPRequest> requestWithURL(const platform::URL& url,
                                                       std::string method = kDefaultMethod);
    static std::shared_ptr<HTTPRequest> initWithURL(const platform::URL& url,
                                                    std::chrono::seconds timeout = kDefaultTimeout,
                                                    std::string method = kDefaultMethod);

    HTTPRequest(Passkey, const platform::URL& url, std::chrono::seconds timeout, std::string method);
    ~HTTPRequest();
    HTTPRequest(const HTTPRequest&) = delete;
    HTTPRequest& operator=(const HTTPRequest&) = delete;

    const platform::URL& URL() const { return request_.URL; }
    URLRequest& request() { return request_; }

    // A later value for the same name replaces the earlier.
    void addRequestHeader(const std::string& name, const std::string& value) { headers_[name] = value; }
    const std::map<std::string, std::string>& headers() const { return headers_; }

    const std::string& contentType() const { return contentType_; }
    void setContentType(std::string type) { contentType_ = std::move(type); }

    // The credential that answers a challenge when the delegate does not.
    const std::string& username() const { return username_; }
    void setUsername(std::string username) { username_ = std::move(username); }
    const std::string& password() const { return password_; }
    void setPassword(std::string password) { password_ = std::move(password); }

    const std::optional<std::string>& bodyContent() const { return bodyContent_; }
    void setBodyContent(std::optional<std::string> body) { bodyContent_ = std::move(body); }

    // Writes the answer to `path` instead of keeping it, and removes any file there now.
    void setSaveToStream(const std::filesystem::path& path);
    const std::optional<std::filesystem::path>& saveToStream() const { return saveToStream_; }

    // The answer collected so far when it is not written to a file; none
    // after the delegate has had it.
    const std::optional<std::string>& responseData() const { return responseData_; }
    // The answer's status; 503 when no connection could be made, 500 after a failure.
    long responseStatusCode() const { return responseStatusCode_; }
    bool inProgress() const { return inProgress_; }
    // The length the answer announced; -1 when unknown.
    std::int64_t responseSize() const { return responseSize_; }

    void setDelegate(platform::WeakDelegate<HTTPRequestDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const platform::WeakDelegate<HTTPRequestDelegate>& delegate() const { return delegate_; }

    void start();

    // Trusts the authorities of this PEM file instead of the system's (tests of the loopback server).
    void setCertificateAuthorityFileForTesting(std::string file) {
        certificateAuthorityFile_ = std::move(file);
    }

private:
    class Exchange;
    friend class Exchange;

    // False when no thread could be started for the transfer.
    bool launch(HTTPTransfer::Settings settings);
    bool launchDelivery(const HTTPTransfer::Outcome& held);
    HTTPTransfer::Settings transferSettings() const;

    // Events of the current start, on the main queue.
    void onResponse(const HTTPURLResponse& response);
    void onData(const std::string& piece);
    void onReceived(std::int64_t received, std::int64_t total);
    void onSent(std::int64_t sent, std::int64_t total);
    void onFinished(const HTTPTransfer::Outcome& outcome);
    void onChallenge(const HTTPTransfer::Outcome& outcome);
    void answerChallenge(const std::shared_ptr<Exchange>& exchange, const HTTPTransfer::Outcome& held,
                         HTTPAuthenticationChallenge::Disposition disposition,
                         const std::optional<HTTPAuthenticationChallenge::Credential>& credential);
    void fail(long status, const std::optional<platform::Error>& error);

    URLRequest request_;
    std::map<std::string, std::string> headers_;
    std::string contentType_ = kDefaultContentType;
    std::string username_;
    std::string password_;
    std::optional<std::string> bodyContent_;
    std::optional<std::filesystem::path> saveToStream_;
    std::string certificateAuthorityFile_;

    std::optional<std::string> responseData_;
    long responseStatusCode_ = 0;
    bool inProgress_ = false;
    std::int64_t responseSize_ = -1;
    std::int64_t receivedCount_ = 0;
    int offeredCredentials_ = 0;  // by this start
    platform::WeakDelegate<HTTPRequestDelegate> delegate_;
    // The start under way; its events are told apart from those of an earlier start.
    std::shared_ptr<Exchange> exchange_;
};
