/*
 * Carries messages from a local socket to a delegate: each line hops from the socket's thread to
 * the session's serial queue, is checked there and passed on, and its reply goes back to the peer
 * that sent it. One mutex guards the server, the delegate and the context. Publishing needs an
 * activate() that succeeded.
 */
#include "platform/watch/SocketWatchSession.h"

#include "platform/Log.h"
#include "platform/text/BoundedJson.h"

namespace platform {

namespace {

// Invalid UTF-8 is replaced instead of making dump() throw. Newlines inside strings come out
// escaped, so one value stays one line.
std::string line(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

SocketWatchSession::SocketWatchSession(std::optional<std::filesystem::path> socketPath)
    : socketPath_(std::move(socketPath)), queue_(Queue::serial("orbelin.watch")) {}

SocketWatchSession::~SocketWatchSession() {
    // The socket's thread goes first: nothing posts to the queue after it.
    std::unique_ptr<LocalSocketServer> server;
    {
        // Declared outside the locked block, the server is destroyed once the lock is free, yet
        // before queue_ and the other members.
        std::lock_guard lock(mutex_);
        server = std::move(server_);
    }
}

void SocketWatchSession::setDelegate(WeakDelegate<WatchSessionDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

void SocketWatchSession::activate() {
    if (!socketPath_) return;
    std::lock_guard lock(mutex_);
    // A second call keeps the running server; after a failed listen server_ is still null, so
    // another call tries again.
    if (server_) return;
    // The session owns the server and so its handlers; a strong pointer in them would keep the
    // session alive for good.
    const std::weak_ptr<SocketWatchSession> weak = weak_from_this();
    LocalSocketServer::Handlers handlers;
    handlers.connected = [weak](Peer peer) {
        if (const auto self = weak.lock()) self->connected(peer);
    };
    handlers.received = [weak](Peer peer, std::string text) {
        const auto self = weak.lock();
        if (!self) return;
        // Captures weak, not self: messages still queued when the session goes are dropped.
        self->queue_.async([weak, peer, text = std::move(text)] {
            if (const auto session = weak.lock()) session->handle(peer, text);
        });
    };
    std::string why;
    // Still under the lock, so a peer connecting at once waits in connected() until server_ is
    // set.
    server_ = LocalSocketServer::listen(*socketPath_, std::move(handlers), &why);
    if (!server_) platform::log("SocketWatchSession: no watch link: %s", why.c_str());
}

bool SocketWatchSession::isActive() const {
    std::lock_guard lock(mutex_);
    return server_ != nullptr;
}

nlohmann::json SocketWatchSession::applicationContext() const {
    std::lock_guard lock(mutex_);
    return context_;
}

std::optional<std::string> SocketWatchSession::updateApplicationContext(const nlohmann::json& context) {
    if (!context.is_object()) return "the context is not a dictionary";
    std::lock_guard lock(mutex_);
    if (!server_) return std::string(isSupported() ? "the watch session is not active" : "no watch support");
    // Stored and broadcast under one lock, so peers get concurrent updates in the order they are
    // stored; a refused update leaves the old context.
    context_ = context;
    published_ = true;
    server_->broadcast(line({{"type", "context"}, {"context", context_}}));
    return std::nullopt;
}

void SocketWatchSession::connected(Peer peer) {
    // On the socket's thread. Greeting and admission happen under the lock every broadcast takes, so
    // the peer gets each context once: the last one now, or the next one by broadcast.
    std::lock_guard lock(mutex_);
    if (!server_) return;
    // published_ tells a published empty context, sent as {}, from none so far.
    server_->admit(peer, published_ ? line({{"type", "context"}, {"context", context_}}) : std::string());
}

void SocketWatchSession::handle(Peer peer, const std::string& text) {
    std::string why;
    const auto envelope = parseBoundedJson(text, &why);
    // is_object() comes first because value() throws on other kinds of JSON.
    if (!envelope || !envelope->is_object() || envelope->value("type", "") != "message" ||
        !envelope->contains("body") || !(*envelope)["body"].is_object()) {
        platform::log("SocketWatchSession: ignored a line that is no message%s%s", why.empty() ? "" : ": ",
                      why.c_str());
        return;
    }
    const auto& body = (*envelope)["body"];
    WeakDelegate<WatchSessionDelegate> delegate;
    {
        std::lock_guard lock(mutex_);
        // Copied so that the delegate runs without the lock: it may reply or publish at once, and
        // both take mutex_.
        delegate = delegate_;
    }
    const auto id = envelope->find("id");
    if (id == envelope->end()) {
        delegate.callOptional("session:didReceiveMessage:",
                              &WatchSessionDelegate::sessionDidReceiveMessageWithoutReply, *this, body);
        return;
    }
    // An id of 7 passes; 7.0, "7" and null are present but no integers, so the message is dropped
    // without a reply.
    if (!id->is_number_integer()) {
        platform::log("SocketWatchSession: ignored a message whose id is no integer");
        return;
    }
    const std::weak_ptr<SocketWatchSession> weak = weak_from_this();
    // Holds its own copy of the id, since the reply may come after handle() has returned and
    // envelope is gone.
    WatchReply reply([weak, peer, number = *id](std::optional<nlohmann::json> answer) {
        const auto self = weak.lock();
        if (!self) return;
        nlohmann::json out = {{"type", "reply"}, {"id", number}};
        if (answer)
            out["body"] = std::move(*answer);
        else
            out["error"] = "no reply";
        std::lock_guard lock(self->mutex_);
        if (self->server_) self->server_->send(peer, line(out));
    });
    // If the delegate takes no such message, the last copy of reply goes uncalled and the peer
    // gets "no reply".
    delegate.callOptional("session:didReceiveMessage:replyHandler:",
                          &WatchSessionDelegate::sessionDidReceiveMessage, *this, body, std::move(reply));
}

}  // namespace platform
