/*
 * Acts as a watch session inside one process: contexts are recorded in memory, and messages are
 * handed to the session's own delegate.
 */
#include "platform/testing/InMemoryWatchSession.h"

namespace platform {

std::optional<std::string> InMemoryWatchSession::updateApplicationContext(const nlohmann::json& context) {
    if (!activated_) return std::string("the watch session is not active");
    // `context_` holds the latest context and `contexts_` the accepted ones in order; a call
    // refused for lack of activation changes neither.
    context_ = context;
    contexts_.push_back(context);
    return std::nullopt;
}

void InMemoryWatchSession::sendMessage(const nlohmann::json& message,
                                       std::function<void(std::optional<nlohmann::json>)> onReply) {
    delegate_.callOptional(
        "session:didReceiveMessage:replyHandler:", &WatchSessionDelegate::sessionDidReceiveMessage, *this,
        message, WatchReply(std::move(onReply)));
}

void InMemoryWatchSession::sendMessageWithoutReply(const nlohmann::json& message) {
    delegate_.callOptional("session:didReceiveMessage:",
                           &WatchSessionDelegate::sessionDidReceiveMessageWithoutReply, *this, message);
}

}  // namespace platform
