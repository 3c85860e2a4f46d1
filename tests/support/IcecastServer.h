#pragma once
// A real Icecast server on 127.0.0.1, fed by ffmpeg sources, for tests of the
// stream player, the recorder and metadata handling against the streams
// stations actually send.
//
//   zkxtest::IcecastServer icecast;  // or TEST_F on zkxtest::IcecastTest
//   icecast.startSource("/live.mp3", {.streamName = "Kestar Test FM"});
//   icecast.setTitle("/live.mp3", "Artist - Song");
//   ... play icecast.mountUrl("/live.mp3"), expect "Artist - Song" ...
//   icecast.stopSource("/live.mp3");  // listeners see the stream end
//
// Each instance runs its own icecast2 (port, generated configuration, logs and
// passwords in a temporary directory of its own), so instances in parallel
// processes never meet. Under root, icecast2 runs as the package's icecast2
// user (or nobody), since it refuses to run as root. Each source is an
// `ffmpeg -re` process encoding a generated sound in real time.
//
// Everything is stopped and removed by the destructor, also when a test fails;
// tests should skip rather than fail when the programs are missing (see
// unavailableReason(), or use IcecastTest).
//
// Not thread-safe: use an instance from one thread, normally the test's own.
// Members throw std::runtime_error when Icecast or a source does not come up,
// quoting the program's log.

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace zkxtest {

class IcecastServer {
public:
    enum class Codec {
        Mp3,        // audio/mpeg, LAME
        Aac,        // audio/aac, ADTS frames from FFmpeg's own encoder
        OggVorbis,  // application/ogg
    };
    enum class Sound {
        Tone,    // a 440 Hz sine
        Speech,  // noise shaped like speech: band-limited, pulsing at syllable rate
    };
    enum class TitleEncoding { Utf8, Latin1 };

    struct Source {
        Codec codec = Codec::Mp3;
        Sound sound = Sound::Tone;
        // The station name listeners see (icy-name, server_name); "" leaves Icecast's default.
        std::string streamName;
        std::string genre;
        int bitrateKbps = 128;
        int sampleRate = 44100;
    };

    // "" when icecast2 and ffmpeg are installed; otherwise why the tests must skip.
    static std::string unavailableReason();

    // What Icecast sends a new listener at once: the fixture's small burst gets
    // listeners going at once and brings a new title to them soon; servers
    // send 64 KiB by default.
    static constexpr int kSmallBurstBytes = 8192;
    static constexpr int kDefaultBurstBytes = 65536;

    struct Options {
        int burstBytes = kSmallBurstBytes;
        // The time-out of each request to Icecast (times ZKX_TEST_TIMEOUT_SCALE, as fetch() takes
        // it). A request that fails or takes longer is asked again until the wait it serves ends,
        // 60 s (scaled) after it began.
        std::chrono::milliseconds requestTimeout{10000};
    };

    // Starts icecast2 and waits until it answers.
    IcecastServer();
    explicit IcecastServer(const Options& options);
    ~IcecastServer();

    IcecastServer(const IcecastServer&) = delete;
    IcecastServer& operator=(const IcecastServer&) = delete;

    int port() const { return port_; }
    // icecast2's process, for a test that pauses it (SIGSTOP) as a starved machine would.
    pid_t pid() const { return icecast_->pid(); }
    // "http://127.0.0.1:PORT".
    std::string baseUrl() const;
    // baseUrl() + mount; mounts start with '/'.
    std::string mountUrl(std::string_view mount) const;
    const std::string& sourcePassword() const { return sourcePassword_; }
    // For the admin interface; the user is "admin".
    const std::string& adminPassword() const { return adminPassword_; }
    // Configuration, logs and source logs.
    const std::filesystem::path& directory() const { return directory_->path(); }

    // Starts an ffmpeg source on `mount` and waits until the mount is live, under
    // its stream name when it has one.
    // Throws std::logic_error when the mount already has a source.
    void startSource(const std::string& mount, const Source& source);
    void startSource(const std::string& mount) { startSource(mount, Source()); }
    // Kills the mount's source and waits until Icecast has dropped the mount;
    // its listeners see the stream end.
    void stopSource(const std::string& mount);
    // Starts the mount's source again with the settings it last had, stopping
    // it first if it still runs.
    void restartSource(const std::string& mount);

    // Sets the mount's stream title the way stations do, with the admin request
    // /admin/metadata?mode=updinfo (sent again while Icecast does not take it).
    // `title` is UTF-8 text; with Latin1 it is sent as ISO-8859-1 bytes (and
    // must fit in it). Returns once the mount's status
    // shows the title; from then on listeners get it in their next ICY metadata
    // block (MP3 and AAC mounts; Ogg mounts refuse the request, their titles
    // travel in the stream). Icecast's source thread takes a new title and only then clears its
    // "title changed" mark, so a title set while it takes the one before may never be sent, until the
    // next title: a test that sets titles back to back sets the last one again until it arrives.
    void setTitle(const std::string& mount, std::string_view title,
                  TitleEncoding encoding = TitleEncoding::Utf8);

    // The "icestats" object of /status-json.xsl, asked for again while Icecast
    // does not answer.
    nlohmann::json status() const;
    // The mount's entry in status() (listenurl, server_name, title, listeners,
    // ...), or null when the mount has no source.
    nlohmann::json mountStatus(std::string_view mount) const;

private:
    bool tryStart();
    // One request for the status; throws when Icecast does not answer it.
    nlohmann::json askStatus() const;
    // zkxtest::waitUntil with the start-up deadline, its error naming the port.
    void waitUntil(const std::string& what, const Probe& probe) const;

    std::unique_ptr<TempDir> directory_;
    int port_ = 0;
    Options options_;
    std::string sourcePassword_;
    std::string adminPassword_;
    std::unique_ptr<ChildProcess> icecast_;
    std::map<std::string, std::unique_ptr<ChildProcess>> sources_;
    // What each mount was last started with, for restartSource().
    std::map<std::string, Source> settings_;
};

}  // namespace zkxtest
