#pragma once
// Reading a playlist: download it, hand the body to the parser of its type,
// return the stream addresses found, each with its transport variants.
//
// GetLinksFromPlaylist blocks the calling thread (the playlist queue) for the
// download; any thread may call it once InitializeParsers has run, and calls
// share nothing. It never returns an empty list: every failure is a
// ZKX::Exception of the Playlists domain:
//   14  the transfer failed (libcurl's text), or the final answer was not 200
//       ("Invalid network response code: " and the status);
//   15  the type has no parser ("Missing parser for playlist type: " and the
//       type's name, then the response headers and body);
//   16  the parser found no link ("Unable to parse playlist with type: " and
//       the type's name and a line end), or failed inside;
//   17  the type is PlaylistType_Unsupported (or no type at all):
//       "Unsupported playlist with content type: " and the content type, or
//       "<null>" when none was given. Nothing is downloaded then.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZKXPlayer/Playlists/Link.h"
#include "ZKXPlayer/Playlists/PlaylistType.h"

namespace ZKX::Player::Playlists {

// Bodies are kept up to these sizes; a body cut there is parsed as far as it
// goes, its unfinished last line included.
inline constexpr std::size_t kMaximumPlaylistSize = 64 * 1024;
inline constexpr std::size_t kMaximumFeedSize = 512 * 1024;

// contentType serves only the message of the unsupported case.
std::vector<Link> GetLinksFromPlaylist(int type, const std::string& address,
                                       std::optional<std::string_view> contentType = std::nullopt);

// What GetLinksFromPlaylist does with a downloaded body (read up to its first
// zero byte): parse it by type; for a feed, give the links of its first item,
// titled when every item gave one title. The headers serve only the message
// of code 15. Same thread rules; throws codes 15 and 16 as above.
std::vector<Link> ParsePlaylist(int type, std::string_view body, std::string_view headers);

}  // namespace ZKX::Player::Playlists
