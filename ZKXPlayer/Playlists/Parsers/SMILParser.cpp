#include "ZKXPlayer/Playlists/Parsers/SMILParser.h"

#include "ZKXPlayer/Playlists/Parsers/TextScanners.h"

namespace ZKX::Player::Playlists::Parsers {
namespace {

// The closing quote is not asked for: the capture runs to the next quote or
// the end of the text.
std::vector<std::string_view> smilFallback(std::string_view text) {
    return TextScanners::findAllQuotedAfterWord(text, "audio", TextScanners::ClosingQuote::Optional);
}

}  // namespace

SMILParser::SMILParser(std::string_view text)
    : ASXParser(text, "/smil/body/seq/audio/@href", nullptr, &smilFallback) {}

SMILParser::~SMILParser() = default;

}  // namespace ZKX::Player::Playlists::Parsers
