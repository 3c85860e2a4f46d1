/*
 * Works out whether an address leads to a playlist, and which kind, in two layers. GetPlaylistType
 * asks the server for the headers, checks first the transfer and then the status, and passes the
 * content type on with the address. DetectPlaylistType then only compares text, from the loosest
 * test to the last resort: patterns inside the content type, whole names, and finally the address
 * itself.
 */
#include "ZKXPlayer/Playlists/PlaylistDetection.h"

#include <utility>

#include "ZKXPlayer/Exception.h"
#include "ZKXPlayer/Playlists/Parsers/TextScanners.h"
#include "ZKXPlayer/ZKXNetworkRequest.h"

namespace ZKX::Player::Playlists {
namespace {

// Tried in this order; the first pattern found in the content type decides.
constexpr std::pair<std::string_view, PlaylistType> kContainedPatterns[] = {
    {"audio/mpeg-url", PlaylistType_M3U},
    {"audio/x-mpegurl", PlaylistType_M3U},
    {"audio/playlist", PlaylistType_M3U},
    {"video/vnd.mpegurl", PlaylistType_M3U},
    {"video/x-ms-wvx", PlaylistType_ASX},
    {"audio/x-ms-wax", PlaylistType_ASX},
    {"video/x-ms-asf", PlaylistType_ASX},
    {"video/x-ms-wmx", PlaylistType_ASX},
    {"audio/scpls", PlaylistType_PLS},
    {"audio/x-scpls", PlaylistType_PLS},
    {"application/pls+xml", PlaylistType_PLS},
    {"application/x-smil", PlaylistType_SMIL},
    {"application/vnd.ms-wpl", PlaylistType_SMIL},
    {"application/smil", PlaylistType_SMIL},
    {"audio/x-pn-realaudio", PlaylistType_RAM},
    {"application/xspf+xml", PlaylistType_XSPF},
    {"application/rss+xml", PlaylistType_RSS},
    {"application/xml", PlaylistType_RSS},
    {"text/xml", PlaylistType_RSS},
};

// Then these, compared whole and case-sensitively.
constexpr std::pair<std::string_view, PlaylistType> kExactNames[] = {
    {"text/uri-list", PlaylistType_RA},
    {"text/x-google-video-pointer", PlaylistType_GVP},
    {"text/google-video-pointer", PlaylistType_GVP},
    {"audio/x-iriver-pla", PlaylistType_PLA},
    {"application/atom+xml", PlaylistType_ATOM},
    {"text/x-opml+xml", PlaylistType_OPML},
    {"audio/x-amzxml", PlaylistType_AMZ},
};

// Marked noreturn so that GetPlaylistType can end a catch branch with this call and need no return
// value there.
[[noreturn]] void throwDetectionError(const std::string& message) {
    throw Exception(ExceptionDomain::Playlists, 14, message);
}

}  // namespace

PlaylistType DetectPlaylistType(std::string_view contentType, std::string_view address) {
    // Parameters after the type do no harm here: "audio/x-mpegurl; charset=utf-8" still gives M3U.
    // The whole-name table below is stricter, so "text/uri-list; charset=utf-8" matches nothing
    // there and goes on to the address tests.
    for (const auto& [pattern, type] : kContainedPatterns) {
        if (Parsers::TextScanners::containsPattern(contentType, pattern)) return type;
    }
    for (const auto& [name, type] : kExactNames) {
        if (contentType == name) return type;
    }
    // The whole address is searched, query included, so "/play?file=a.m3u" counts as M3U. When
    // both endings occur, ".m3u" wins because it is tested first.
    if (address.find(".m3u") != std::string_view::npos) return PlaylistType_M3U;
    if (address.find(".pls") != std::string_view::npos) return PlaylistType_PLS;
    return PlaylistType_Unsupported;
}

PlaylistType GetPlaylistType(const std::string& address, std::string* contentType) {
    // Whatever goes wrong in here reaches the caller as a playlists error, so
    // that it moves on to the next stream.
    try {
        ZKXNetworkRequest request(address, ZKXNetworkRequest::Mode::HeadersOnly);
        if (!request.perform()) throwDetectionError(request.errorText());
        // A transfer can succeed and still deliver an error page, so the status is tested
        // separately.
        if (request.responseCode() != 200) {
            throwDetectionError("Invalid network response code: " + std::to_string(request.responseCode()));
        }
        if (contentType) *contentType = request.contentType();
        return DetectPlaylistType(request.contentType(), address);
    } catch (const Exception&) {
        // Errors raised above already carry their domain, code and message, so they pass on
        // unchanged.
        throw;
    } catch (const std::exception& e) {
        throwDetectionError(e.what());
    } catch (...) {
        throwDetectionError("Unknown error");
    }
}

}  // namespace ZKX::Player::Playlists
