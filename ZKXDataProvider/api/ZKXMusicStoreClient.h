#pragma once
// The client of the public music store's web service: its song search and lookup and its top-songs
// feed. Requests are GETs under the store's base address with their parameters in the query
// (ZKXQueryString.h); blocks, outcomes and cancellation are those of the service's clients
// (ZKXHTTPSession.h). The store is not the system's own service: its requests never carry the
// service's "Authorization" header and are verified against the trusted authorities, not the
// service's pinned keys.
//
// Deployment settings (data/resources/deployment.json), object "music_store":
//   "base_address"     "https://host[:port]" of the store's web service
//   "affiliate_token"  the six letters and digits the store's search and song links carry
//   "ca_file"          optional PEM file of the authorities to trust instead of the system's;
//                      relative to the resource folder
//
// Thread-safe: requests may be started from any thread; the session never changes. GET throws
// std::invalid_argument when the parameters are neither a map nor null, std::system_error when no
// request thread can be started, and std::bad_alloc.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "ZKXDataProvider/api/ZKXDataTask.h"
#include "ZKXDataProvider/api/ZKXHTTPSession.h"

class ZKXMusicStoreClient {
public:
    using SuccessBlock = ZKXHTTPSession::SuccessBlock;
    using ErrorBlock = ZKXHTTPSession::ErrorBlock;

    // A client on the store's base address of the deployment settings in force.
    ZKXMusicStoreClient();
    virtual ~ZKXMusicStoreClient() = default;
    ZKXMusicStoreClient(const ZKXMusicStoreClient&) = delete;
    ZKXMusicStoreClient& operator=(const ZKXMusicStoreClient&) = delete;

    // The store's affiliate token; the empty text when the deployment names none.
    static std::string affiliateToken();

    const std::shared_ptr<ZKXHTTPSession>& session() const noexcept { return session_; }

    // Asks for `path` (relative to the base address, without a leading "/") with `parameters` (a map
    // of JSON values, or null) in the query.
    std::shared_ptr<ZKXDataTask> GET(const std::string& path, const nlohmann::json& parameters,
                                     SuccessBlock success, ErrorBlock failure) const;

private:
    std::shared_ptr<ZKXHTTPSession> session_;
};
