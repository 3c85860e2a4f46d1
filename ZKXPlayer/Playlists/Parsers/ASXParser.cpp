/*
 * Finds stream addresses by running an XPath query over a lower-cased copy of the playlist, then
 * cuts the same byte ranges out of the received text so that links keep their case. The
 * constructor does all the work. If the query yields no link, looser text scans follow, from the
 * most specific to the least, each starting only while links_ is empty. A failed libxml2 step on
 * the way to the links records an error and ends the constructor before those scans.
 */
#include "ZKXPlayer/Playlists/Parsers/ASXParser.h"

#include <climits>
#include <stdexcept>

#include "ZKXPlayer/Playlists/ParserLifecycle.h"
#include "ZKXPlayer/Playlists/Parsers/LastOccurrences.h"
#include "ZKXPlayer/Playlists/Parsers/TextScanners.h"
#include "platform/Log.h"
#include "platform/text/Text.h"

namespace ZKX::Player::Playlists::Parsers {
namespace {

constexpr const char* kNotInitialized =
    "Call ZKX::Player::Playlists::InitializeParsers() on the main thread before any playlist call";

// Byte by byte, ASCII letters only (the C locale). The case of "<![CDATA["
// is part of XML's syntax: lower-cased it would turn every CDATA section,
// common around feed titles, into garbage.
std::string foldCase(std::string_view text) {
    // XML names are case-sensitive, so "<ASX>" would not match "/asx" without this. Changing ASCII
    // letters only keeps the byte length, and contentsOf depends on equal offsets in both texts.
    std::string lowered = platform::asciiLowercased(text);
    constexpr std::string_view folded = "<![cdata[";
    constexpr std::string_view marker = "<![CDATA[";
    // Both markers are nine bytes long, so restoring the capitals shifts nothing.
    for (std::size_t at = lowered.find(folded); at != std::string::npos; at = lowered.find(folded, at + 1)) {
        lowered.replace(at, marker.size(), marker);
    }
    return lowered;
}

void ignoreError(void*, xmlErrorPtr) {}

std::vector<std::string_view> asxFallback(std::string_view text) {
    return TextScanners::findAllQuotedAfterWord(text, "ref", TextScanners::ClosingQuote::Required);
}

}  // namespace

ASXParser::ASXParser(std::string_view text)
    : ASXParser(text, "/asx/entry/ref/@href", nullptr, &asxFallback) {}

ASXParser::ASXParser(std::string_view text, const char* linkExpression, const char* titleExpression,
                     FallbackScanner fallback)
    : BaseParser(text) {
    // Checked before the first libxml2 call; this misuse throws, whereas later failures are only
    // recorded through fail.
    if (!AreParsersInitialized()) {
        platform::log("%s", kNotInitialized);
        throw std::logic_error(kNotInitialized);
    }
    // The parameter hides the method of the same name, hence this->. Positions found in lowered_
    // are applied to text(), so the copy must be made from exactly that string.
    lowered_ = foldCase(this->text());

    parserContext_.reset(xmlNewParserCtxt());
    if (!parserContext_) {
        fail("xmlNewParserCtxt");
        return;
    }
    // Messages go to this context's own handler, which drops them; nothing
    // process-wide is touched.
    parserContext_->sax->serror = &ignoreError;
    // The parser takes the length as an int, and a larger size would not survive the cast below.
    if (lowered_.size() > static_cast<std::size_t>(INT_MAX)) {
        fail("xmlCtxtReadMemory");
        return;
    }
    // Recovery mode can still give a tree for malformed markup, which is why the test below is for
    // a missing document and not for parse errors. XML_PARSE_NONET keeps the parser from fetching
    // anything over the network.
    document_.reset(xmlCtxtReadMemory(
        parserContext_.get(), lowered_.data(), static_cast<int>(lowered_.size()), nullptr, nullptr,
        XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!document_) {
        fail("xmlCtxtReadMemory");
        return;
    }
    xpathContext_.reset(xmlXPathNewContext(document_.get()));
    if (!xpathContext_) {
        fail("xmlXPathNewContext");
        return;
    }
    xpathContext_->error = &ignoreError;
    xpathResult_.reset(xmlXPathEvalExpression(BAD_CAST linkExpression, xpathContext_.get()));
    if (!xpathResult_) {
        fail("xmlXPathEvalExpression");
        return;
    }

    pushAll(contentsOf(xpathResult_.get()));
    if (titleExpression) {
        // A failed title query is no error: contentsOf answers a null result with an empty list
        // and the links remain.
        platform::xml::XPathObjectPtr titles(
            xmlXPathEvalExpression(BAD_CAST titleExpression, xpathContext_.get()));
        for (std::string_view title : contentsOf(titles.get())) titles_.emplace_back(title);
    }

    const std::string& received = this->text();
    if (links_.empty()) pushAll(fallback(received));
    if (links_.empty()) pushAll(TextScanners::findAllValuesAfterKey(received, "Ref"));
    if (links_.empty()) {
        // Emptiness is tested once before the loop, so addresses of all the schemes are gathered.
        // They end up grouped in the order of this list, not in document order.
        for (const char* scheme :
             {"http://", "https://", "mms://", "mmsh://", "mmst://", "rtsp://", "rtmp://"}) {
            auto addresses = TextScanners::findAllFromPrefix(received, scheme);
            // A namespace address names the document's vocabulary, never a stream.
            std::erase_if(addresses, [&received](std::string_view address) {
                // The views point into received, so subtracting the pointers gives the offset of
                // the address.
                return TextScanners::isNamespaceValue(
                    received, static_cast<std::size_t>(address.data() - received.data()));
            });
            pushAll(addresses);
        }
    }
}

ASXParser::~ASXParser() = default;

void ASXParser::fail(const char* step) {
    error_ = true;
    errorText_ = std::string(step) + " failed";
}

std::vector<std::string_view> ASXParser::contentsOf(const xmlXPathObject* result) const {
    std::vector<std::string_view> spans;
    // An expression that matched nothing may come without a node set.
    if (!result || !result->nodesetval) return spans;
    const xmlNodeSet* nodes = result->nodesetval;
    std::vector<platform::xml::StringPtr> contents;
    std::vector<std::string_view> wanted;
    for (int i = 0; i < nodes->nodeNr; ++i) {
        platform::xml::StringPtr content(xmlNodeGetContent(nodes->nodeTab[i]));
        if (!content || content.get()[0] == '\0') continue;
        wanted.emplace_back(reinterpret_cast<const char*>(content.get()));
        // The views in wanted point into these strings, which have to stay alive until the search
        // below is done.
        contents.push_back(std::move(content));
    }
    std::vector<std::size_t> positions = LastOccurrences(lowered_, wanted);
    std::string_view received = text();
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        // A value with no position in the text is left out.
        if (positions[i] != std::string_view::npos)
            spans.push_back(received.substr(positions[i], wanted[i].size()));
    }
    return spans;
}

void ASXParser::pushAll(const std::vector<std::string_view>& addresses) {
    for (std::string_view address : addresses) pushLink(address, links_);
}

}  // namespace ZKX::Player::Playlists::Parsers
