#pragma once
// The ping transport. Every ping is first appended to the pending list, kept in
// "pendingPings.plist" (a keyed archive, rewritten after every change), and stays there until the
// service answers it; then it goes out as a GET of <base address>/API/Ping?<attributes><cookie text>.
// A ping whose delivery failed (no answer, or a 5xx answer from the service or a proxy) goes out
// again with the next ping sent; any other status delivers it. Pings go out one connection at a
// time, in the order they were sent. At most kMaximumPendingPings are kept: beyond that the oldest
// session and update pings go first, then the oldest pings of other kinds, never a goal ping.
//
// Query: every attribute as "key=value", both escaped to RFC 3986's unreserved characters (so no
// value can add a parameter), null as an empty value, joined by "&". The service's cookie text
// follows the query as it was given (it carries its own separators), with only the characters a
// query cannot hold escaped; text with control characters is left out.
//
// A JSON answer of a delivered ping goes to the delegate. The log shows the addresses and answers
// with the token, the device identifier and the cookie text replaced by "<redacted>".
//
// Library queue only, apart from the transfers, which run on a connection queue of the bridge's own
// and hand their outcome back to the library's queue. Throws std::bad_alloc.

#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CWCrossSelling2/CWCrossSelling2PingURLConnection.h"
#include "CWCrossSelling2/CWCrossSelling2ServerBridge.h"
#include "CWCrossSelling2/CWCrossSelling2ServiceConfiguration.h"
#include "platform/WeakDelegate.h"
#include "platform/runloop/Queue.h"

class CWCrossSelling2QueueManager;

class CWCrossSelling2ServerBridgeImp final
    : public CWCrossSelling2ServerBridge,
      public std::enable_shared_from_this<CWCrossSelling2ServerBridgeImp> {
public:
    static constexpr std::size_t kMaximumPendingPings = 200;
    static constexpr const char* kPingPath = "/API/Ping";

    // Told of every connection's end, after the bridge dealt with it (tools and tests).
    using PingObserver = std::function<void(const CWCrossSelling2Ping& ping,
                                            const CWCrossSelling2PingURLConnection::Outcome& outcome)>;

    // A bridge that loads the pending pings.
    static std::shared_ptr<CWCrossSelling2ServerBridgeImp> serverBridgeWithDelegate(
        std::weak_ptr<CWCrossSelling2ServerBridgeDelegate> delegate,
        CWCrossSelling2ServiceConfiguration configuration);

    bool sendPing(std::shared_ptr<CWCrossSelling2Ping> ping) override;
    void executePendingPings() override;
    std::shared_ptr<CWCrossSelling2ServerBridgeDelegate> delegate() const override {
        return delegate_.lock();
    }

    // Starts a connection for a ping with attributes; false for one without.
    bool sendPendingPing(const std::shared_ptr<CWCrossSelling2Ping>& ping);
    // Nothing when a connection carrying this ping is on its way.
    void startConnectionWithPing(const std::shared_ptr<CWCrossSelling2Ping>& ping);

    static std::string addQueryStringToUrlString(std::string url, const nlohmann::json& dictionary);
    // The cookie text as it is appended to an address: its own "%XX", "&" and "=" kept, whatever a
    // query cannot hold escaped; none when it holds control characters.
    static std::optional<std::string> cookieTextForAddress(std::string_view text);
    // The JSON value of an answer's body; none when it is not JSON or nests deeper than 64 levels.
    static std::optional<nlohmann::json> answerFromBody(const std::string& body);
    // `text` with every byte but RFC 3986's unreserved characters percent-escaped.
    static std::string urlEscapeString(std::string_view text);

    void savePendingPings() const;
    void loadPendingPings();

    const std::vector<std::shared_ptr<CWCrossSelling2Ping>>& pendingPings() const noexcept {
        return pendingPings_;
    }
    const std::vector<std::shared_ptr<CWCrossSelling2PingURLConnection>>& pendingConnections()
        const noexcept {
        return pendingConnections_;
    }
    void setPingObserver(PingObserver observer) { observer_ = std::move(observer); }

private:
    CWCrossSelling2ServerBridgeImp(std::weak_ptr<CWCrossSelling2ServerBridgeDelegate> delegate,
                                   CWCrossSelling2ServiceConfiguration configuration);

    enum class Secrets { Shown, Redacted };
    std::string addressForPing(const CWCrossSelling2Ping& ping, Secrets secrets) const;
    void limitPendingPings();
    void removePendingPing(const std::shared_ptr<CWCrossSelling2Ping>& ping);
    void connectionDidFinish(const std::shared_ptr<CWCrossSelling2PingURLConnection>& connection,
                             const CWCrossSelling2PingURLConnection::Outcome& outcome);

    platform::WeakDelegate<CWCrossSelling2ServerBridgeDelegate> delegate_;
    CWCrossSelling2ServiceConfiguration configuration_;
    std::vector<std::shared_ptr<CWCrossSelling2Ping>> pendingPings_;
    std::vector<std::shared_ptr<CWCrossSelling2PingURLConnection>> pendingConnections_;
    std::shared_ptr<CWCrossSelling2QueueManager> queueManager_;
    // Transfers run here one at a time, in the order they were started.
    platform::Queue connectionQueue_;
    PingObserver observer_;
};
