// zkx play --station ID [--seconds N] [--record DIR]
// zkx play --station ID --manager [--seconds N]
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
//
// With --manager the station plays through the stream manager instead, as the
// application plays it (the cached address first, the cache kept up to date,
// the attempts saved to the statistics), and every call of the manager's
// delegate is printed as it comes:
//   {"t": 0.0, "call": "streamDidStartLoading"}
//   {"t": 0.4, "call": "streamIsBufferingWithPercentage", "percentage": 50}
//   {"t": 1.0, "call": "streamDidStartPlayingObject", "object": 2}
//   {"t": 1.0, "call": "streamDidReceiveNewMetaInfo", "title": "", "atAcquisitionTime": false}
//   {"t": 1.0, "call": "recordStateChanged", "status": 3}
//   {"t": 2.1, "call": "streamDidReceiveNewMetaInfo", "title": "Artist - Song", "atAcquisitionTime": true}
//   {"t": 9.0, "call": "streamDidReceiveError", "error": "Error: Try other radio."}
//   {"t": 9.0, "call": "streamDidStopWithResetMessage", "reset": false}

#include "tools/zkx/PlayStation.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <string_view>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXPlayer/IcyMetadata.h"
#include "ZKXPlayer/Playlists/ParserLifecycle.h"
#include "ZKXPlayer/ZKXENTPlayer.h"
#include "platform/process/CommandLineRun.h"
#include "platform/runloop/Queue.h"
#include "platform/runloop/RunLoop.h"
#include "playback/ZKXStreamManager.h"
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

// Runs the main run loop until `run` finishes, `seconds` pass (0: no limit),
// or Ctrl-C or SIGTERM, which end the run the normal way.
void runMainLoop(const std::shared_ptr<Run>& run, double seconds) {
    platform::runMainLoop(seconds, [run] { run->finish(0); });
}

// Prints every call of the stream manager's delegate (on the main queue) as
// {"t": 0.4, "call": "streamIsBufferingWithPercentage", "percentage": 50}.
class PrintingStreamManagerDelegate : public ZKXStreamManagerDelegate {
public:
    explicit PrintingStreamManagerDelegate(std::shared_ptr<Run> run) : run_(std::move(run)) {}

    bool respondsToSelector(std::string_view selector) const override {
        return selector == "didCompleteRecordingWithFilePath:" ||
               selector == "streamDidReceiveCurrentPosition:" || selector == "streamDidReceiveDuration:";
    }
    void streamDidStartLoading() override { print("streamDidStartLoading"); }
    void streamDidStopWithResetMessage(bool reset) override {
        print("streamDidStopWithResetMessage", {{"reset", reset}});
        run_->finish(failed_ ? 1 : 0);
    }
    void streamDidStartPlayingObject(const std::any& object) override {
        nlohmann::json line;
        if (const auto* position = std::any_cast<std::int64_t>(&object)) line["object"] = *position;
        print("streamDidStartPlayingObject", line);
    }
    void streamDidReceiveError(const std::string& error) override {
        failed_ = true;
        print("streamDidReceiveError", {{"error", error}});
    }
    void streamDidComplete() override { print("streamDidComplete"); }
    void streamIsBufferingWithPercentage(std::int32_t percentage) override {
        print("streamIsBufferingWithPercentage", {{"percentage", percentage}});
    }
    void streamDidReceiveNewMetaInfo(const std::string& title, bool atAcquisitionTime) override {
        print("streamDidReceiveNewMetaInfo", {{"title", title}, {"atAcquisitionTime", atAcquisitionTime}});
    }
    void recordStateChanged(std::int32_t status) override {
        print("recordStateChanged", {{"status", status}});
    }
    void didCompleteRecordingWithFilePath(const std::string& path) override {
        print("didCompleteRecordingWithFilePath", {{"path", path}});
    }
    void streamDidReceiveCurrentPosition(float seconds) override {
        print("streamDidReceiveCurrentPosition", {{"seconds", seconds}});
    }
    void streamDidReceiveDuration(float seconds) override {
        print("streamDidReceiveDuration", {{"seconds", seconds}});
    }

private:
    void print(const char* call, nlohmann::json line = nlohmann::json::object()) {
        line["call"] = call;
        run_->print(std::move(line));
    }

    std::shared_ptr<Run> run_;
    bool failed_ = false;
};

}  // namespace

int playStationThroughManager(std::int64_t id, double seconds) {
    ZKX::Player::Playlists::InitializeParsers();
    if (id < 0 || !ZKXDataProvider::radioWithID(id))
        return fail("the station is not in the catalogue", {{"station", id}});
    auto run = std::make_shared<Run>();
    auto delegate = std::make_shared<PrintingStreamManagerDelegate>(run);
    auto manager = ZKXStreamManager::sharedInstance();
    manager->setDelegate(delegate);
    manager->playStreamFromRadioID(static_cast<std::uint64_t>(id));
    // A station without streams: the manager reports nothing.
    if (!manager->player() && manager->currentPlayerStatus() != ZKXStreamManager::kStatusLoading)
        return fail("the station has no stream in the catalogue", {{"station", id}});
    runMainLoop(run, seconds);
    if (manager->currentPlayerStatus() != ZKXStreamManager::kStatusStopped) manager->stopStream();
    manager->setDelegate({});
    std::lock_guard lock(run->mutex);
    return run->exitCode;
}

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
    runMainLoop(run, options.seconds);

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
