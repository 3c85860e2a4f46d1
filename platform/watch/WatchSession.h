#pragma once
// The link to a companion watch application: the application context (one dictionary that the phone
// publishes whole, the peer keeping only the latest) and messages from the peer, answered through a
// reply handler.
//
//   auto session = platform::WatchSession::defaultSession();
//   if (session->isSupported()) { session->setDelegate(me); session->activate(); }
//   session->updateApplicationContext({{"player_status_tag", 2}});
//
// The default session is the Unix socket of SocketWatchSession.h; tests install an in-memory one
// (platform/testing/InMemoryWatchSession.h) with ScopedDefaultForTesting.
//
// Threads: context operations are thread-safe. The delegate's message operations run on the
// session's own serial queue, never on the main queue. Nothing throws but std::bad_alloc.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/Protocol.h"
#include "platform/SharedInstance.h"
#include "platform/WeakDelegate.h"

namespace platform {

class WatchSession;

// The reply handler of one message: the first call sends its dictionary, later calls do nothing.
// Copies share it; when the last copy goes unanswered the peer learns that no reply comes, so that
// it never waits in vain. Any thread.
class WatchReply {
public:
    // `send` gets the reply, or none when the message went unanswered; it runs once.
    using Send = std::function<void(std::optional<nlohmann::json> reply)>;
    explicit WatchReply(Send send);

    void operator()(nlohmann::json reply) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Both operations are optional: a session calls the one that the message's form asks for only when
// the delegate implements it, and drops the message otherwise.
class WatchSessionDelegate : public Protocol {
public:
    // "session:didReceiveMessage:replyHandler:": a message whose sender waits for a reply.
    virtual void sessionDidReceiveMessage(WatchSession& session, const nlohmann::json& message,
                                          WatchReply replyHandler) {}
    // "session:didReceiveMessage:": a message sent without waiting for a reply.
    virtual void sessionDidReceiveMessageWithoutReply(WatchSession& session, const nlohmann::json& message) {}
};

class WatchSession {
public:
    virtual ~WatchSession() = default;

    // The socket session of $XDG_RUNTIME_DIR, made on first use.
    static std::shared_ptr<WatchSession> defaultSession();
    using ScopedDefaultForTesting = SharedInstance<WatchSession>::ScopedReplacement;

    // Whether the platform offers a watch link at all; an unsupported session does nothing.
    virtual bool isSupported() const = 0;
    // Set before activate(); held weakly.
    virtual void setDelegate(WeakDelegate<WatchSessionDelegate> delegate) = 0;
    // Starts the link; messages arrive from then on.
    virtual void activate() = 0;
    // The context last published; an empty dictionary before the first.
    virtual nlohmann::json applicationContext() const = 0;
    // Publishes `context` whole; the error's text when it could not be (not active, not supported).
    virtual std::optional<std::string> updateApplicationContext(const nlohmann::json& context) = 0;
};

}  // namespace platform
