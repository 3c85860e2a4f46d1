#pragma once
// Playlist type codes, shared by the detection, the parsers and the candidate
// streams: plain integers 0 to 14, where 14 means "not a playlist the player
// can read". Constants and a pure lookup: any thread; nothing throws but std::bad_alloc.

#include <string>

namespace ZKX::Player::Playlists {

enum PlaylistType : int {
    PlaylistType_M3U = 0,
    PlaylistType_M4U = 1,
    PlaylistType_PLS = 2,
    PlaylistType_SMIL = 3,
    PlaylistType_ASX = 4,
    PlaylistType_XSPF = 5,
    PlaylistType_RA = 6,
    PlaylistType_GVP = 7,
    PlaylistType_PLA = 8,
    PlaylistType_ATOM = 9,
    PlaylistType_RSS = 10,
    PlaylistType_OPML = 11,
    PlaylistType_AMZ = 12,
    PlaylistType_RAM = 13,
    PlaylistType_Unsupported = 14,
};

// The name that messages print for codes 0 to 13 ("PlaylistType_M3U", ...;
// 13, the RealAudio list, prints as "PlaylistType_Unknown"). Any other code,
// 14 included, is never printed by the player and gives "PlaylistType_Unknown".
std::string PlaylistTypeName(int type);

}  // namespace ZKX::Player::Playlists
