/*
 * Keeps a parser's own copy of the text and turns one found address into a group of links. The
 * address is cleaned, checked for a stream scheme, numbered from the last link in the list and
 * then expanded into its protocol forms, which share that number.
 */
#include "ZKXPlayer/Playlists/Parsers/BaseParser.h"

#include <algorithm>

#include "ZKXDataProvider/StringUtils.h"
#include "ZKXPlayer/Playlists/Parsers/TextScanners.h"
#include "platform/Log.h"
#include "platform/text/Text.h"

namespace ZKX::Player::Playlists::Parsers {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view withoutByteOrderMark(std::string_view text) {
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    return text;
}

}  // namespace

BaseParser::BaseParser(std::string_view text) : text_(withoutByteOrderMark(text)) {}

void BaseParser::pushLink(std::string_view address, std::vector<Link>& links) {
    std::string url(address);
    // Trimming reaches the ends alone, so carriage returns inside the address have to go
    // separately.
    url.erase(std::remove(url.begin(), url.end(), '\r'), url.end());
    url = std::string(platform::trimmed(url, " \t\n\r\v\f"));
    if (!TextScanners::startsWithStreamScheme(url)) {
        platform::logDebug(" >>> Invalid push");
        return;
    }

    // Groups only grow along the list, so the last link holds the largest.
    std::int64_t group = links.empty() ? 1 : links.back().replacedStreamID + 1;

    auto add = [&](std::string text) { links.push_back(Link{std::move(text), group, {}}); };
    if (url.find("http://") != std::string::npos) {
        add(url);
        add(StringUtils::replacingOccurrences(url, "http://", "mmsh://"));
        add(StringUtils::replacingOccurrences(url, "http://", "mmst://"));
    } else if (url.find("mms://") != std::string::npos) {
        add(StringUtils::replacingOccurrences(url, "mms://", "mmsh://"));
        add(StringUtils::replacingOccurrences(url, "mms://", "mmst://"));
        add(StringUtils::replacingOccurrences(url, "mms://", "http://"));
    } else {
        add(std::move(url));
    }
}

}  // namespace ZKX::Player::Playlists::Parsers
