// zkx play ADDRESS [--sink null|wav:FILE|pulse|alsa|auto] [--seconds N]
//
// Plays one stream address through the player core and prints every event of
// it as a JSON line with the seconds since the start:
//   {"t": 0.41, "event": "playing"}
//   {"t": 2.10, "event": "icy_received", "text": "StreamTitle='A - B';", "title": "A - B"}
//   {"t": 9.00, "event": "error", "domain": "Playback", "code": -5, "message": "I/O error"}
// Errors of the open carry the player core's domain and code
// ("ExceptionDomainAVFormat", 1); errors while playing the domain "Playback"
// and FFmpeg's error code.
// The open runs on a player queue, as in the application; the main run loop
// prints the events and ends after --seconds, at the end of the stream, or at
// an error (exit code 1).

#include <charconv>
#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/ZKXDatabaseWrapper.h"
#include "ZKXPlayer/Exception.h"
#include "ZKXPlayer/IcyMetadata.h"
#include "ZKXPlayer/ZKXStreamPlayer.h"
#include "ZKXPlayer/ffmpeg/FFmpegError.h"
#include "platform/Queue.h"
#include "platform/RunLoop.h"
#include "platform/audio/AudioSinkFactory.h"
#include "tools/zkx/Command.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the threads of one run share; the player's callback gets a plain
// pointer, valid because the callback is cleared before the session can go.
struct Session : std::enable_shared_from_this<Session> {
    Clock::time_point start = Clock::now();
    std::mutex mutex;
    bool cancelled = false;
    std::shared_ptr<ZKXStreamPlayer> player;
    int exitCode = 0;

    double secondsSinceStart() const {
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        return std::round(t * 1000) / 1000;
    }
};

const char* eventName(int event) {
    switch (event) {
        case ZKXStreamPlayer::kEventError:
            return "error";
        case ZKXStreamPlayer::kEventStopped:
            return "stopped";
        case ZKXStreamPlayer::kEventPlaying:
            return "playing";
        case ZKXStreamPlayer::kEventFinished:
            return "finished";
        case ZKXStreamPlayer::kEventBuffering:
            return "buffering";
        case ZKXStreamPlayer::kEventIcyTextHeard:
            return "icy_heard";
        case ZKXStreamPlayer::kEventIcyTextReceived:
            return "icy_received";
        case ZKXStreamPlayer::kEventBuffersSize:
            return "buffers_size";
        case ZKXStreamPlayer::kEventPosition:
            return "position";
        case ZKXStreamPlayer::kEventDuration:
            return "duration";
        default:
            return "unknown";
    }
}

// Ends the run on the main queue with `code` (the first code given wins).
void finish(Session& session, int code) {
    {
        std::lock_guard lock(session.mutex);
        if (session.exitCode == 0) session.exitCode = code;
    }
    platform::RunLoop::stop();
}

// The player's callback, on the player's threads: the line is made here and
// printed on the main queue, in the order the events arrive there, with the
// time at which it is printed (so that the times never go back).
void onEvent(void* userData, int event, float value, int ffmpegError, const char* text) {
    auto session = static_cast<Session*>(userData)->shared_from_this();
    nlohmann::json line = {{"event", eventName(event)}};
    switch (event) {
        case ZKXStreamPlayer::kEventBuffering:
            line["progress"] = value;
            break;
        case ZKXStreamPlayer::kEventPosition:
        case ZKXStreamPlayer::kEventDuration:
            line["seconds"] = value;
            break;
        case ZKXStreamPlayer::kEventIcyTextHeard:
        case ZKXStreamPlayer::kEventIcyTextReceived: {
            const std::string utf8 = ZKX::Player::IcyMetadata::textFromBytes(text ? text : "");
            line["text"] = utf8;
            if (auto title = ZKX::Player::IcyMetadata::streamTitle(utf8)) line["title"] = *title;
            break;
        }
        case ZKXStreamPlayer::kEventError:
            line["domain"] = "Playback";
            line["code"] = ffmpegError;
            line["message"] = ZKX::FFmpeg::FFmpegError::text(ffmpegError);
            break;
        default:
            break;
    }
    platform::Queue::main().async([session, line = std::move(line), event]() mutable {
        line["t"] = session->secondsSinceStart();
        zkx::emit(line);
        if (event == ZKXStreamPlayer::kEventFinished) finish(*session, 0);
        if (event == ZKXStreamPlayer::kEventError) finish(*session, 1);
    });
}

