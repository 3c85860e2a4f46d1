// zkx play ADDRESS|--station ID [--sink null|wav:FILE|pulse|alsa|auto] [--seconds N] [--record DIR]
//
// With --station, plays the station through the station player, or with
// --manager through the stream manager (PlayStation.cpp).
// Plays one stream address through the stream-player wrapper and prints every
// event of it as a JSON line with the seconds since the start:
//   {"t": 0.41, "event": "playing"}
//   {"t": 2.10, "event": "icy_received", "text": "StreamTitle='A - B';", "title": "A - B"}
//   {"t": 9.00, "event": "error", "domain": "Playback", "code": -5, "message": "I/O error"}
//   {"t": 30.0, "event": "recording", "path": "/home/me/rec/FIP - 2026-12-13 18-05-09.mp3"}
// Errors of the open carry the player core's domain and code
// ("ExceptionDomainAVFormat", 1); errors while playing the domain "Playback"
// and FFmpeg's error code.
// With --record DIR, a recording into DIR starts when the stream plays (named
// "recording" and the date and time); it is closed at the end and its path
// printed last.
// The open runs on a player queue, as in the application; the main run loop
// prints the events and ends after --seconds, at the end of the stream, at an
// error (exit code 1), or at an interrupt or termination signal (Ctrl-C,
// SIGTERM), which ends the run as --seconds does. An open still running then
// is stopped; a stream that never played by then is an error ("did not start
// playing"). Buffering progress is printed when it changes, positions at most
// every quarter of a second (the player reports one per packet).

#include <charconv>
#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "ZKXPlayer/IcyMetadata.h"
#include "ZKXPlayer/RecordingFileName.h"
#include "ZKXPlayer/ZKXENTStreamPlayer.h"
#include "platform/media/ffmpeg/Library.h"
#include "platform/process/CommandLineRun.h"
#include "platform/runloop/Clock.h"
#include "platform/runloop/Queue.h"
#include "platform/runloop/RunLoop.h"
#include "tools/zkx/Command.h"
#include "tools/zkx/PlayStation.h"

namespace {

using Clock = std::chrono::steady_clock;

// Shortest time between two printed positions.
constexpr auto kPositionInterval = std::chrono::milliseconds(250);

// What the threads of one run share. The player's blocks hold it; they are
// dropped when the player is stopped.
struct Session {
    Clock::time_point start = Clock::now();
    std::mutex mutex;
    bool cancelled = false;
    // Ends an open still running when the run ends.
    ZKXENTStreamPlayer::OpenCancellation open;
    std::shared_ptr<ZKXENTStreamPlayer> player;
    bool played = false;
    // The buffering progress printed last.
    std::optional<float> buffering;
    // When a position was last printed.
    std::optional<Clock::time_point> positionPrinted;
    int exitCode = 0;
    // --record: the directory; the file once it runs.
    std::optional<platform::URL> recordingDirectory;
    std::optional<platform::URL> recording;

