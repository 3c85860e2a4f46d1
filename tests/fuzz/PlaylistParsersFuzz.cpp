// Every playlist parser, and the type detection, on arbitrary bodies. Beyond
// not crashing, the links must keep their promises: each starts with a stream
// scheme and holds no carriage return, groups count up from 1 without gaps,
// and a feed gives one group. The only failure allowed is "nothing found".
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ZKXPlayer/Exception.h"
#include "ZKXPlayer/Playlists/ParserLifecycle.h"
#include "ZKXPlayer/Playlists/Parsers/TextScanners.h"
#include "ZKXPlayer/Playlists/PlaylistDetection.h"
#include "ZKXPlayer/Playlists/PlaylistLinks.h"
#include "platform/Log.h"

namespace {

using namespace ZKX::Player::Playlists;

void check(bool ok) {
    if (!ok) std::abort();
}

void checkLinks(int type, const std::vector<Link>& links) {
    check(!links.empty());
    std::int64_t group = 0;
    for (const Link& link : links) {
        check(Parsers::TextScanners::startsWithStreamScheme(link.url));
        check(link.url.find('\r') == std::string::npos);
        check(link.replacedStreamID == group || link.replacedStreamID == group + 1);
        group = link.replacedStreamID;
    }
    check(links.front().replacedStreamID == 1);
    if (type == PlaylistType_RSS) check(group == 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InitializeParsers();
    platform::setLogSinkForTesting([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    for (int type : {PlaylistType_M3U, PlaylistType_PLS, PlaylistType_SMIL, PlaylistType_ASX,
                     PlaylistType_XSPF, PlaylistType_RSS, PlaylistType_RAM}) {
        try {
            checkLinks(type, ParsePlaylist(type, body, ""));
        } catch (const ZKX::Exception& e) {
            check(e.code() == 16);
        }
    }
    // The first line as a content type, the rest as an address.
    std::size_t end = body.find('\n');
    int detected = end == std::string_view::npos
                       ? DetectPlaylistType(body, "")
                       : DetectPlaylistType(body.substr(0, end), body.substr(end + 1));
    check(detected >= 0 && detected <= PlaylistType_Unsupported);
    return 0;
}
