#pragma once
// The XML playlist parser, driven by XPath expressions with pattern
// fallbacks; with its default expressions it reads ASX (Windows Media)
// playlists, and SMILParser, XSPFParser and RSSParser give it theirs.
//
// The constructor does all the work. It parses a lower-cased copy of the text
// (so element and attribute names match in any case; "<![CDATA[" markers keep
// their case so that CDATA sections survive) from memory with libxml2, in
// recovery mode, with network access, DTD loading and entity substitution
// off, and its errors kept to its own parser context. Each node the link
// expression selects gives the span of the received text where its content
// last occurs in the lower-cased copy, so addresses keep their own letter
// case; content that does not occur literally (written with references, for
// instance) is skipped. When the expression finds nothing, the fallback
// pattern, then "Ref...=" lines, then every stream scheme up to the end of
// its line are tried on the received text. When libxml2 cannot make one of
// its objects the parser records the step and yields no links at all.
//
// One thread builds, asks and destroys a parser. The constructor throws
// std::logic_error when InitializeParsers has not run, and std::bad_alloc.

#include <string>
#include <string_view>
#include <vector>

#include "ZKXPlayer/Playlists/Parsers/BaseParser.h"
#include "platform/xml/XmlPtr.h"

namespace ZKX::Player::Playlists::Parsers {

class ASXParser : public BaseParser {
public:
    // Finds every capture of a pattern in the received text.
    using FallbackScanner = std::vector<std::string_view> (*)(std::string_view text);

    // An ASX playlist: "/asx/entry/ref/@href", falling back to the quoted
    // text after a "<...ref".
    explicit ASXParser(std::string_view text);
    // titleExpression may be null: no titles are collected.
    ASXParser(std::string_view text, const char* linkExpression, const char* titleExpression,
              FallbackScanner fallback);
    ~ASXParser() override;

    std::vector<Link> parse() const override { return links_; }

    // The texts of the title expression's nodes, in document order.
    const std::vector<std::string>& titles() const noexcept { return titles_; }
    bool hasError() const noexcept { return error_; }
    // The libxml2 step that failed, when hasError().
    const std::string& errorText() const noexcept { return errorText_; }

private:
    void fail(const char* step);
    // The received text's spans for the non-empty contents of a result's nodes.
    std::vector<std::string_view> contentsOf(const xmlXPathObject* result) const;
    void pushAll(const std::vector<std::string_view>& addresses);

    // Released in reverse order: result, XPath context, document, parser context.
    platform::xml::ParserContextPtr parserContext_;
    platform::xml::DocPtr document_;
    platform::xml::XPathContextPtr xpathContext_;
    platform::xml::XPathObjectPtr xpathResult_;
    std::string lowered_;
    std::string errorText_;
    bool error_ = false;
    std::vector<Link> links_;
    std::vector<std::string> titles_;
};

}  // namespace ZKX::Player::Playlists::Parsers
