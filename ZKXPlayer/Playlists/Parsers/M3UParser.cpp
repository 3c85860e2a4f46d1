/*
 * Splits the text into lines, skips comments and hands each other line's first token to pushLink,
 * which drops tokens without a stream scheme.
 */
#include "ZKXPlayer/Playlists/Parsers/M3UParser.h"

#include "ZKXPlayer/Playlists/Parsers/TextScanners.h"

namespace ZKX::Player::Playlists::Parsers {

std::vector<Link> M3UParser::parse() const {
    std::vector<Link> links;
    for (std::string_view line : TextScanners::splitLines(text())) {
        if (TextScanners::isComment(line)) continue;
        if (auto token = TextScanners::firstToken(line)) pushLink(*token, links);
    }
    return links;
}

}  // namespace ZKX::Player::Playlists::Parsers
