#pragma once
// M3U (and extended M3U) playlists: every line that is not a comment gives
// its first run of characters other than tab and blank. Lines end at CR, LF
// or CRLF; titles are not read. Thread rules and exceptions: BaseParser.

#include "ZKXPlayer/Playlists/Parsers/BaseParser.h"

namespace ZKX::Player::Playlists::Parsers {

class M3UParser : public BaseParser {
public:
    using BaseParser::BaseParser;

    std::vector<Link> parse() const override;
};

}  // namespace ZKX::Player::Playlists::Parsers
