#pragma once
// Live MP3 streams as a station's server sends them, for the loopback
// TestServer: a tone encoded by the ffmpeg program, with ICY metadata packets
// between the audio.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/FFmpegFixtures.h"
#include "tests/support/TestServer.h"

namespace zkxtest {

constexpr size_t kIcyMetaInterval = 8192;

// The stream as a station sends it with "icy-metaint": after every
// kIcyMetaInterval bytes of audio, a length byte (in 16-byte units) and a
// metadata packet padded with NULs; the n-th slot carries packets[n], the
// slots after the last a zero length (nothing new).
inline std::string withIcyMetadata(const std::string& audio, const std::vector<std::string>& packets) {
    std::string body;
    size_t slot = 0;
    for (size_t at = 0; at < audio.size(); at += kIcyMetaInterval, ++slot) {
        body += audio.substr(at, kIcyMetaInterval);
        if (at + kIcyMetaInterval > audio.size()) break;
        if (slot >= packets.size()) {
            body += '\0';
            continue;
        }
        const std::string& packet = packets[slot];
        const size_t blocks = (packet.size() + 15) / 16;
        body += static_cast<char>(blocks);
        body += packet;
        body.append(blocks * 16 - packet.size(), '\0');
    }
    return body;
}

// `seconds` of a stereo tone as 128 kbit/s MP3, made in `dir`.
inline std::string mp3Tone(const TempDir& dir, double seconds) {
    auto arguments = sine(440, seconds);
    arguments.insert(arguments.end(), {"-ac", "2", "-ar", "44100", "-c:a", "libmp3lame", "-b:a", "128k",
                                       "-write_xing", "0", "-id3v2_version", "0"});
    const auto path = runFFmpeg(dir, arguments, "stream.mp3");
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `audio` as a live stream with "icy-metaint" and the metadata `packets`.
inline Answer icyStation(const std::string& audio,
                         const std::vector<std::string>& packets = {"StreamTitle='Test';"}) {
    return Answer{.contentType = "audio/mpeg",
                  .body = withIcyMetadata(audio, packets),
                  .headers = {{"icy-metaint", std::to_string(kIcyMetaInterval)}, {"icy-name", "Test FM"}},
                  .streamed = true};
}

}  // namespace zkxtest