    double secondsSinceStart() const {
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        return std::round(t * 1000) / 1000;
    }
};

const char* stateName(int state) {
    switch (state) {
        case ZKXStreamPlayer::kEventError:
            return "error";
        case ZKXStreamPlayer::kEventStopped:
            return "stopped";
        case ZKXStreamPlayer::kEventPlaying:
            return "playing";
        case ZKXStreamPlayer::kEventFinished:
            return "finished";
        default:
            return "unknown";
    }
}

using zkx::errorLine;

// Ends the run on the main queue with `code` (the first code given wins).
void finish(Session& session, int code) {
    {
        std::lock_guard lock(session.mutex);
        if (session.exitCode == 0) session.exitCode = code;
    }
    platform::RunLoop::stop();
}

// Prints `line` with the time of printing (so that the times never go back).
void print(Session& session, nlohmann::json line) {
    line["t"] = session.secondsSinceStart();
    zkx::emit(line);
}

// On the main queue, once the stream plays.
void startRecording(Session& session) {
    std::shared_ptr<ZKXENTStreamPlayer> player;
    {
        std::lock_guard lock(session.mutex);
        if (!session.recordingDirectory || session.recording || session.cancelled) return;
        player = session.player;
    }
    if (!player) return;
    std::optional<platform::Error> error;
    const auto stem = ZKX::Player::RecordingFileName::uniqueStem(
        session.recordingDirectory->path(), "recording",
        ZKX::Player::RecordingFileName::dateText(platform::Clock::current()->wallNow()));
    auto file = player->startRecording(*session.recordingDirectory, stem, &error);
    if (!file) {
        print(session, error
                           ? errorLine(*error)
                           : nlohmann::json{{"event", "error"}, {"message", "the recording did not start"}});
        finish(session, 1);
        return;
    }
    std::lock_guard lock(session.mutex);
    session.recording = std::move(file);
}

// The blocks run on the player's threads: each line is made there and printed
// on the main queue, in the order the events arrive there.
void installBlocks(const std::shared_ptr<Session>& session, ZKXENTStreamPlayer& player) {
    auto post = [session](nlohmann::json line, int state = ZKXStreamPlayer::kEventStopped) {
        platform::Queue::main().async([session, line = std::move(line), state]() mutable {
            print(*session, std::move(line));
            if (state == ZKXStreamPlayer::kEventPlaying) {
                {
                    std::lock_guard lock(session->mutex);
                    session->played = true;
                }
                startRecording(*session);
            }
            if (state == ZKXStreamPlayer::kEventFinished) finish(*session, 0);
            if (state == ZKXStreamPlayer::kEventError) finish(*session, 1);
        });
    };
    player.blockIsBuffering = [post, session](ZKXENTStreamPlayer&, float progress) {
        {
            std::lock_guard lock(session->mutex);
            if (session->buffering == progress) return;
            session->buffering = progress;
        }
        post({{"event", "buffering"}, {"progress", progress}});
    };
    player.blockICYMetadata = [post](ZKXENTStreamPlayer&, const std::string& text, bool received) {
        nlohmann::json line = {{"event", received ? "icy_received" : "icy_heard"}, {"text", text}};
        if (auto title = ZKX::Player::IcyMetadata::streamTitle(text)) line["title"] = *title;
        post(std::move(line));
    };
    player.blockBuffersSizeChanged = [post](ZKXENTStreamPlayer&, float) {
        post({{"event", "buffers_size"}});
    };
    player.reportCurrentPosition = [post, session](ZKXENTStreamPlayer&, float seconds) {
        {
            const auto now = Clock::now();
            std::lock_guard lock(session->mutex);
            if (session->positionPrinted && now - *session->positionPrinted < kPositionInterval) return;
            session->positionPrinted = now;
        }
        post({{"event", "position"}, {"seconds", seconds}});
    };
    player.reportDuration = [post](ZKXENTStreamPlayer&, float seconds) {
        post({{"event", "duration"}, {"seconds", seconds}});
    };
    player.blockStateChanged = [post](ZKXENTStreamPlayer&, int state,
                                      const std::optional<platform::Error>& error) {
        // Positions and the duration are printed with their values above.
        if (state == ZKXStreamPlayer::kEventPosition || state == ZKXStreamPlayer::kEventDuration) return;
        nlohmann::json line = error ? errorLine(*error) : nlohmann::json{{"event", stateName(state)}};
        post(std::move(line), state);
    };
}

// On the player queue: the blocking open and the start.
void openAndPlay(const std::shared_ptr<Session>& session, const platform::URL& address) {
    {
        std::lock_guard lock(session->mutex);
        if (session->cancelled) return;
    }
    std::optional<platform::Error> error;
    auto player = ZKXENTStreamPlayer::streamPlayerWithURL(address, &error, &session->open);
    if (!player) {
        platform::Queue::main().async([session, line = errorLine(error.value_or(platform::Error{}))] {
            print(*session, line);
            finish(*session, 1);
        });
        return;
    }
    installBlocks(session, *player);
    {
        std::lock_guard lock(session->mutex);
        if (session->cancelled) return;
        session->player = player;
    }
    player->play();
}

constexpr const char* kPlayUsage =
    "zkx play ADDRESS|--station ID [--manager] [--sink null|wav:FILE|pulse|alsa|auto] [--seconds N] "
    "[--record DIR]";

std::optional<std::int64_t> stationId(const std::string& text) {
    std::int64_t id = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (!ZKXDatabaseWrapper::sharedInstance().dataQueue()) return std::nullopt;
    return id;
}

int runPlay(zkx::Args args) {
    const std::string sink = zkx::takeOption(args, "--sink");
    const std::string secondsText = zkx::takeOption(args, "--seconds");
    const std::string station = zkx::takeOption(args, "--station");
    const std::string recordDirectory = zkx::takeOption(args, "--record");
    const bool throughManager = zkx::takeFlag(args, "--manager");
    // The stream manager records into the user's Documents directory only.
    if (args.size() != (station.empty() ? 1u : 0u) ||
        (throughManager && (station.empty() || !recordDirectory.empty()))) {
        std::cerr << "usage: " << kPlayUsage << "\n";
        return 2;
    }
    double seconds = 0;
    if (!secondsText.empty()) {
        const auto parsed = platform::secondsOption("zkx play", secondsText);
        if (!parsed) return 2;
        seconds = *parsed;
    }
    if (!sink.empty() && !platform::chooseSinkOption("zkx play", sink)) return 2;
    // FFmpeg's libraries load (about a tenth of a second) while the station is
    // looked up and the address resolved; the open waits for what is left.
    std::jthread ffmpegLoad([] { platform::ffmpeg::Library::load(); });
    if (!station.empty()) {
        const auto id = stationId(station);
        if (!id) return zkx::fail("the station has no stream in the catalogue", {{"station", station}});
        if (throughManager) return zkx::playStationThroughManager(*id, seconds);
        return zkx::playStation(*id, {seconds, recordDirectory});
    }
    const auto address = platform::URL::URLWithString(args[0]);
    if (!address) return zkx::fail("not an address", {{"address", args[0]}});

    auto session = std::make_shared<Session>();
    if (!recordDirectory.empty())
        session->recordingDirectory = ZKXENTStreamPlayer::urlFromSTDString(recordDirectory, true);
    auto playerQueue = platform::Queue::serial("com.calderwood.player");
    playerQueue.async([session, address = *address] { openAndPlay(session, address); });
    // The end of --seconds and a signal end the run the normal way.
    platform::runMainLoop(seconds, [session] { finish(*session, 0); });

    {
        std::lock_guard lock(session->mutex);
        session->cancelled = true;
    }
    // Ends an open still in progress and waits for it; afterwards no player can appear.
    session->open.cancel();
    playerQueue.sync([] {});
    std::shared_ptr<ZKXENTStreamPlayer> player;
    std::optional<platform::URL> recording;
    bool played = false;
    {
        std::lock_guard lock(session->mutex);
        player = std::move(session->player);
        recording = session->recording;
        played = session->played;
    }
    // A recording that stopped by itself could not write its file.
    const bool recordingFailed = recording && !(player && player->isRecording());
    if (player) {
        // Closes the recording's file before its path is printed.
        player->stopRecording();
        player->stop();
    }
    if (recording) print(*session, {{"event", "recording"}, {"path", recording->path()}});
    if (recordingFailed) {
        print(*session, {{"event", "error"}, {"message", "the recording's file could not be written"}});
        return 1;
    }
    std::lock_guard lock(session->mutex);
    if (session->exitCode == 0 && !played) {
        print(*session, {{"event", "error"}, {"message", "the stream did not start playing"}});
        return 1;
    }
    return session->exitCode;
}

zkx::Registration playRegistration("play", kPlayUsage, runPlay);

}  // namespace