// On the player queue: the blocking open, the stream selection and the start.
void openAndPlay(const std::shared_ptr<Session>& session, const std::string& address) {
    auto player = std::make_shared<ZKXStreamPlayer>();
    {
        std::lock_guard lock(session->mutex);
        if (session->cancelled) return;
        session->player = player;
    }
    try {
        player->open(address);
        player->selectAudioStream();
    } catch (const ZKX::Exception& e) {
        nlohmann::json line = {
            {"event", "error"}, {"domain", e.domainName()}, {"code", e.code()}, {"message", e.message()}};
        platform::Queue::main().async([session, line = std::move(line)]() mutable {
            line["t"] = session->secondsSinceStart();
            zkx::emit(line);
            finish(*session, 1);
        });
        return;
    }
    std::lock_guard lock(session->mutex);
    if (session->cancelled) return;
    player->setEventCallback(&onEvent, session.get());
    player->play();
}

constexpr const char* kUsage =
    "zkx play ADDRESS|--station ID [--sink null|wav:FILE|pulse|alsa|auto] [--seconds N]";

std::optional<std::string> firstStreamOfStation(const std::string& text) {
    std::int64_t id = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (!ZKXDatabaseWrapper::sharedInstance().dataQueue()) return std::nullopt;
    for (const auto& stream : ZKXDataProvider::allStreamsOfRadio(id)) {
        if (stream->streamURL && !stream->streamURL->empty()) return stream->streamURL;
    }
    return std::nullopt;
}

int runPlay(zkx::Args args) {
    const std::string sink = zkx::takeOption(args, "--sink");
    const std::string secondsText = zkx::takeOption(args, "--seconds");
    const std::string station = zkx::takeOption(args, "--station");
    if (!station.empty() && args.empty()) {
        // The station's first stream in rank order, from the working catalogue.
        auto address = firstStreamOfStation(station);
        if (!address) return zkx::fail("the station has no stream in the catalogue", {{"station", station}});
        args.push_back(*address);
    }
    if (args.size() != 1) {
        std::cerr << "usage: " << kUsage << "\n";
        return 2;
    }
    double seconds = 0;
    if (!secondsText.empty()) {
        try {
            size_t used = 0;
            seconds = std::stod(secondsText, &used);
            if (used != secondsText.size() || !(seconds > 0)) throw std::invalid_argument(secondsText);
        } catch (const std::exception&) {
            std::cerr << "zkx play: --seconds takes a number of seconds above 0\n";
            return 2;
        }
    }
    if (!sink.empty()) {
        if (platform::audio::AudioSinkFactory::candidates(sink).empty()) {
            std::cerr << "zkx play: unknown sink '" << sink << "'\n";
            return 2;
        }
        platform::audio::AudioSinkFactory::setSinkDescription(sink);
    }

    auto session = std::make_shared<Session>();
    const std::string address = args[0];
    auto playerQueue = platform::Queue::serial("com.calderwood.player");
    playerQueue.async([session, address] { openAndPlay(session, address); });
    platform::Cancelable deadline;
    if (seconds > 0) {
        deadline = platform::Queue::main().after(
            std::chrono::duration_cast<platform::Clock::Duration>(std::chrono::duration<double>(seconds)),
            [session] { finish(*session, 0); });
    }
    platform::RunLoop::run();
    deadline.cancel();

    std::shared_ptr<ZKXStreamPlayer> player;
    {
        std::lock_guard lock(session->mutex);
        session->cancelled = true;
        player = session->player;
    }
    if (player) {
        player->clearEventCallback();
        // Also interrupts an open still running on the player queue.
        player->stop();
    }
    playerQueue.sync([] {});
    player.reset();
    std::lock_guard lock(session->mutex);
    session->player.reset();
    return session->exitCode;
}

zkx::Registration reg("play", kUsage, runPlay);

}  // namespace
