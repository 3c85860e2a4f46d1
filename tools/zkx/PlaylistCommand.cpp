// zkx detect ADDRESS            {"type": CODE}
// zkx playlist ADDRESS [--type CODE]
//                               one {"url", "group", "title"} line per link, in order
// Errors: {"error": message, "domain": ..., "code": ...} and exit code 1.
#include <exception>
#include <optional>
#include <string>

#include "ZKXPlayer/Exception.h"
#include "ZKXPlayer/Playlists/ParserLifecycle.h"
#include "ZKXPlayer/Playlists/PlaylistDetection.h"
#include "ZKXPlayer/Playlists/PlaylistLinks.h"
#include "tools/zkx/Command.h"

namespace {

int failWith(const ZKX::Exception& e) {
    return zkx::fail(e.message(), {{"domain", e.domainName()}, {"code", e.code()}});
}

// Drops the result of fail and returns 2, so a wrong command line can be told apart from a run
// that failed.
int usage(const std::string& text) {
    zkx::fail("usage: " + text);
    return 2;
}

int runDetect(zkx::Args args) {
    using namespace ZKX::Player::Playlists;
    if (args.size() != 1) return usage("zkx detect ADDRESS");
    try {
        zkx::emit({{"type", GetPlaylistType(args[0])}});
    } catch (const ZKX::Exception& e) {
        return failWith(e);
    }
    return 0;
}

// Accepts whole numbers from 0 up to and including PlaylistType_Unsupported; anything else gives
// nullopt, which runPlaylist answers with the usage text.
std::optional<int> parseType(const std::string& text) {
    using namespace ZKX::Player::Playlists;
    try {
        std::size_t used = 0;
        int type = std::stoi(text, &used);
        // stoi stops at the first character that is no digit: "3x" gives 3 with used at 1 but a
        // size of 2, so it is refused. Text without a number, or one too large for int, throws and
        // ends at the nullopt below.
        if (used == text.size() && type >= 0 && type <= PlaylistType_Unsupported) return type;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

int runPlaylist(zkx::Args args) {
    using namespace ZKX::Player::Playlists;
    const char* usageText = "zkx playlist ADDRESS [--type CODE]";
    // Taken out of args first, so that the count below sees the address alone.
    std::string typeText = zkx::takeOption(args, "--type");
    if (args.size() != 1) return usage(usageText);
    const std::string& address = args[0];
    InitializeParsers();
    try {
        int type = 0;
        // Stays unset when --type names the code, since detection is then skipped and no content
        // type is learned.
        std::optional<std::string> contentType;
        if (typeText.empty()) {
            std::string detected;
            type = GetPlaylistType(address, &detected);
            contentType = detected;
        } else if (auto given = parseType(typeText)) {
            type = *given;
        } else {
            return usage(usageText);
        }
        // The links are fetched before the first line is printed, so an exception from the fetch
        // leaves just the error line.
        for (const Link& link : GetLinksFromPlaylist(type, address, contentType)) {
            zkx::emit({{"url", link.url}, {"group", link.replacedStreamID}, {"title", link.title}});
        }
    } catch (const ZKX::Exception& e) {
        return failWith(e);
    }
    return 0;
}

// The usage texts here repeat those in the handlers; change both together.
zkx::Registration detect("detect", "zkx detect ADDRESS", runDetect);
zkx::Registration playlist("playlist", "zkx playlist ADDRESS [--type CODE]", runPlaylist);

}  // namespace
