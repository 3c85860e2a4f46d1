#pragma once
// A watch session whose peer is the test: it keeps every context published and delivers the test's
// messages to the delegate at once, on the calling thread (standing in for the session's queue).
//
//   auto watch = std::make_shared<platform::InMemoryWatchSession>();
//   platform::WatchSession::ScopedDefaultForTesting useWatch(watch);
//   std::optional<nlohmann::json> reply;
//   watch->sendMessage({{"request", 5}}, [&](auto answer) { reply = answer; });
//
// Unsupported when made so: then nothing is published. Threads: the test's. Nothing throws but
// std::bad_alloc.

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/watch/WatchSession.h"

namespace platform {

class InMemoryWatchSession : public WatchSession {
public:
    explicit InMemoryWatchSession(bool supported = true) : supported_(supported) {}

    bool isSupported() const override { return supported_; }
    void setDelegate(WeakDelegate<WatchSessionDelegate> delegate) override {
        delegate_ = std::move(delegate);
    }
    void activate() override { activated_ = supported_; }
    nlohmann::json applicationContext() const override { return context_; }
    std::optional<std::string> updateApplicationContext(const nlohmann::json& context) override;

    bool activated() const { return activated_; }
    const WeakDelegate<WatchSessionDelegate>& delegate() const { return delegate_; }
    // Every context published, oldest first.
    const std::vector<nlohmann::json>& contexts() const { return contexts_; }

    // A message that waits for its reply: `onReply` gets the reply, or none when it went unanswered
    // (once the delegate let go of the handler).
    void sendMessage(const nlohmann::json& message,
                     std::function<void(std::optional<nlohmann::json>)> onReply);
    // A message that waits for none.
    void sendMessageWithoutReply(const nlohmann::json& message);

private:
    bool supported_;
    bool activated_ = false;
    WeakDelegate<WatchSessionDelegate> delegate_;
    nlohmann::json context_ = nlohmann::json::object();
    std::vector<nlohmann::json> contexts_;
};

}  // namespace platform
