/*
 * Turns a playlist type code into the name used in messages by its position in a fixed table, so
 * the table's order must follow the enum's values.
 */
#include "ZKXPlayer/Playlists/PlaylistType.h"

#include <array>

namespace ZKX::Player::Playlists {

std::string PlaylistTypeName(int type) {
    static constexpr std::array<const char*, 14> names = {
        "PlaylistType_M3U", "PlaylistType_M4U",     "PlaylistType_PLS", "PlaylistType_SMIL",
        "PlaylistType_ASX", "PlaylistType_XSPF",    "PlaylistType_RA",  "PlaylistType_GVP",
        "PlaylistType_PLA", "PlaylistType_ATOM",    "PlaylistType_RSS", "PlaylistType_OPML",
        "PlaylistType_AMZ", "PlaylistType_Unknown",
    };
    // Tested before the cast below, which would turn a negative code into a huge index.
    if (type < 0 || type >= static_cast<int>(names.size())) return "PlaylistType_Unknown";
    return names[static_cast<std::size_t>(type)];
}

}  // namespace ZKX::Player::Playlists
