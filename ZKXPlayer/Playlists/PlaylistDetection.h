#pragma once
// Playlist type detection: is a stream address audio, or a playlist that the
// player reads (and which)?
//
// GetPlaylistType blocks the calling thread (the playlist queue) for one
// headers-only request: the body is refused at its first bytes, so a live
// audio stream costs one round of headers. Any thread may call it; calls
// share nothing. Every failure is a ZKX::Exception of the Playlists domain
// with code 14: the transfer failed (libcurl's text), or the final answer was
// not 200 ("Invalid network response code: " and the status). An unknown
// content type is no error: it gives PlaylistType_Unsupported.

#include <string>
#include <string_view>

#include "ZKXPlayer/Playlists/PlaylistType.h"

namespace ZKX::Player::Playlists {

// On a 200 answer, when contentType is given, stores there the final
// answer's content type (possibly empty); on every other path leaves it alone.
PlaylistType GetPlaylistType(const std::string& address, std::string* contentType = nullptr);

// The decision itself, without the network: by the content type (patterns
// found anywhere, ignoring case, "." standing for any character; then a few
// exact names), and failing that by ".m3u" or ".pls" anywhere in the address
// (case-sensitive). Pure; any thread; nothing throws.
PlaylistType DetectPlaylistType(std::string_view contentType, std::string_view address);

}  // namespace ZKX::Player::Playlists
