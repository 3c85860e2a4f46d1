#pragma once
// One stream address found in a playlist. The address and the transport
// variants made from it share one group number (replacedStreamID); groups are
// numbered 1, 2, 3 ... in the order they were found. A plain value: copy it
// to any thread.

#include <cstdint>
#include <string>

namespace ZKX::Player::Playlists {

struct Link {
    std::string url;
    std::int64_t replacedStreamID = 0;
    // Empty, except for the items of an RSS feed.
    std::string title;

    bool operator==(const Link&) const = default;
};

}  // namespace ZKX::Player::Playlists
