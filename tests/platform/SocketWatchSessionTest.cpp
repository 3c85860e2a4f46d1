// The watch link's socket: where it is made and with which modes, the socket a gone instance left and
// the one a live instance holds, the lines to and from a peer (contexts, messages with and without a
// reply, lines that are no message) and the peer that breaks the line cap. The line cutter alone first;
// the socket server's idle time and its places last.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/localsocket/LineBuffer.h"
#include "platform/localsocket/LocalSocketServer.h"
#include "platform/runloop/RunLoop.h"
#include "platform/watch/SocketWatchSession.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using platform::LocalSocketServer;
using platform::SocketWatchSession;

TEST(LineBuffer, CutsLinesAtTheirEndsAndRefusesOnePastTheCap) {
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
        bool kept;
    };
    const Case cases[] = {
        {"two lines in one chunk", {"ab\ncd\n"}, {"ab", "cd"}, true},
        {"a line over three chunks", {"a", "bc", "d\n"}, {"abcd"}, true},
        {"a carriage return before the end is dropped", {"ab\r\n\n"}, {"ab", ""}, true},
        {"an unfinished line waits", {"ab\ncd"}, {"ab"}, true},
        {"a line of exactly the cap", {"12345678\n"}, {"12345678"}, true},
        {"a finished line past the cap", {"123456789\n"}, {}, false},
        {"an unfinished line past the cap", {"1234", "56789"}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::LineBuffer buffer(8);
        bool kept = true;
        std::vector<std::string> lines;
        for (const auto& chunk : c.chunks) {
            kept = buffer.append(chunk) && kept;
            while (auto line = buffer.next()) lines.push_back(*line);
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(kept, c.kept);
    }
}

// What the session hands its delegate, kept for the test thread.
class RecordingDelegate : public platform::WatchSessionDelegate {
public:
    struct Message {
        json body;
        bool waitsForReply;
        bool onMainThread;
        std::optional<platform::WatchReply> reply;
    };

    bool respondsToSelector(std::string_view selector) const override {
        return selector == "session:didReceiveMessage:replyHandler:" ||
               (withoutReply && selector == "session:didReceiveMessage:");
    }
    void sessionDidReceiveMessage(platform::WatchSession&, const json& message,
                                  platform::WatchReply replyHandler) override {
        // {"echo": X} is answered at once with {"echo": X}; {"keep": true} keeps the handler; any
        // other message lets it go unanswered.
        std::optional<platform::WatchReply> kept;
        if (message.contains("echo")) replyHandler({{"echo", message["echo"]}});
        if (message.value("keep", false)) kept = replyHandler;
        add({message, true, std::this_thread::get_id() == mainThread, std::move(kept)});
    }
    void sessionDidReceiveMessageWithoutReply(platform::WatchSession&, const json& message) override {
        add({message, false, std::this_thread::get_id() == mainThread, std::nullopt});
    }

    std::vector<Message> awaitMessages(std::size_t count) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, platform::RunLoop::scaledTimeout(10s),
                          [&] { return messages_.size() >= count; });
        return messages_;
    }

    bool withoutReply = true;
    std::thread::id mainThread = std::this_thread::get_id();

private:
    void add(Message message) {
        {
            std::lock_guard lock(mutex_);
            messages_.push_back(std::move(message));
        }
        arrived_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Message> messages_;
};

// The peer: a client of the socket that writes lines and reads them back.
class Peer {
public:
    explicit Peer(const std::filesystem::path& path) {
        std::string why;
        fd_ = LocalSocketServer::connect(path, &why);
        EXPECT_GE(fd_, 0) << why;
    }
    ~Peer() {
        if (fd_ >= 0) ::close(fd_);
    }

