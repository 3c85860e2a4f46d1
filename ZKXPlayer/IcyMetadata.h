#pragma once
// Reads the ICY metadata packets that stations send between the audio
// ("StreamTitle='Artist - Song';StreamUrl='';"): the packet as UTF-8 text and
// the song title in it.
//
// Stations send their titles in whatever encoding their software uses: valid
// UTF-8 is taken as it is; anything else is read as Windows-1252 (the superset
// of Latin-1 that most of them mean), so that accented titles survive.
//
// Pure functions of their input: any thread; nothing throws but std::bad_alloc.

#include <optional>
#include <string>
#include <string_view>

namespace ZKX::Player {

class IcyMetadata {
public:
    // The packet's bytes as UTF-8.
    static std::string textFromBytes(std::string_view bytes);

    // The StreamTitle value of a packet (already UTF-8): from after
    // "StreamTitle='" to the first "';" after it, so that apostrophes inside
    // the title survive; to a final "'" (or the end) when no "';" follows.
    // None when the packet has no StreamTitle.
    static std::optional<std::string> streamTitle(std::string_view text);
};

}  // namespace ZKX::Player
