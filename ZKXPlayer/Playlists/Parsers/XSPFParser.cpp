#include "ZKXPlayer/Playlists/Parsers/XSPFParser.h"

#include "ZKXPlayer/Playlists/Parsers/TextScanners.h"

namespace ZKX::Player::Playlists::Parsers {
namespace {

std::vector<std::string_view> xspfFallback(std::string_view text) {
    return TextScanners::findAllElementText(text, "location");
}

}  // namespace

// The document is lower-cased, so "trackList" is written "tracklist".
XSPFParser::XSPFParser(std::string_view text)
    : ASXParser(text, "/playlist/tracklist/track/location", nullptr, &xspfFallback) {}

XSPFParser::~XSPFParser() = default;

}  // namespace ZKX::Player::Playlists::Parsers
