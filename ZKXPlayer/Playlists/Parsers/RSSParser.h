#pragma once
// RSS feeds: the enclosure addresses of the items
// ("//*[name()='item']/enclosure/@url") and the items' titles
// ("//*[name()='item']/title"), falling back to the quoted text after a
// "<...enclosure". Which links and titles are kept is GetLinksFromPlaylist's
// business. Thread rules and exceptions: ASXParser.

#include "ZKXPlayer/Playlists/Parsers/ASXParser.h"

namespace ZKX::Player::Playlists::Parsers {

class RSSParser : public ASXParser {
public:
    explicit RSSParser(std::string_view text);
    ~RSSParser() override;
};

}  // namespace ZKX::Player::Playlists::Parsers
