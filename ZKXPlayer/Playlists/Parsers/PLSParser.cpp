#include "ZKXPlayer/Playlists/Parsers/PLSParser.h"

#include "ZKXPlayer/Playlists/Parsers/TextScanners.h"

namespace ZKX::Player::Playlists::Parsers {

std::vector<Link> PLSParser::parse() const {
    std::vector<Link> links;
    for (std::string_view line : TextScanners::splitLines(text())) {
        if (auto value = TextScanners::valueAfterKey(line, "File")) pushLink(*value, links);
    }
    return links;
}

}  // namespace ZKX::Player::Playlists::Parsers
