/*
 * Sets up ASXParser for feeds with two XPath expressions and a fallback scanner, which requires
 * the closing quote and so does not return an address cut off by the text's end.
 */
#include "ZKXPlayer/Playlists/Parsers/RSSParser.h"

#include "ZKXPlayer/Playlists/Parsers/TextScanners.h"

namespace ZKX::Player::Playlists::Parsers {
namespace {

std::vector<std::string_view> rssFallback(std::string_view text) {
    return TextScanners::findAllQuotedAfterWord(text, "enclosure", TextScanners::ClosingQuote::Required);
}

}  // namespace

RSSParser::RSSParser(std::string_view text)
    : ASXParser(text, "//*[name()='item']/enclosure/@url", "//*[name()='item']/title", &rssFallback) {}

RSSParser::~RSSParser() = default;

}  // namespace ZKX::Player::Playlists::Parsers