    int fd() const { return fd_; }
    void send(const std::string& text) {
        ASSERT_EQ(::send(fd_, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
    }
    // The next line as JSON; none when nothing came in time or the link closed.
    std::optional<json> nextLine() {
        const auto deadline = std::chrono::steady_clock::now() + platform::RunLoop::scaledTimeout(10s);
        for (;;) {
            if (auto line = lines_.next()) return json::parse(*line);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd polled{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&polled, 1, static_cast<int>(left.count())) <= 0)
                return std::nullopt;
            char chunk[4096];
            const auto count = ::recv(fd_, chunk, sizeof(chunk), 0);
            if (count <= 0) return std::nullopt;
            lines_.append(std::string_view(chunk, static_cast<std::size_t>(count)));
        }
    }
    // Whether the session closed the link (within the deadline).
    bool closed() {
        pollfd polled{fd_, POLLIN, 0};
        if (::poll(&polled, 1, static_cast<int>(platform::RunLoop::scaledTimeout(10s).count())) <= 0)
            return false;
        char byte;
        // An end, or a reset for what the session left unread.
        return ::recv(fd_, &byte, 1, 0) <= 0;
    }

private:
    int fd_ = -1;
    platform::LineBuffer lines_{LocalSocketServer::kMaximumLine};
};

class SocketWatchSessionTest : public ::testing::Test {
protected:
    std::shared_ptr<SocketWatchSession> activated() {
        auto session = std::make_shared<SocketWatchSession>(socketPath());
        session->setDelegate(delegate_);
        session->activate();
        EXPECT_TRUE(session->isActive());
        return session;
    }
    std::filesystem::path socketPath() const { return runtime_ / "orbelin" / "watch.sock"; }

    zkxtest::TempDir runtime_;
    std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
};

TEST_F(SocketWatchSessionTest, TheSocketIsOursAloneInAFolderOfOursAlone) {
    zkxtest::ScopedEnv runtime("XDG_RUNTIME_DIR", runtime_.path().c_str());
    EXPECT_EQ(LocalSocketServer::runtimePath("watch.sock"), socketPath());
    // A folder left wider than it should be is narrowed.
    std::filesystem::create_directory(runtime_ / "orbelin");
    ::chmod((runtime_ / "orbelin").c_str(), 0755);
    const auto session = activated();
    struct stat folder {};
    struct stat socket {};
    ASSERT_EQ(::lstat((runtime_ / "orbelin").c_str(), &folder), 0);
    ASSERT_EQ(::lstat(socketPath().c_str(), &socket), 0);
    EXPECT_EQ(folder.st_mode & 07777, 0700u);
    EXPECT_TRUE(S_ISSOCK(socket.st_mode));
    EXPECT_EQ(socket.st_mode & 07777, 0600u);
}

TEST_F(SocketWatchSessionTest, WithoutARuntimeFolderTheSessionIsUnsupportedAndPublishesNothing) {
    zkxtest::ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(LocalSocketServer::runtimePath("watch.sock"), std::nullopt);
    SocketWatchSession session(LocalSocketServer::runtimePath("watch.sock"));
    EXPECT_FALSE(session.isSupported());
    session.activate();
    EXPECT_FALSE(session.isActive());
    EXPECT_EQ(session.updateApplicationContext({{"player_status_tag", 2}}), "no watch support");
    EXPECT_EQ(session.applicationContext(), json::object());
}

TEST_F(SocketWatchSessionTest, ASocketLeftByAGoneInstanceIsReplacedAndALiveOneIsLeftAlone) {
    // A socket file that nothing listens on any more.
    std::filesystem::create_directory(runtime_ / "orbelin");
    {
        const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, socketPath().c_str());
        ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(stale);
    }
    const auto first = activated();
    first->updateApplicationContext({{"player_status_tag", 1}});

    auto second = std::make_shared<SocketWatchSession>(socketPath());
    second->activate();
    EXPECT_FALSE(second->isActive()) << "another instance listens";
    EXPECT_TRUE(second->updateApplicationContext({{"player_status_tag", 2}}).has_value());
    second.reset();
    // The second one's end leaves the first one's socket in place.
    Peer peer(socketPath());
    EXPECT_EQ(peer.nextLine(), (json{{"type", "context"}, {"context", {{"player_status_tag", 1}}}}));

    // A folder that is a link to another is refused.
    zkxtest::TempDir elsewhere;
    zkxtest::TempDir runtime;
    std::filesystem::create_directory_symlink(elsewhere.path(), runtime / "orbelin");
    std::string why;
    EXPECT_FALSE(LocalSocketServer::listen(runtime / "orbelin" / "watch.sock", {}, &why));
    EXPECT_NE(why.find("is not a folder"), std::string::npos) << why;
}

