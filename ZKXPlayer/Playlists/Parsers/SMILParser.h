#pragma once
// SMIL and Windows Media (.wpl) playlists: "/smil/body/seq/audio/@href",
// falling back to the quoted text after a "<...audio". Thread rules and
// exceptions: ASXParser.

#include "ZKXPlayer/Playlists/Parsers/ASXParser.h"

namespace ZKX::Player::Playlists::Parsers {

class SMILParser : public ASXParser {
public:
    explicit SMILParser(std::string_view text);
    ~SMILParser() override;
};

}  // namespace ZKX::Player::Playlists::Parsers
