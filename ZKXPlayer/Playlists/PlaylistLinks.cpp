#include "ZKXPlayer/Playlists/PlaylistLinks.h"

#include <memory>

#include "ZKXPlayer/Exception.h"
#include "ZKXPlayer/Playlists/Parsers/ASXParser.h"
#include "ZKXPlayer/Playlists/Parsers/M3UParser.h"
#include "ZKXPlayer/Playlists/Parsers/PLSParser.h"
#include "ZKXPlayer/Playlists/Parsers/RAMParser.h"
#include "ZKXPlayer/Playlists/Parsers/RSSParser.h"
#include "ZKXPlayer/Playlists/Parsers/SMILParser.h"
#include "ZKXPlayer/Playlists/Parsers/XSPFParser.h"
#include "ZKXPlayer/ZKXNetworkRequest.h"

namespace ZKX::Player::Playlists {
namespace {

[[noreturn]] void throwPlaylistError(int code, const std::string& message) {
    throw Exception(ExceptionDomain::Playlists, code, message);
}

// What a message shows of an answer: at most this many bytes of its headers and of its body.
constexpr std::size_t kExcerptBytes = 512;

// The start of `text`, cut before kExcerptBytes (never inside a UTF-8
// character), with how much was left out.
std::string excerpt(std::string_view text) {
    if (text.size() <= kExcerptBytes) return std::string(text);
    std::size_t end = kExcerptBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end)) + "\n[" + std::to_string(text.size() - end) + " more bytes]";
}

std::string unableToParse(int type) {
    return "Unable to parse playlist with type: " + PlaylistTypeName(type) + "\n";
}

using ParserFactory = std::unique_ptr<Parsers::BaseParser> (*)(std::string_view body);

template <typename Parser>
std::unique_ptr<Parsers::BaseParser> make(std::string_view body) {
    return std::make_unique<Parser>(body);
}

// Null for the types that have no parser.
ParserFactory parserFor(int type) {
    switch (type) {
        case PlaylistType_M3U:
            return &make<Parsers::M3UParser>;
        case PlaylistType_PLS:
            return &make<Parsers::PLSParser>;
        case PlaylistType_SMIL:
            return &make<Parsers::SMILParser>;
        case PlaylistType_ASX:
            return &make<Parsers::ASXParser>;
        case PlaylistType_XSPF:
            return &make<Parsers::XSPFParser>;
        case PlaylistType_RSS:
            return &make<Parsers::RSSParser>;
        case PlaylistType_RAM:
            return &make<Parsers::RAMParser>;
        default:
            return nullptr;
    }
}

// A feed's links come in groups, one an item with an enclosure: each group
// takes the title of its item when every title belongs to such an item (as
// many titles as groups), and only the first item is kept.
void keepFirstItem(std::vector<Link>& links, const std::vector<std::string>& titles) {
    std::size_t groups = 0;
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (i == 0 || links[i].replacedStreamID != links[i - 1].replacedStreamID) ++groups;
    }
    if (groups == titles.size()) {
        std::size_t group = 0;
        for (std::size_t i = 0; i < links.size(); ++i) {
            if (i > 0 && links[i].replacedStreamID != links[i - 1].replacedStreamID) ++group;
            links[i].title = titles[group];
        }
    }
    if (links.empty()) return;
    std::int64_t first = links.front().replacedStreamID;
    std::erase_if(links, [first](const Link& link) { return link.replacedStreamID != first; });
}

}  // namespace

std::vector<Link> ParsePlaylist(int type, std::string_view body, std::string_view headers) {
    ParserFactory makeParser = parserFor(type);
    if (!makeParser) {
        throwPlaylistError(15, "Missing parser for playlist type: " + PlaylistTypeName(type) +
                                   "\n >>> Response Headers: \n" + excerpt(headers) +
                                   "\n >>> Response Body: \n" + excerpt(body));
    }
    body = body.substr(0, body.find('\0'));
    std::vector<Link> links;
    // Anything thrown inside a parser becomes a playlists error, so that the
    // caller moves on to the next stream.
    try {
        std::unique_ptr<Parsers::BaseParser> parser = makeParser(body);
        links = parser->parse();
        if (type == PlaylistType_RSS) {
            keepFirstItem(links, static_cast<const Parsers::RSSParser&>(*parser).titles());
        }
    } catch (const std::exception& e) {
        throwPlaylistError(16, unableToParse(type) + e.what());
    } catch (...) {
        throwPlaylistError(16, unableToParse(type));
    }
    if (links.empty()) throwPlaylistError(16, unableToParse(type));
    return links;
}

std::vector<Link> GetLinksFromPlaylist(int type, const std::string& address,
                                       std::optional<std::string_view> contentType) {
    if (type == PlaylistType_Unsupported || type < 0 || type > PlaylistType_Unsupported) {
        throwPlaylistError(17, "Unsupported playlist with content type: " +
                                   (contentType ? std::string(*contentType) : std::string("<null>")));
    }
    std::string body;
    std::string headers;
    try {
        ZKXNetworkRequest request(address, ZKXNetworkRequest::Mode::Body);
        request.setMaximumBodySize(type == PlaylistType_RSS ? kMaximumFeedSize : kMaximumPlaylistSize);
        if (!request.perform()) throwPlaylistError(14, request.errorText());
        if (request.responseCode() != 200) {
            throwPlaylistError(14,
                               "Invalid network response code: " + std::to_string(request.responseCode()));
        }
        body = request.body();
        headers = request.headers();
    } catch (const Exception&) {
        throw;
    } catch (const std::exception& e) {
        throwPlaylistError(14, e.what());
    } catch (...) {
        throwPlaylistError(14, "Unknown error");
    }
    return ParsePlaylist(type, body, headers);
}

}  // namespace ZKX::Player::Playlists
