// HTTPRequest against the loopback server: what it sends, how every answer
// reaches the delegate, downloads to a file, time-outs and challenges.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ads/HTTPRequest.h"
#include "platform/curl/CurlURLError.h"
#include "platform/runloop/RunLoop.h"
#include "platform/runloop/ScopedClock.h"
#include "platform/runloop/VirtualClock.h"
#include "tests/support/ScopedConsoleCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"

namespace {

using namespace std::chrono_literals;
using Challenge = HTTPAuthenticationChallenge;
using zkxtest::Answer;
using zkxtest::RecordedRequest;
using zkxtest::TestServer;
namespace URLError = platform::URLError;

// Records every call as a line; implements every operation unless told otherwise.
class RecordingDelegate : public HTTPRequestDelegate {
public:
    // Selectors the delegate denies implementing, spelled as in "request:receivedChallenge:". The
    // transparent std::less<> lets respondsToSelector look up a string_view without first building
    // a string.
    std::set<std::string, std::less<>> refused;
    // Answers a challenge on the test's behalf. Left empty, the challenge is only recorded.
    std::function<void(const std::shared_ptr<Challenge>&)> onChallenge;

    std::vector<std::string> calls;
    // data, file and failed are the three outcomes that finished() looks at. They stay set until
    // reset, so a test that starts a request again with the same delegate must clear the old
    // outcome first.
    std::optional<std::string> data;
    std::optional<std::filesystem::path> file;
    bool failed = false;
    // Kept apart from failed because a request may fail without an error, as it does for a file
    // URL.
    std::optional<platform::Error> error;
    // Filled by both challenge callbacks in order of arrival, so a 1 with no 0 before it means
    // that only the authentication-failed call was made.
    std::vector<int> previousFailureCounts;

    bool finished() const { return data || file || failed; }

    bool respondsToSelector(std::string_view selector) const override { return !refused.contains(selector); }

    void requestInitialized(HTTPRequest&, const platform::URL&) override { calls.push_back("initialized"); }
    void requestConnected(HTTPRequest&, const HTTPURLResponse& response) override {
        calls.push_back("connected " + std::to_string(response.statusCode));
    }
    void requestFailed(HTTPRequest&, const std::optional<platform::Error>& failure) override {
        calls.push_back("failed");
        failed = true;
        error = failure;
    }
    void requestReceivedData(HTTPRequest& request, const std::string& body) override {
        calls.push_back("data");
        // The body must still be readable from the request during this call, and the request must
        // already count as ended. The request drops the body afterwards.
        EXPECT_EQ(request.responseData(), body);
        EXPECT_FALSE(request.inProgress());
        data = body;
    }
    void requestFileDownloaded(HTTPRequest&, const std::filesystem::path& path) override {
        calls.push_back("file");
        file = path;
    }
    void requestReceivedChallenge(HTTPRequest&, const std::shared_ptr<Challenge>& challenge) override {
        calls.push_back("challenge");
        previousFailureCounts.push_back(challenge->previousFailureCount());
        // With no handler the callback returns without answering. The request then has to end by
        // itself, with the cancelled-authentication error.
        if (onChallenge) onChallenge(challenge);
    }
    void requestAuthenticationFailed(HTTPRequest&, const std::shared_ptr<Challenge>& challenge) override {
        calls.push_back("authentication failed");
        previousFailureCounts.push_back(challenge->previousFailureCount());
        // Cancelling is what brings the request to its end here: it fails with
        // kUserCancelledAuthentication, and the waiting test sees an outcome.
        challenge->cancel();
    }
    void requestReceivedTotal(HTTPRequest& request, std::int64_t received, std::int64_t total) override {
        calls.push_back("received " + std::to_string(received) + "/" + std::to_string(total));
        // Progress is reported while the request still runs, in contrast to the data callback,
        // where it has ended.
        EXPECT_TRUE(request.inProgress());
    }
    void requestSentTotal(HTTPRequest&, std::int64_t sent, std::int64_t total) override {
        calls.push_back("sent " + std::to_string(sent) + "/" + std::to_string(total));
    }
};

class HTTPRequestTest : public ::testing::Test {
protected:
    // Builds a request bound to whatever delegate_ holds at this moment, so a test that wants a
    // fresh or specially prepared delegate must replace delegate_ before calling this. The method
    // defaults to GET here, while HTTPRequest itself falls back to PUT when none is given.
    std::shared_ptr<HTTPRequest> make(const TestServer& server, const std::string& path,
                                      std::chrono::seconds timeout = HTTPRequest::kDefaultTimeout,
                                      const std::string& method = "GET") {
        auto request =
            HTTPRequest::initWithURL(*platform::URL::URLWithString(server.url(path)), timeout, method);
        request->setDelegate(delegate_);
        // Makes the HTTPS test server's certificate acceptable. A request built without this line
        // fails in the handshake with kServerCertificateUntrusted.
        request->setCertificateAuthorityFileForTesting(TestServer::certificateFile());
        return request;
    }

