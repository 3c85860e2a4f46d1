#pragma once
// XSPF playlists: "/playlist/tracklist/track/location", falling back to the
// text of a "<...location ...>" element (one a line). Thread rules and
// exceptions: ASXParser.

#include "ZKXPlayer/Playlists/Parsers/ASXParser.h"

namespace ZKX::Player::Playlists::Parsers {

class XSPFParser : public ASXParser {
public:
    explicit XSPFParser(std::string_view text);
    ~XSPFParser() override;
};

}  // namespace ZKX::Player::Playlists::Parsers
