// The control socket of `orbelin --open` and `--shortcut`: the requests it takes and refuses, a
// request handled on the main queue with its answer back to the sender, no instance, and a client of
// another user refused before it is heard.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/localsocket/ControlSocket.h"
#include "platform/localsocket/LocalSocketServer.h"
#include "platform/runloop/RunLoop.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using platform::ControlSocket;
using Kind = ControlSocket::Request::Kind;

TEST(ControlSocket, TakesOneLinkOrShortcutOfPrintableTextAndRefusesEverythingElse) {
    const std::string longest(ControlSocket::kMaximumText, 'a');
    const struct {
        std::string line;
        bool taken;
        Kind kind;
        std::string value;
    } cases[] = {
        {R"({"open":"widget.recents.vezizarered://radio/1"})", true, Kind::Open,
         "widget.recents.vezizarered://radio/1"},
        {R"({"shortcut":"com.orbelin.search"})", true, Kind::Shortcut, "com.orbelin.search"},
        {R"({"open":"https://orbelin.invalid/a%20b?x=1"})", true, Kind::Open,
         "https://orbelin.invalid/a%20b?x=1"},
        {"{\"open\":\"" + longest + "\"}", true, Kind::Open, longest},
        {"{\"open\":\"" + longest + "a\"}", false, {}, ""},
        {R"({"open":""})", false, {}, ""},
        {R"({"open":"a b"})", false, {}, ""},
        {R"({"open":"a\nb"})", false, {}, ""},
        {R"({"open":"caf\u00e9://x"})", false, {}, ""},
        {R"({"open":1})", false, {}, ""},
        {R"({"open":"a://b","shortcut":"c"})", false, {}, ""},
        {R"({"play":"a://b"})", false, {}, ""},
        {R"(["open","a://b"])", false, {}, ""},
        {"not json", false, {}, ""},
        {std::string(100, '[') + std::string(100, ']'), false, {}, ""},
    };
    for (const auto& c : cases) {
        std::string why;
        const auto request = ControlSocket::parseRequest(c.line, &why);
        ASSERT_EQ(request.has_value(), c.taken) << c.line.substr(0, 80);
        if (!request) {
            EXPECT_FALSE(why.empty());
            continue;
        }
        EXPECT_EQ(request->kind, c.kind);
        EXPECT_EQ(request->value, c.value);
        // What a client writes reads back as the same request.
        const auto again = ControlSocket::parseRequest(ControlSocket::requestLine(*request));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->value, c.value);
    }
}

class ControlSocketRun : public ::testing::Test {
protected:
    std::filesystem::path path() const { return runtime_.path() / "orbelin" / "control.sock"; }

    // Sends `request` from another thread while the main queue runs, as the running instance's does.
    ControlSocket::Outcome send(const ControlSocket::Request& request,
                                std::chrono::milliseconds timeout = 10s) {
        auto sent =
            std::async(std::launch::async, [&] { return ControlSocket::send(path(), request, timeout); });
        EXPECT_TRUE(
            platform::RunLoop::runUntil([&] { return sent.wait_for(0s) == std::future_status::ready; },
                                        platform::RunLoop::scaledTimeout(20s)));
        return sent.get();
    }

    zkxtest::TempDir runtime_;
    zkxtest::ScopedEnv useRuntime_{"XDG_RUNTIME_DIR", runtime_.path().c_str()};
    std::vector<std::string> handled_;
    ControlSocket::Handler handler_ = [this](const ControlSocket::Request& request) {
        handled_.push_back(request.value);
        return ControlSocket::Answer{request.kind == Kind::Open,
                                     request.kind == Kind::Open ? "" : "no such shortcut"};
    };
};

TEST_F(ControlSocketRun, ARequestIsHandledOnTheMainQueueAndAnsweredToItsSender) {
    EXPECT_EQ(ControlSocket::defaultPath(), path());
    EXPECT_FALSE(ControlSocket::instanceListens(path()));
    EXPECT_EQ(ControlSocket::send(path(), {Kind::Open, "a://b"}).status,
              ControlSocket::Outcome::Status::NoInstance);

    const auto control = ControlSocket::listen(path(), handler_);
    ASSERT_TRUE(control);
    struct stat socket {};
    ASSERT_EQ(::lstat(path().c_str(), &socket), 0);
    EXPECT_EQ(socket.st_mode & 07777, 0600u);
    EXPECT_TRUE(ControlSocket::instanceListens(path()));
    // A second instance does not take the socket over.
    std::string why;
    EXPECT_FALSE(ControlSocket::listen(path(), handler_, &why));
    EXPECT_NE(why.find("another instance"), std::string::npos) << why;

    auto outcome = send({Kind::Open, "widget.recents.vezizarered://radio/1"});
    EXPECT_EQ(outcome.status, ControlSocket::Outcome::Status::Answered) << outcome.why;
    EXPECT_TRUE(outcome.answer.handled);
    outcome = send({Kind::Shortcut, "com.orbelin.other"});
    EXPECT_EQ(outcome.status, ControlSocket::Outcome::Status::Answered);
    EXPECT_FALSE(outcome.answer.handled);
    EXPECT_EQ(outcome.answer.error, "no such shortcut");
    // A request that breaks the rules is answered without reaching the handler.
    outcome = send({Kind::Open, "a b"});
    EXPECT_EQ(outcome.status, ControlSocket::Outcome::Status::Answered);
    EXPECT_FALSE(outcome.answer.handled);
    EXPECT_NE(outcome.answer.error.find("blank"), std::string::npos);
    EXPECT_EQ(handled_,
              (std::vector<std::string>{"widget.recents.vezizarered://radio/1", "com.orbelin.other"}));
    EXPECT_EQ(control->received(), 3u);
    EXPECT_TRUE(control->waitUntilReceivedMoreThan(2, 0ms));
    EXPECT_FALSE(control->waitUntilReceivedMoreThan(3, 10ms));
}

TEST_F(ControlSocketRun, AClientOfAnotherUserIsRefusedBeforeItIsHeard) {
    const auto control = ControlSocket::listen(path(), handler_);
    ASSERT_TRUE(control);
    // The server takes another user for ours: this process is now the other user.
    platform::LocalSocketServer::ScopedPeerUserForTesting otherUser(::geteuid() + 1);
    // The client cannot tell a refusal from a full instance: it tries until its deadline.
    const auto outcome = send({Kind::Open, "widget.recents.vezizarered://radio/1"}, 1s);
    EXPECT_EQ(outcome.status, ControlSocket::Outcome::Status::Failed);
    EXPECT_TRUE(handled_.empty());
    EXPECT_EQ(control->received(), 0u);
}

// Programs of the user that connect, say nothing and connect again the moment they are dropped take
// every place that frees up; links and shortcuts still get through, each within its deadline.
TEST_F(ControlSocketRun, LinksAndShortcutsGetThroughPeersThatKeepReconnecting) {
    const auto control = ControlSocket::listen(path(), handler_);
    ASSERT_TRUE(control);
    std::atomic<bool> stop{false};
    std::vector<std::thread> churners;
    for (int i = 0; i < 40; ++i) {
        churners.emplace_back([&] {
            while (!stop) {
                const int fd = platform::LocalSocketServer::connect(path());
                if (fd < 0) continue;
                // Until the server drops it.
                while (!stop) {
                    pollfd polled{fd, POLLIN, 0};
                    char byte;
                    if (::poll(&polled, 1, 50) > 0 && ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0) break;
                }
                ::close(fd);
            }
        });
    }
    std::vector<std::future<ControlSocket::Outcome>> sent;
    for (int i = 0; i < 20; ++i) {
        sent.push_back(std::async(std::launch::async, [this, i] {
            return ControlSocket::send(path(), {Kind::Open, "a://b/" + std::to_string(i)},
                                       platform::RunLoop::scaledTimeout(20s));
        }));
    }
    EXPECT_TRUE(platform::RunLoop::runUntil(
        [&] {
            for (auto& one : sent)
                if (one.wait_for(0s) != std::future_status::ready) return false;
            return true;
        },
        platform::RunLoop::scaledTimeout(40s)));
    stop = true;
    for (auto& churner : churners) churner.join();
    int answered = 0;
    for (auto& one : sent) {
        const auto outcome = one.get();
        EXPECT_EQ(outcome.status, ControlSocket::Outcome::Status::Answered) << outcome.why;
        answered += outcome.status == ControlSocket::Outcome::Status::Answered;
    }
    EXPECT_EQ(answered, 20);
    EXPECT_EQ(handled_.size(), 20u) << "each request handled once";
}

}  // namespace