    void runUntilFinished() {
        // The lambda reads delegate_ afresh at each check, so it follows the current delegate. A
        // failed ASSERT leaves only this helper, and the calling test carries on with its own
        // checks.
        ASSERT_TRUE(platform::RunLoop::runUntil([&] { return delegate_->finished(); }, 20s));
    }

    std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
};

TEST_F(HTTPRequestTest, AnAnswerOfAnyStatusReachesTheDataCallback) {
    TestServer server;
    server.on("GET", "/missing", Answer::text("x", 404));
    auto request = make(server, "/missing");
    request->start();
    runUntilFinished();
    // A 404 is no failure: the one-byte body gives "received 1/1" and goes to the data callback
    // like any other answer.
    EXPECT_EQ(delegate_->calls,
              (std::vector<std::string>{"initialized", "connected 404", "received 1/1", "data"}));
    EXPECT_EQ(delegate_->data, "x");
    EXPECT_EQ(request->responseStatusCode(), 404);
    EXPECT_EQ(request->responseSize(), 1);
    EXPECT_FALSE(request->responseData());  // handed over, then dropped
}

TEST_F(HTTPRequestTest, SendsItsMethodHeadersAndBody) {
    TestServer server;
    const platform::URL url = *platform::URL::URLWithString(server.url("/echo"));
    // The first two cases name no method and expect PUT. A case without a body holds nullopt,
    // which differs from an empty string when passed to setBodyContent but is compared as "" on
    // the server's side.
    struct Case {
        const char* name;
        std::shared_ptr<HTTPRequest> request;
        std::optional<std::string> body;
        const char* method;
    } cases[] = {
        {"class operation", HTTPRequest::requestWithURL(url), std::nullopt, "PUT"},
        {"creation", HTTPRequest::initWithURL(url), std::nullopt, "PUT"},
        {"explicit GET", HTTPRequest::requestWithURL(url, "GET"), std::nullopt, "GET"},
        {"POST with a body", HTTPRequest::initWithURL(url, 5s, "POST"), "{\"a\":1}", "POST"},
        {"PUT with a body", HTTPRequest::requestWithURL(url), "héllo", "PUT"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one server and one path, so the record is emptied for the count of
        // exactly one request to hold.
        server.clearRequests();
        server.on(c.method, "/echo", Answer::text("ok"));
        delegate_ = std::make_shared<RecordingDelegate>();
        c.request->setDelegate(delegate_);
        // The same header is added twice to show that the later value replaces the earlier one:
        // the server must see "ads", not "first" or a joined list.
        c.request->addRequestHeader("X-Client", "first");
        c.request->addRequestHeader("X-Client", "ads");
        c.request->setBodyContent(c.body);
        c.request->start();
        runUntilFinished();
        EXPECT_EQ(delegate_->data, "ok");
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, c.method);
        EXPECT_EQ(requests[0].header("Content-Type"), "text/plain; charset=utf-8");
        EXPECT_EQ(requests[0].header("X-Client"), "ads");
        EXPECT_EQ(requests[0].body, c.body.value_or(""));
        if (c.body) {
            // The length counts bytes, not characters: "héllo" has five characters but takes six
            // bytes in UTF-8, so the header must say 6.
            EXPECT_EQ(requests[0].header("Content-Length"), std::to_string(c.body->size()));
        }
    }

    // The caller's content type and a changed method.
    delegate_ = std::make_shared<RecordingDelegate>();
    auto request = make(server, "/echo");
    request->setContentType("application/json");
    // The method is changed on the underlying request after creation, and start() must use the new
    // value in place of the GET given by make().
    request->request().HTTPMethod = "DELETE";
    server.on("DELETE", "/echo", Answer::text("gone"));
    server.clearRequests();
    request->start();
    runUntilFinished();
    EXPECT_EQ(delegate_->data, "gone");
    EXPECT_EQ(server.requests().at(0).header("Content-Type"), "application/json");
}

TEST_F(HTTPRequestTest, AStartBeforeTheEndSendsNothingAndOneAfterItRunsAnew) {
    TestServer server;
    server.on("GET", "/once", Answer::text("a"));
    auto request = make(server, "/once");
    request->start();
    EXPECT_TRUE(request->inProgress());
    // The second start comes before the run loop has delivered an outcome. It must neither send a
    // request nor call "initialized" again.
    request->start();
    runUntilFinished();
    EXPECT_FALSE(request->inProgress());
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(std::count(delegate_->calls.begin(), delegate_->calls.end(), "initialized"), 1);

    // Without this reset finished() would still be true from the first run, and the wait below
    // would return before the second answer came.
    delegate_->data.reset();
    request->start();
    runUntilFinished();
    EXPECT_EQ(delegate_->data, "a");
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(HTTPRequestTest, DownloadsToAFileOnlyWhenTheWholeAnswerArrives) {
    TestServer server;
    zkxtest::TempDir dir;
    const std::string ten = "0123456789";
    // The third case promises 10 bytes and delivers 5, so the transfer ends short. The second
    // announces no length, and its end alone must be enough to count as complete.
    struct Case {
        const char* name;
        Answer answer;
        bool downloaded;
    } cases[] = {
        {"announced length", Answer::text(ten), true},
        {"no length announced", Answer{.body = ten, .streamed = true}, true},
        {"announced 10, cut at 5", Answer{.body = ten.substr(0, 5), .contentLength = 10}, false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("GET", "/file", c.answer);
        const auto path = dir / "answer.bin";
        // The temporary stream closes at the end of the statement, so the old content is on disk
        // before the request is given the path.
        std::ofstream(path) << "old";
        delegate_ = std::make_shared<RecordingDelegate>();
        auto request = make(server, "/file");
        request->setSaveToStream(path);
        // Setting the path already removes an existing file, before anything is sent. A leftover
        // from an earlier run can therefore not pass for a finished download.
        EXPECT_FALSE(std::filesystem::exists(path));
        request->start();
        runUntilFinished();
        // In a download the bytes go to the file, so the request holds no body in memory, whether
        // it succeeds or fails.
        EXPECT_FALSE(request->responseData());
        if (c.downloaded) {
            EXPECT_EQ(delegate_->file, path);
            std::stringstream content;
            content << std::ifstream(path).rdbuf();
            EXPECT_EQ(content.str(), ten);
        } else {
            EXPECT_TRUE(delegate_->failed);
            // The five bytes that did arrive must not stay behind as a file that looks complete.
            EXPECT_FALSE(std::filesystem::exists(path));
        }
    }

    // A file that cannot be created fails the download.
    server.on("GET", "/file", Answer::text(ten));
    delegate_ = std::make_shared<RecordingDelegate>();
    auto request = make(server, "/file");
    // The parent folder does not exist, and the request does not create it, so opening the file
    // fails.
    request->setSaveToStream(dir / "no such folder" / "answer.bin");
    // Set up before start() so that the message about the file is caught whenever it is written.
    zkxtest::ScopedConsoleCapture console;
    request->start();
    runUntilFinished();
    ASSERT_TRUE(delegate_->error);
    EXPECT_EQ(delegate_->error->code, URLError::kCannotCreateFile);
    EXPECT_EQ(request->responseStatusCode(), 500);
    EXPECT_EQ(console.lines().at(0),
              "Error creating file @ " + (dir / "no such folder" / "answer.bin").string());
}

TEST_F(HTTPRequestTest, FailsWhenTheServerIsSilentForTheTimeOutOrCannotBeReached) {
    TestServer server;
    server.on("GET", "/silent", Answer::stalled());
    // The silence is measured on the process clock: moved on once the server holds the request.
    auto clock = std::make_shared<platform::VirtualClock>();
    // Installed before the request is made, so that its time-out is counted on the virtual clock
    // and the test need not wait five real seconds.
    platform::ScopedClock useClock(clock);
    auto request = make(server, "/silent", 5s);
    request->start();
    ASSERT_TRUE(server.waitForSilentAnswers(1, 20s));
    // One millisecond past the limit of 5 s given to make().
    clock->advance(5s + 1ms);
    runUntilFinished();
    ASSERT_TRUE(delegate_->error);
    EXPECT_EQ(delegate_->error->domain, "NSURLErrorDomain");
    EXPECT_EQ(delegate_->error->code, URLError::kTimedOut);
    // The server never answered, so this 500 is the request's own mark for a failure.
    EXPECT_EQ(request->responseStatusCode(), 500);
    EXPECT_FALSE(request->inProgress());

    // Not an address of the web: no connection, status 503, no error.
    delegate_ = std::make_shared<RecordingDelegate>();
    auto file = HTTPRequest::requestWithURL(platform::URL::fileURLWithPath("/etc/hostname", false), "GET");
    file->setDelegate(delegate_);
    file->start();
    // There is no wait before this check: the failure arrives inside start() itself, and
    // "initialized" is not called.
    EXPECT_EQ(delegate_->calls, std::vector<std::string>{"failed"});
    EXPECT_FALSE(delegate_->error);
    EXPECT_EQ(file->responseStatusCode(), 503);
    EXPECT_FALSE(file->inProgress());
}

TEST_F(HTTPRequestTest, DroppingTheRequestEndsItSilentlyAndRemovesItsFile) {
    TestServer server;
    zkxtest::TempDir dir;
    // The server sends 10 of 100 bytes and then stalls, which keeps the request open with a partly
    // written file.
    server.on("GET", "/slow", Answer{.body = std::string(100, 'a'), .stallAfter = 10});
    auto request = make(server, "/slow");
    request->setSaveToStream(dir / "partial");
    request->start();
    ASSERT_TRUE(platform::RunLoop::runUntil(
        [&] { return !delegate_->calls.empty() && delegate_->calls.back() == "received 10/100"; }, 20s));
    EXPECT_TRUE(std::filesystem::exists(dir / "partial"));
    // Releases the test's only reference while the transfer is still open. The file may disappear
    // a little later, so the next line runs the loop until it is gone.
    request.reset();
    EXPECT_TRUE(platform::RunLoop::runUntil([&] { return !std::filesystem::exists(dir / "partial"); }, 10s));
    EXPECT_FALSE(delegate_->finished());
}

// The test server's answer to /private: "secret" with the right Basic credential, else a challenge.
Answer basicProtected(const RecordedRequest& request) {
    // A request without the header yields an empty string here and so falls through to the 401.
    if (request.header("Authorization") == "Basic dXNlcjpwdw==") return Answer::text("secret");  // user:pw
    // The body "login" lets a test tell a 401 handed over as the answer from the "secret" of a
    // successful login.
    return Answer{.status = 401, .body = "login", .headers = {{"WWW-Authenticate", "Basic realm=\"ads\""}}};
}

class CredentialTest : public HTTPRequestTest {
protected:
    // Fetches /private with the credential user:pw and waits for the outcome.
    std::shared_ptr<HTTPRequest> fetchWithCredential(TestServer& server) {
        // The delegate must be prepared before this helper is called, since it makes, starts and
        // finishes the request in one go.
        server.on("GET", "/private", basicProtected);
        auto request = make(server, "/private");
        request->setUsername("user");
        request->setPassword("pw");
        request->start();
        runUntilFinished();
        return request;
    }
};

TEST_F(CredentialTest, OffersItsCredentialToABasicChallengeOverHttpsOnly) {
    TestServer https(TestServer::Scheme::Https);
    // With the challenge callback denied, the request answers by itself with the username and
    // password it was given.
    delegate_->refused = {"request:receivedChallenge:"};
    auto request = fetchWithCredential(https);
    EXPECT_EQ(delegate_->data, "secret");
    EXPECT_EQ(request->responseStatusCode(), 200);
    // The first request goes out without a credential and meets the 401; the second repeats it
    // with the Authorization header.
    ASSERT_EQ(https.requests().size(), 2u);
    EXPECT_EQ(https.requests()[0].header("Authorization"), "");
    // The 401 itself is not an answer of the request.
    EXPECT_EQ(std::count(delegate_->calls.begin(), delegate_->calls.end(), "connected 401"), 0);

    // A refused credential goes to the delegate's authentication-failed call, which cancels.
    delegate_->data.reset();
    request->setPassword("wrong");
    request->start();
    runUntilFinished();
    // The single 1 stands for one rejected attempt, reported by the authentication-failed call.
    // The first challenge adds no 0 because its callback is denied.
    EXPECT_EQ(delegate_->previousFailureCounts, std::vector<int>{1});
    ASSERT_TRUE(delegate_->error);
    EXPECT_EQ(delegate_->error->code, URLError::kUserCancelledAuthentication);

    // Over plain HTTP the 401 is the answer, and no credential leaves.
    TestServer http;
    delegate_ = std::make_shared<RecordingDelegate>();
    auto plain = fetchWithCredential(http);
    EXPECT_EQ(delegate_->data, "login");
    EXPECT_EQ(plain->responseStatusCode(), 401);
    // A single request shows that the 401 was not followed by a second try.
    ASSERT_EQ(http.requests().size(), 1u);
    EXPECT_EQ(http.requests()[0].header("Authorization"), "");
}

TEST_F(HTTPRequestTest, AnswersADigestChallengeWithDigestEvenWhenBasicIsOffered) {
    TestServer https(TestServer::Scheme::Https);
    https.on("GET", "/digest", [](const RecordedRequest& request) {
        // Only the scheme and the username are checked, not the computed digest, so this test
        // covers the choice of scheme and not the correctness of the hash.
        if (request.header("Authorization").starts_with("Digest username=\"user\""))
            return Answer::text("in");
        // Basic is listed first on purpose: a client that took the first scheme offered would fail
        // the test.
        return Answer{.status = 401,
                      .headers = {{"WWW-Authenticate", "Basic realm=\"ads\""},
                                  {"WWW-Authenticate", "Digest realm=\"ads\", nonce=\"n0\", qop=\"auth\""}}};
    });
    delegate_->refused = {"request:receivedChallenge:"};
    auto request = make(https, "/digest");
    request->setUsername("user");
    request->setPassword("pw");
    request->start();
    runUntilFinished();
    EXPECT_EQ(delegate_->data, "in");
    // Checks each request sent, so that a Basic credential tried before the Digest one would also
    // be noticed.
    for (const RecordedRequest& sent : https.requests()) {
        EXPECT_EQ(sent.header("Authorization").find("Basic"), std::string::npos);
    }
}

TEST_F(HTTPRequestTest, ADelegateAnswersChallengesButCannotTurnOffTlsVerification) {
    TestServer https(TestServer::Scheme::Https);
    https.on("GET", "/private", basicProtected);
    // A data of nullopt marks the case that must end in an error. Its nullptr answer becomes an
    // empty function, which the delegate does not call.
    const struct {
        const char* name;
        std::function<void(const std::shared_ptr<Challenge>&)> answer;
        std::optional<std::string> data;
    } cases[] = {
        {"credential",
         [](const auto& c) {
             c->useCredential({"user", "pw"});
         },
         "secret"},
        {"continue", [](const auto& c) { c->continueWithoutCredential(); }, "login"},
        {"left unanswered", nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delegate_ = std::make_shared<RecordingDelegate>();
        delegate_->onChallenge = c.answer;
        auto request = make(https, "/private");
        request->start();
        runUntilFinished();
        EXPECT_EQ(delegate_->data, c.data);
        // The first challenge of a request reports no earlier failures, even when the case before
        // it used a credential on the same server.
        EXPECT_EQ(delegate_->previousFailureCounts.at(0), 0);
        if (!c.data) {
            ASSERT_TRUE(delegate_->error);
            EXPECT_EQ(delegate_->error->code, URLError::kUserCancelledAuthentication);
        }
    }
    // The last request belongs to the unanswered case. Its empty header shows that the credential
    // accepted in the first case was not carried over to a later request.
    EXPECT_EQ(https.requests().back().header("Authorization"), "");

    // The test authority is not trusted: the handshake fails whatever the delegate implements.
    delegate_ = std::make_shared<RecordingDelegate>();
    // Built directly and not through make(), which would add the test authority and let the
    // handshake succeed.
    auto untrusted = HTTPRequest::requestWithURL(*platform::URL::URLWithString(https.url("/private")), "GET");
    untrusted->setDelegate(delegate_);
    untrusted->start();
    runUntilFinished();
    ASSERT_TRUE(delegate_->error);
    EXPECT_EQ(delegate_->error->code, URLError::kServerCertificateUntrusted);
    // The certificate problem is not offered to the delegate as a challenge, so the delegate has
    // no chance to accept it.
    EXPECT_EQ(std::count(delegate_->calls.begin(), delegate_->calls.end(), "challenge"), 0);
}

TEST_F(HTTPRequestTest, ReportsTheBodySent) {
    TestServer server;
    server.on("POST", "/upload", Answer::text("ok"));
    auto request = make(server, "/upload", 5s, "POST");
    request->setBodyContent(std::string(100000, 'b'));
    request->start();
    runUntilFinished();
    EXPECT_EQ(delegate_->data, "ok");
    ASSERT_FALSE(delegate_->calls.empty());
    // The number of progress reports is not fixed, so the search runs from the end and only the
    // final one is compared.
    const auto lastSent = std::find_if(delegate_->calls.rbegin(), delegate_->calls.rend(),
                                       [](const std::string& call) { return call.starts_with("sent "); });
    // Guards the dereference below in case no "sent" line was recorded.
    ASSERT_NE(lastSent, delegate_->calls.rend());
    EXPECT_EQ(*lastSent, "sent 100000/100000");
}

}  // namespace