TEST_F(SocketWatchSessionTest, APeerGetsTheLastContextOnConnectingAndEachOneAfter) {
    const auto session = activated();
    Peer early(socketPath());
    EXPECT_EQ(session->updateApplicationContext({{"player_status_tag", 1}}), std::nullopt);
    EXPECT_EQ(early.nextLine(), (json{{"type", "context"}, {"context", {{"player_status_tag", 1}}}}));
    Peer late(socketPath());
    EXPECT_EQ(late.nextLine(), (json{{"type", "context"}, {"context", {{"player_status_tag", 1}}}}));
    session->updateApplicationContext({{"player_status_tag", 2}});
    for (auto* peer : {&early, &late})
        EXPECT_EQ(peer->nextLine(), (json{{"type", "context"}, {"context", {{"player_status_tag", 2}}}}));
    EXPECT_EQ(session->applicationContext(), (json{{"player_status_tag", 2}}));
}

TEST_F(SocketWatchSessionTest, MessagesReachTheDelegateOffTheMainThreadAndEveryWaitingOneGetsAnAnswer) {
    const auto session = activated();
    Peer peer(socketPath());
    peer.send(R"({"type":"message","id":7,"body":{"echo":"hi"}})"
              "\n"
              R"({"type":"message","id":8,"body":{"request":4}})"
              "\n"
              R"({"type":"message","body":{"player_action":1}})"
              "\n");
    EXPECT_EQ(peer.nextLine(), (json{{"type", "reply"}, {"id", 7}, {"body", {{"echo", "hi"}}}}));
    EXPECT_EQ(peer.nextLine(), (json{{"type", "reply"}, {"id", 8}, {"error", "no reply"}}));
    const auto messages = delegate_->awaitMessages(3);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].body, (json{{"echo", "hi"}}));
    EXPECT_TRUE(messages[0].waitsForReply);
    EXPECT_FALSE(messages[0].onMainThread);
    EXPECT_EQ(messages[2].body, (json{{"player_action", 1}}));
    EXPECT_FALSE(messages[2].waitsForReply);

    // A handler kept by the delegate answers later, once.
    peer.send(R"({"type":"message","id":9,"body":{"keep":true}})"
              "\n");
    auto kept = delegate_->awaitMessages(4).at(3).reply;
    ASSERT_TRUE(kept);
    (*kept)({{"late", true}});
    (*kept)({{"again", true}});
    EXPECT_EQ(peer.nextLine(), (json{{"type", "reply"}, {"id", 9}, {"body", {{"late", true}}}}));

    // A delegate without the operation for messages that wait for nothing does not get them.
    delegate_->withoutReply = false;
    peer.send(R"({"type":"message","body":{"player_action":0}})"
              "\n"
              R"({"type":"message","id":10,"body":{"echo":1}})"
              "\n");
    EXPECT_EQ(peer.nextLine(), (json{{"type", "reply"}, {"id", 10}, {"body", {{"echo", 1}}}}));
    EXPECT_EQ(delegate_->awaitMessages(5).size(), 5u);
    EXPECT_EQ(delegate_->awaitMessages(5).back().body, (json{{"echo", 1}}));
}

TEST_F(SocketWatchSessionTest, LinesThatAreNoMessageAreIgnoredAndALinePastTheCapEndsThePeer) {
    const auto session = activated();
    Peer peer(socketPath());
    const std::string ignored[] = {
        "not json",
        "[1,2]",
        R"({"type":"reply","id":1,"body":{}})",
        R"({"type":"message","id":1})",
        R"({"type":"message","id":1,"body":[1]})",
        R"({"type":"message","id":"1","body":{"echo":1}})",
        std::string(100, '[') + std::string(100, ']'),
    };
    for (const auto& line : ignored) peer.send(line + "\n");
    // The link is still up, and only this message arrives.
    peer.send(R"({"type":"message","id":2,"body":{"echo":2}})"
              "\n");
    EXPECT_EQ(peer.nextLine(), (json{{"type", "reply"}, {"id", 2}, {"body", {{"echo", 2}}}}));
    EXPECT_EQ(delegate_->awaitMessages(1).size(), 1u);

    const std::string tooLong(LocalSocketServer::kMaximumLine + 1, 'x');
    std::thread writer([&] { ::send(peer.fd(), tooLong.data(), tooLong.size(), MSG_NOSIGNAL); });
    EXPECT_TRUE(peer.closed());
    writer.join();
}

