// Plays one fixture file through the whole chain (reader, resampler, queue,
// mixer, equaliser, output to the null sink) until the stream has finished:
//
//   bench_ChainPlayback FILE
//
// The file is opened through the player's test-only file access. The program
// does nothing else, so that bench/run can count, under callgrind, the
// instructions the chain spends per second of audio against ffmpeg's own
// decoding of the same file. The null sink keeps real time: a file of N
// seconds takes N seconds (more under callgrind).

#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "ZKXPlayer/ZKXStreamPlayer.h"
#include "platform/audio/AudioSinkFactory.h"

namespace {

struct Finished {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    int error = 0;

    static void callback(void* userData, int event, float, int error, const char*) {
        if (event != ZKXStreamPlayer::kEventFinished && event != ZKXStreamPlayer::kEventError) return;
        auto* self = static_cast<Finished*>(userData);
        std::lock_guard lock(self->mutex);
        self->done = true;
        self->error = error;
        self->changed.notify_all();
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_ChainPlayback FILE\n");
        return 2;
    }
    platform::audio::AudioSinkFactory::setSinkDescription("null");
    Finished state;
    ZKXStreamPlayer player;
    player.allowFileInputForTesting();
    try {
        player.open(argv[1]);
        player.selectAudioStream();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot open %s: %s\n", argv[1], e.what());
        return 1;
    }
    player.setEventCallback(&Finished::callback, &state);
    player.play();
    {
        std::unique_lock lock(state.mutex);
        state.changed.wait(lock, [&] { return state.done; });
    }
    player.clearEventCallback();
    player.stop();
    return state.error == 0 ? 0 : 1;
}
