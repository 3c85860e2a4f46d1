/*
 * Checks how a playlist type is chosen from a content type and an address, and how the types are
 * printed. The content type is tried first, by patterns and then by whole names; the address
 * counts only when neither matches. Both tests are tables, so a new rule needs a new row, placed
 * with the rule it belongs to.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZKXPlayer/Playlists/PlaylistDetection.h"

namespace ZKX::Player::Playlists {
namespace {

TEST(PlaylistDetection, ContentTypeThenAddressDecideTheType) {
    struct Case {
        std::string contentType;
        std::string address;
        int expected;
    };
    // A content type with a parameter still matches a pattern but not a whole name:
    // "text/uri-list; charset=utf-8" is not recognised, so ".pls" in the address decides. With
    // "application/vnd.apple.mpegurl" the type likewise comes from the address, where ".m3u8"
    // counts as M3U. If an address holds two extensions, M3U wins over PLS, as in "x.m3u.pls".
    const std::vector<Case> cases = {
        // Patterns found anywhere, letters in any case, parameters allowed.
        {"audio/mpeg-url", "http://a/x", PlaylistType_M3U},
        {"Audio/X-MpegURL; charset=UTF-8", "http://a/x", PlaylistType_M3U},
        {"audio/playlist", "http://a/x", PlaylistType_M3U},
        {"video/vnd.mpegurl", "http://a/x", PlaylistType_M3U},
        {"video/vndXmpegurl", "http://a/x", PlaylistType_M3U},  // "." stands for any character
        {"video/x-ms-wvx", "http://a/x", PlaylistType_ASX},
        {"audio/x-ms-wax", "http://a/x", PlaylistType_ASX},
        {"VIDEO/X-MS-ASF", "http://a/x", PlaylistType_ASX},
        {"video/x-ms-wmx", "http://a/x", PlaylistType_ASX},
        {"audio/scpls", "http://a/x", PlaylistType_PLS},
        {"audio/x-scpls;charset=iso-8859-1", "http://a/x", PlaylistType_PLS},
        {"application/pls+xml", "http://a/x", PlaylistType_PLS},
        {"application/x-smil", "http://a/x", PlaylistType_SMIL},
        {"application/vnd.ms-wpl", "http://a/x", PlaylistType_SMIL},
        {"application/smil+xml", "http://a/x", PlaylistType_SMIL},
        {"audio/x-pn-realaudio", "http://a/x", PlaylistType_RAM},
        {"audio/x-pn-realaudio-plugin", "http://a/x", PlaylistType_RAM},
        {"application/xspf+xml", "http://a/x", PlaylistType_XSPF},
        {"application/rss+xml; charset=utf-8", "http://a/x", PlaylistType_RSS},
        {"application/xml", "http://a/x", PlaylistType_RSS},
        {"text/xml", "http://a/x", PlaylistType_RSS},
        // Groups are tried in order: M3U before PLS, ASX before XSPF and RSS.
        {"audio/x-mpegurl audio/x-scpls", "http://a/x", PlaylistType_M3U},
        {"application/xspf+xml video/x-ms-asf", "http://a/x", PlaylistType_ASX},
        // "+" stands for itself.
        {"application/plsxml", "http://a/x", PlaylistType_Unsupported},
        {"application/plss+xml", "http://a/x", PlaylistType_Unsupported},
        // Whole names, case-sensitive.
        {"text/uri-list", "http://a/x", PlaylistType_RA},
        {"text/x-google-video-pointer", "http://a/x", PlaylistType_GVP},
        {"text/google-video-pointer", "http://a/x", PlaylistType_GVP},
        {"audio/x-iriver-pla", "http://a/x", PlaylistType_PLA},
        {"application/atom+xml", "http://a/x", PlaylistType_ATOM},
        {"text/x-opml+xml", "http://a/x", PlaylistType_OPML},
        {"audio/x-amzxml", "http://a/x", PlaylistType_AMZ},
        {"Text/URI-List", "http://a/x", PlaylistType_Unsupported},
        {"text/uri-list; charset=utf-8", "http://a/x.pls", PlaylistType_PLS},
        // Nothing matched: the address decides, case-sensitively.
        {"audio/mpeg", "http://a/x.mp3", PlaylistType_Unsupported},
        {"application/vnd.apple.mpegurl", "http://a/live.m3u8", PlaylistType_M3U},
        {"text/plain", "http://a/list.pls?sid=1", PlaylistType_PLS},
        {"", "http://a/list.m3u", PlaylistType_M3U},
        {"", "http://a/x.m3u.pls", PlaylistType_M3U},
        {"text/plain", "http://a/LIST.M3U", PlaylistType_Unsupported},
        {"", "", PlaylistType_Unsupported},
    };
    // EXPECT rather than ASSERT, so one run reports each row that fails, with both of its inputs.
    for (const Case& c : cases) {
        EXPECT_EQ(DetectPlaylistType(c.contentType, c.address), c.expected)
            << "content type \"" << c.contentType << "\", address \"" << c.address << '"';
    }
}

// The position in the table is the type's number, from 0 for M3U to 13 for Unknown. A type
// inserted into the enumeration shifts the later ones, and the table has to follow in the same
// order.
TEST(PlaylistDetection, TypesPrintTheirNames) {
    const std::vector<std::string> names = {
        "PlaylistType_M3U", "PlaylistType_M4U",     "PlaylistType_PLS", "PlaylistType_SMIL",
        "PlaylistType_ASX", "PlaylistType_XSPF",    "PlaylistType_RA",  "PlaylistType_GVP",
        "PlaylistType_PLA", "PlaylistType_ATOM",    "PlaylistType_RSS", "PlaylistType_OPML",
        "PlaylistType_AMZ", "PlaylistType_Unknown",
    };
    for (int type = 0; type < static_cast<int>(names.size()); ++type) {
        EXPECT_EQ(PlaylistTypeName(type), names[static_cast<std::size_t>(type)]) << "type " << type;
    }
    // Unsupported has no name of its own, and a number outside the enumeration such as -1 must not
    // index past a table. Both print as Unknown, so the printed name does not tell these cases
    // apart.
    EXPECT_EQ(PlaylistTypeName(PlaylistType_Unsupported), "PlaylistType_Unknown");
    EXPECT_EQ(PlaylistTypeName(-1), "PlaylistType_Unknown");
}

}  // namespace
}  // namespace ZKX::Player::Playlists
