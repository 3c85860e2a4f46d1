#pragma once
// RealAudio metafiles (.ram): one address a line, read exactly as M3U.
// Thread rules and exceptions: BaseParser.

#include "ZKXPlayer/Playlists/Parsers/M3UParser.h"

namespace ZKX::Player::Playlists::Parsers {

class RAMParser : public M3UParser {
public:
    using M3UParser::M3UParser;
};

}  // namespace ZKX::Player::Playlists::Parsers
