#pragma once
// PLS playlists: every line holding "File" (any case) followed later by "="
// gives what follows that "=". Title and length lines are ignored. Lines end
// at CR, LF or CRLF. Thread rules and exceptions: BaseParser.

#include "ZKXPlayer/Playlists/Parsers/BaseParser.h"

namespace ZKX::Player::Playlists::Parsers {

class PLSParser : public BaseParser {
public:
    using BaseParser::BaseParser;

    std::vector<Link> parse() const override;
};

}  // namespace ZKX::Player::Playlists::Parsers
