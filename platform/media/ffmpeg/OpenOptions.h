#pragma once
// The one place that sets the options of every FFmpeg input the player opens:
//   - ICY metadata is asked for ("icy" 1), so that stations send song titles;
//   - only network protocols may be opened ("protocol_whitelist"): an address
//     from a catalogue or a playlist can never reach a local file, a pipe, a
//     concatenation or inline data;
//   - HTTPS servers are verified against the system's CA bundle unless a
//     setting relaxes it;
//   - on a live stream, reading the stream information stops after a fraction
//     of the audio that playback needs first anyway, and after a few frames
//     when the format follows from the server's content type
//     (formatForContentType), since FFmpeg's own probe may wait for seconds of
//     a live MP3 stream before it is sure;
//   - a live stream keeps a small index of its key frames: FFmpeg indexes
//     every one it reads, for seeking back, and holds up to a megabyte of them
//     a stream by default (some twenty minutes of MP3), though a live stream
//     cannot seek.
// A plain value; build() throws FFmpegError when FFmpeg has no memory.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/media/ffmpeg/Dictionary.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace platform::ffmpeg {

struct OpenOptions {
    static constexpr const char* kNetworkProtocols =
        "http,https,tls,tcp,mmsh,mmst,rtsp,rtp,udp,rtmp,rtmps,crypto,hls";
    static constexpr const char* kSystemCaFile = "/etc/ssl/certs/ca-certificates.crt";
    // Bounds of the stream-information read of a live stream: enough for the
    // first frames of any station's codec, and below the 1.5 seconds of audio
    // that the chain buffers before it plays.
    static constexpr int64_t kLiveProbeBytes = 32768;
    static constexpr int64_t kLiveAnalyzeMicroseconds = 1000000;
    // When the format is known, a few frames of any bit rate tell the stream's
    // parameters; without this bound FFmpeg reads up to a second of a live MP3
    // stream (it waits for time stamps) before the open returns.
    static constexpr int64_t kNamedFormatProbeBytes = 4096;
    // The most a live stream's index of key frames holds ("indexmem"):
    // FFmpeg halves the index whenever it reaches this, so it stays a few
    // hundred entries for the whole run.
    static constexpr int64_t kLiveIndexBytes = 4096;

    bool verifyTls = true;
    bool liveStream = true;
    // The caller opens the input with a format of its own choosing (from the
    // content type or the address) that the smallest probe suffices for: the
    // stream information is read from that probe.
    bool smallProbe = false;
    // Adds "file" to the allowed protocols, for tests that play fixture files.
    bool allowFileForTesting = false;
    // Allows "file" alone: an input the caller checked is a file of the
    // user's own, which must not reach the network.
    bool localFileOnly = false;

    Dictionary build() const;

    // Whether HTTPS servers are verified: yes, unless the deployment setting
    // "stream_tls_verify" is false.
    static bool tlsVerificationWanted();

    // The input format that a content type names ("audio/mpeg; charset=x" is
    // MP3), or none when it names none that stations use.
    static const AVInputFormat* formatForContentType(std::string_view contentType);
    // The input format that the extension of an address's path names
    // ("http://host/live.aac?x=1" is AAC), or none; for servers that send no
    // content type.
    static const AVInputFormat* formatForAddress(std::string_view address);
    // Whether the smallest probe tells a named format's parameters even when
    // a live stream starts in the middle of a frame: MP3 and Ogg check the
    // frames or pages they lock on to. ADTS takes the first sync word it meets
    // for a header, so a false one can use up a small probe on a bogus frame
    // of up to 8 KiB, and the stream opens with wrong parameters.
    static bool smallProbeSuffices(const AVInputFormat* format);
};

}  // namespace platform::ffmpeg
