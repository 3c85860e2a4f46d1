// zkx play --station ID [--seconds N] [--record DIR]
//
// Builds the station's candidates from the working catalogue (every stream in
// rank order; the stream cache is neither read nor written) and plays them
// through the station player, printing its events as JSON lines with the
// seconds since the start:
//   {"t": 0.41, "event": "buffering", "progress": 0.5}
//   {"t": 1.02, "event": "playing", "url": "http://..."}
//   {"t": 2.10, "event": "icy_received", "text": "StreamTitle='A - B';", "title": "A - B"}
//   {"t": 9.00, "event": "error"}                 (an error while playing)
// and at the end one line per stream tried, in order, with its outcome:
//   {"t": 30.0, "event": "tried", "url": "http://...", "outcome": "failed",
//    "error": {"domain": "ExceptionDomainAVFormat", "code": 1, "message": "..."}}
// ("played", "failed", or "not played" for an attempt that ended without
// sound), then the recordings made ({"event": "recording", "path": ...}).
// It stops after --seconds, at Ctrl-C or SIGTERM, at an error while playing
// or a recording that cannot start (exit code 1), or when no candidate is
// left (exit code 1 when none played).

#include "tools/zkx/PlayStation.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXPlayer/IcyMetadata.h"
#include "ZKXPlayer/Playlists/ParserLifecycle.h"
#include "ZKXPlayer/ZKXENTPlayer.h"
#include "platform/Queue.h"
#include "platform/RunLoop.h"
#include "platform/TerminationSignals.h"
#include "tools/zkx/Command.h"

namespace zkx {

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    Clock::time_point start = Clock::now();
    std::mutex mutex;
    int exitCode = 0;
    bool finished = false;
    // Main queue only.
    bool recordingStarted = false;

    void print(nlohmann::json line) {
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        line["t"] = std::round(t * 1000) / 1000;
        emit(line);
    }
    // Ends the run with `code` (the first code given wins).
    void finish(int code) {
        {
            std::lock_guard lock(mutex);
            if (finished) return;
            finished = true;
            exitCode = code;
        }
        platform::RunLoop::stop();
    }
};

std::string stationName(std::int64_t id) {
    auto radio = ZKXDataProvider::radioWithID(id);
    return radio && radio->title() ? *radio->title() : "";
}

const char* stateName(int state) {
    switch (state) {
        case ZKXENTPlayer::kStatePlaying:
            return "playing";
        case ZKXENTPlayer::kStateFinished:
            return "finished";
        case ZKXENTPlayer::kStateError:
            return "error";
        default:
            return "stopped";
    }
}

nlohmann::json triedLine(const ZKXENTPlayerStream& stream) {
    nlohmann::json line = {{"event", "tried"}, {"url", stream.URL().absoluteString()}};
    if (const auto error = stream.error()) {
        line["outcome"] = "failed";
        line["error"] = {
            {"domain", error->domain}, {"code", error->code}, {"message", error->localizedDescription()}};
    } else {
        line["outcome"] = stream.startPlayingDate() ? "played" : "not played";
    }
    return line;
}

}  // namespace

nlohmann::json errorLine(const platform::Error& error) {
    return {{"event", "error"},
            {"domain", error.domain},
            {"code", error.code},
            {"message", error.localizedDescription()}};
}

int playStation(std::int64_t id, const StationPlayOptions& options) {
    ZKX::Player::Playlists::InitializeParsers();
    auto list = ZKXENTPlayerStreamMasterList::createWithRadioID(id, false);
    if (!list || !list->hasStreamsToConsume())
        return fail("the station has no stream in the catalogue", {{"station", id}});
    const std::string name = stationName(id);

    auto run = std::make_shared<Run>();
    // Everything is printed on the main queue, in the order it arrives there.
    auto post = [run](std::function<void(Run&)> work) {
        platform::Queue::main().async([run, work = std::move(work)] { work(*run); });
    };
    const std::string recordDirectory = options.recordDirectory;
    auto player = ZKXENTPlayer::playerWithStreamMasterList(
        list, {}, nullptr,
        [post, name, recordDirectory](ZKXENTPlayer& self, int state, const ZKXENTPlayer::Info& info) {
            nlohmann::json line = {{"event", stateName(state)}};
            if (const auto* url = std::get_if<platform::URL>(&info)) line["url"] = url->absoluteString();
            if (const auto* error = std::get_if<platform::Error>(&info)) line = errorLine(*error);
            post([line, state, player = self.weak_from_this(), name, recordDirectory](Run& run) {
                run.print(line);
                if (state == ZKXENTPlayer::kStateError) run.finish(1);
                // Recording starts with the first stream that plays and follows the walk.
                if (state != ZKXENTPlayer::kStatePlaying || recordDirectory.empty() || run.recordingStarted)
                    return;
                auto self = player.lock();
                if (!self) return;
                self->recordInPath(recordDirectory, name);
                run.recordingStarted = self->isRecording();
                if (!run.recordingStarted) {
                    run.print({{"event", "error"},
                               {"message", "the recording did not start in " + recordDirectory}});
                    run.finish(1);
                }
            });
        },
        [post](ZKXENTPlayer& player) {
            bool played = false;
            for (const auto& stream : player.testedStreams())
                played = played || triedLine(*stream)["outcome"] == "played";
            post([played](Run& run) {
                run.print({{"event", "completed"}});
                run.finish(played ? 0 : 1);
            });
        });
    if (!player) return fail("the station has no stream in the catalogue", {{"station", id}});
    player->setPlayerIsBufferingBlock([post](ZKXENTPlayer&, float progress) {
        post([progress](Run& run) { run.print({{"event", "buffering"}, {"progress", progress}}); });
    });
    player->setPlayerGotNewICYMetadata([post](ZKXENTPlayer&, const std::string& text, bool received) {
        nlohmann::json line = {{"event", received ? "icy_received" : "icy_heard"}, {"text", text}};
        if (auto title = ZKX::Player::IcyMetadata::streamTitle(text)) line["title"] = *title;
        post([line](Run& run) { run.print(line); });
    });

    // Ctrl-C and SIGTERM end the run as --seconds does (the recording is closed, its path printed).
    platform::TerminationSignals signals([run](int) { run->finish(0); });
    platform::Cancelable deadline;
    if (options.seconds > 0) {
        deadline = platform::Queue::main().after(std::chrono::duration_cast<platform::Clock::Duration>(
                                                     std::chrono::duration<double>(options.seconds)),
                                                 [run] { run->finish(0); });
    }
    platform::RunLoop::run();
    deadline.cancel();

    // Closes the recording's file before its path is printed.
    player->stopRecord();
    player->stop();
    for (const auto& stream : player->testedStreams()) run->print(triedLine(*stream));
    for (const auto& file : player->recordedFiles())
        run->print({{"event", "recording"}, {"path", file.path()}});
    std::lock_guard lock(run->mutex);
    return run->exitCode;
}

}  // namespace zkx
