// zkx-soak [--cycles N]
//
// Plays, switches and stops stations through the sound manager N times (500 by
// default) against the Icecast fixture, with a recording running in every
// cycle, and checks that the process does not grow: resident memory, threads
// and open file descriptors are read at every stop once the player is gone, and
// the figures printed. Exits with 1 when memory grew by more than 16 MiB after
// the warm-up, when descriptors grew, when threads grew by more than the few
// workers the global queues keep or drop, or when a cycle did not play. A cycle
// that did not play prints why: the error shown, and each stream tried with how
// its attempt ended.
//
// One cycle: the other station is asked for (a switch while one plays), plays,
// starts a recording and plays on a little; every fifth cycle then stops and
// waits until the player is gone.

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXPlayer/Playlists/ParserLifecycle.h"
#include "platform/audio/AudioSession.h"
#include "platform/network/NetworkState.h"
#include "platform/process/CommandLineRun.h"
#include "platform/runloop/RunLoop.h"
#include "platform/testing/ScopedAudioSinkForTesting.h"
#include "playback/ZKUSoundManager.h"
#include "playback/ZKXStreamManager.h"
#include "tests/support/FakeNetworkState.h"
#include "tests/support/IcecastServer.h"
#include "tests/support/PlayFailure.h"
#include "tests/support/StationCatalogue.h"

namespace {

using namespace std::chrono_literals;

// Counts the reports that tell a cycle's progress.
class Progress : public ZKUSoundManagerDelegate {
public:
    bool respondsToSelector(std::string_view selector) const override {
        return selector == "recordStateChanged:";
    }
    void playerDidStartLoadingObject(const Object&) override {}
    void playerDidStopWithResetMessage(bool) override {}
    void playerDidStartPlayingObject(const Object&) override { ++playing; }
    void playerDidReceiveError(const std::string& error) override {
        ++errors;
        // The stream manager still holds the player that failed.
        failure = zkxtest::playFailure(error, ZKXStreamManager::sharedInstance()->player().get());
    }
    void playerIsBufferingWithPercentage(std::int32_t) override {}
    void playerDidReceiveNewMetaInfo(const std::string&, bool) override {}
    void playerDidGeolocationDeniedToObject(const Object&) override {}
    void recordStateChanged(std::int32_t status) override { recordStatus = status; }

    int playing = 0;
    int errors = 0;
    int recordStatus = 0;
    std::string failure;
};

long residentKiB() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int entriesIn(const char* folder) {
    int count = 0;
    if (DIR* dir = opendir(folder)) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') ++count;
        closedir(dir);
    }
    return count - (std::string(folder) == "/proc/self/fd" ? 1 : 0);  // the listing's own descriptor
}

struct Sample {
    int cycle;
    long residentKiB;
    int threads;
    int descriptors;
};

Sample sample(int cycle) {
    return {cycle, residentKiB(), entriesIn("/proc/self/task"), entriesIn("/proc/self/fd")};
}

}  // namespace

int main(int argc, char** argv) {
    constexpr const char* kUsage = "usage: zkx-soak [--cycles N]   (N at least 10)\n";
    if (argc == 2 && platform::isHelpOption(argv[1])) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    int cycles = 500;
    if (argc == 3 && std::string(argv[1]) == "--cycles") cycles = std::atoi(argv[2]);
    if ((argc != 1 && argc != 3) || cycles < 10) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The build's resource folder (the packaged catalogue) sits beside bin/.
    const auto resources =
        std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "resources";
    setenv("ZKX_RESOURCES_DIR", resources.c_str(), 0);
    if (auto why = zkxtest::IcecastServer::unavailableReason(); !why.empty()) {
        std::fprintf(stderr, "zkx-soak: %s\n", why.c_str());
        return 1;
    }

    zkxtest::IcecastServer icecast;
    icecast.startSource("/a.mp3");
    icecast.startSource("/b.mp3", {.codec = zkxtest::IcecastServer::Codec::Aac});
    const std::int64_t stations[] = {501, 502};
    zkxtest::StationCatalogue catalogue(
        {{stations[0], {icecast.mountUrl("/a.mp3")}}, {stations[1], {icecast.mountUrl("/b.mp3")}}});
    ZKX::Player::Playlists::InitializeParsers();
    platform::ScopedNetworkStateForTesting network(std::make_shared<zkxtest::FakeNetworkState>());
    platform::audio::ScopedAudioSinkForTesting sink(std::string("null"));
    platform::audio::AudioSession::ScopedSharedInstanceForTesting session;
    auto streams = std::make_shared<ZKXStreamManager>();
    ZKXStreamManager::ScopedSharedInstanceForTesting scopedStreams(streams);
    auto sound = ZKUSoundManager::create();
    ZKUSoundManager::ScopedSharedInstanceForTesting scopedSound(sound);
    auto progress = std::make_shared<Progress>();
    sound->setDelegate(progress);

    std::vector<Sample> samples;
    int failures = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        const int playedBefore = progress->playing;
        const int errorsBefore = progress->errors;
        sound->playObject(ZKXDataProvider::radioWithID(stations[cycle % 2]));
        platform::RunLoop::runUntil(
            [&] { return progress->playing > playedBefore || progress->errors > errorsBefore; }, 60s);
        if (progress->playing == playedBefore) {
            ++failures;
            const std::string why =
                progress->errors > errorsBefore
                    ? progress->failure
                    : "nothing within 60 s; " + zkxtest::playFailure("", streams->player().get());
            std::fprintf(stderr, "cycle %d: did not play: %s\n", cycle, why.c_str());
        } else {
            platform::RunLoop::runUntil(
                [&] { return progress->recordStatus == ZKXStreamManager::kRecordRecordable; }, 10s);
            streams->startRecordStream();
            const auto until = std::chrono::steady_clock::now() + 300ms;
            platform::RunLoop::runUntil([&] { return std::chrono::steady_clock::now() >= until; }, 1s);
        }
        if (cycle % 5 == 0) {
            std::weak_ptr<ZKXENTPlayer> player = streams->player();
            sound->stopCurrentPlayingObject();
            streams->stopStream();
            platform::RunLoop::runUntil([&] { return player.expired(); }, 60s);
            if (cycle % 50 == 0 || cycle == 10) {
                samples.push_back(sample(cycle));
                const auto& s = samples.back();
                std::printf("cycle %4d  resident %7.1f MiB  threads %3d  descriptors %3d\n", s.cycle,
                            s.residentKiB / 1024.0, s.threads, s.descriptors);
                std::fflush(stdout);
            }
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // The first sample is the warm-up: caches, pools and the decoders' tables are filled by then.
    const Sample& first = samples.front();
    const Sample& last = samples.back();
    const long grownKiB = last.residentKiB - first.residentKiB;
    // The global queues' worker threads come and go with the load: a few more or fewer is no leak.
    const bool flat =
        grownKiB <= 16 * 1024 && last.threads <= first.threads + 4 && last.descriptors <= first.descriptors;
    std::printf(
        "%d cycles in %.0f s, %d did not play; from cycle %d to %d: resident %+.1f MiB, threads %+d, "
        "descriptors %+d: %s\n",
        cycles, seconds, failures, first.cycle, last.cycle, grownKiB / 1024.0, last.threads - first.threads,
        last.descriptors - first.descriptors, flat && failures == 0 ? "flat" : "GROWING OR FAILING");
    return flat && failures == 0 ? 0 : 1;
}