// Whether the server has closed `peer` by now, without waiting.
bool closedNow(const Peer& peer) {
    pollfd polled{peer.fd(), POLLIN, 0};
    char byte;
    return ::poll(&polled, 1, 0) > 0 && ::recv(peer.fd(), &byte, 1, MSG_DONTWAIT) <= 0;
}

TEST(LocalSocketServer, APeerThatSaysNothingIsDroppedAfterTheIdleTime) {
    zkxtest::TempDir runtime;
    const auto path = runtime.path() / "orbelin" / "test.sock";
    auto server = LocalSocketServer::listen(path, {}, nullptr, {.idle = 300ms, .replaceable = 1h});
    ASSERT_TRUE(server);
    Peer silent(path);
    Peer talking(path);
    // The talking peer sends a line every 50 ms until the silent one is dropped.
    const auto deadline = std::chrono::steady_clock::now() + platform::RunLoop::scaledTimeout(10s);
    bool dropped = false;
    while (!dropped && std::chrono::steady_clock::now() < deadline) {
        talking.send("still here\n");
        pollfd polled{silent.fd(), POLLIN, 0};
        ::poll(&polled, 1, 50);
        dropped = closedNow(silent);
    }
    EXPECT_TRUE(dropped) << "a silent peer was kept";
    EXPECT_FALSE(closedNow(talking)) << "a peer that talks was dropped";
    // Once silent, it goes too.
    EXPECT_TRUE(talking.closed());
}

TEST(LocalSocketServer, WithEveryPlaceTakenANewPeerReplacesTheIdlestSilentOneOrIsRefusedAtOnce) {
    struct Case {
        const char* name;
        std::chrono::milliseconds replaceable;
        // Each peer has sent a request: it keeps its place, however long it has been idle.
        bool spoken;
        bool replaces;
    };
    const Case cases[] = {
        {"the peers are busy", 1h, false, false},
        {"the peers are idle", 0ms, false, true},
        {"the idle peers have sent requests", 0ms, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zkxtest::TempDir runtime;
        const auto path = runtime.path() / "orbelin" / "test.sock";
        std::mutex mutex;
        std::condition_variable arrived;
        std::vector<std::string> lines;
        LocalSocketServer::Handlers handlers;
        handlers.received = [&](LocalSocketServer::ConnectionId, std::string line) {
            std::lock_guard lock(mutex);
            lines.push_back(std::move(line));
            arrived.notify_all();
        };
        auto server =
            LocalSocketServer::listen(path, handlers, nullptr, {.idle = 1h, .replaceable = c.replaceable});
        ASSERT_TRUE(server);
        std::vector<std::unique_ptr<Peer>> peers;
        for (std::size_t i = 0; i < LocalSocketServer::kMaximumConnections; ++i)
            peers.push_back(std::make_unique<Peer>(path));
        if (c.spoken) {
            for (auto& peer : peers) peer->send("request\n");
            std::unique_lock lock(mutex);
            ASSERT_TRUE(arrived.wait_for(lock, platform::RunLoop::scaledTimeout(10s),
                                         [&] { return lines.size() == peers.size(); }));
            lines.clear();
        }
        Peer newcomer(path);
        if (c.replaces) {
            newcomer.send("heard\n");
            // The first peer, idle the longest, made room.
            EXPECT_TRUE(peers.front()->closed());
            std::unique_lock lock(mutex);
            EXPECT_TRUE(arrived.wait_for(lock, platform::RunLoop::scaledTimeout(10s),
                                         [&] { return !lines.empty(); }));
            EXPECT_EQ(lines, std::vector<std::string>{"heard"});
        } else {
            // Refused at once: the link may be closed before the line is written, so the send may fail.
            // A silent newcomer does not push out busy silent peers; one with a request does (which
            // the churn test of the control socket shows), but never a peer that has spoken.
            const std::string line = "heard\n";
            if (c.spoken) ::send(newcomer.fd(), line.data(), line.size(), MSG_NOSIGNAL);
            EXPECT_TRUE(newcomer.closed());
            EXPECT_FALSE(closedNow(*peers.front()));
            std::lock_guard lock(mutex);
            EXPECT_TRUE(lines.empty());
        }
    }
}

}  // namespace
