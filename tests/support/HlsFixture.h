#pragma once
// An HTTP Live Streaming presentation made by the ffmpeg program (a finished
// playlist of AAC segments in MPEG-TS) and served by a loopback TestServer
// under /hls/.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/FFmpegFixtures.h"
#include "tests/support/TestServer.h"

namespace zkxtest {

// Makes `seconds` of a stereo tone as /hls/list.m3u8 with one-second segments
// on `server`; answers the playlist's address, or "" when ffmpeg failed.
inline std::string serveHls(const TempDir& dir, TestServer& server, double seconds) {
    const auto folder = dir / "hls";
    std::filesystem::create_directories(folder);
    auto arguments = sine(440, seconds);
    arguments.insert(arguments.end(), {"-ac", "2", "-ar", "44100", "-c:a", "aac", "-b:a", "96k", "-f", "hls",
                                       "-hls_time", "1", "-hls_playlist_type", "vod", "-hls_segment_filename",
                                       (folder / "segment%d.ts").string()});
    if (runFFmpeg(dir, arguments, "hls/list.m3u8").empty()) return "";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const bool playlist = entry.path().extension() == ".m3u8";
        if (!playlist && entry.path().extension() != ".ts") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        server.on("GET", "/hls/" + name,
                  Answer{.contentType = playlist ? "application/vnd.apple.mpegurl" : "video/mp2t",
                         .body = std::string(std::istreambuf_iterator<char>(in),
                                             std::istreambuf_iterator<char>())});
    }
    return server.url("/hls/list.m3u8");
}

}  // namespace zkxtest
