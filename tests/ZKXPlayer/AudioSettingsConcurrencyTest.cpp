// Volume and preset changes from one thread while chains are built, played and
// destroyed on others (run under ThreadSanitizer too).

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "ZKXPlayer/AudioGraph/ZKXFFmpegGraphPlayer.h"
#include "ZKXPlayer/ZKXAudioSettingsManager.h"
#include "platform/testing/ScopedAudioSinkForTesting.h"
#include "platform/testing/ScopedSettingsForTesting.h"
#include "tests/ZKXPlayer/GraphTestSupport.h"

namespace {

TEST(AudioSettingsConcurrency, SettingsChangeWhileChainsComeAndGo) {
    ZKXAudioSettingsManager::ScopedInstanceForTesting scoped;
    platform::audio::ScopedAudioSinkForTesting sink(std::string("null"));
    auto& settings = scoped.instance();
    const int presets = static_cast<int>(settings.getPresets().size());

    std::atomic<bool> done{false};
    std::thread changer([&] {
        for (int i = 0; !done.load(); ++i) {
            // The volume walks from 0.0 to 1.0 in tenths. The preset below also reaches the value
            // presets, one past the last index, so chains are built and notified with an index
            // outside the table as well.
            settings.setVolume(static_cast<float>(i % 11) / 10.0f);
            settings.setPreset(i % (presets + 1));
        }
    });
    std::vector<std::thread> builders;
    for (int t = 0; t < 3; ++t) {
        builders.emplace_back([&] {
            for (int round = 0; round < 40; ++round) {
                // The queue and the log are declared before the graph, so they are destroyed after
                // it and its references to them hold until its destructor is done.
                ZKXAudioChunkQueue queue;
                queue.push(zkxtest::makeChunk(zkxtest::patternBytes(300000)));
                zkxtest::GraphEventLog log;
                ZKXFFmpegGraphPlayer graph(queue, 44100, settings);
                graph.setEventCallback(&zkxtest::GraphEventLog::callback, &log);
                EXPECT_TRUE(graph.start());
                queue.push(zkxtest::makeChunk(zkxtest::patternBytes(4096), "title"));
                // Odd rounds detach the callback and stop the graph; even rounds leave a started
                // graph to its destructor. Both endings thus run against the setters.
                if (round % 2) {
                    graph.clearEventCallback();
                    EXPECT_TRUE(graph.stop());
                }
            }
        });
    }
    // The builders are joined first, so the changer keeps calling the setters until the last chain
    // is gone.
    for (auto& b : builders) b.join();
    done.store(true);
    changer.join();
}

// A listener removed while another thread notifies is never called once the
// removal has returned.
TEST(AudioSettingsConcurrency, ARemovedListenerIsNotCalledAgain) {
    ZKXAudioSettingsManager::ScopedInstanceForTesting scoped;
    auto& settings = scoped.instance();
    struct Listener : ZKXAudioSettingsManagerInterface {
        std::atomic<bool> removed{false};
        std::atomic<int> lateCalls{0};
        void settingsChanged(int, const void*) noexcept override {
            // The test sets the flag only after removeListener has returned, so a notification
            // that overlaps the removal is not counted, only one that comes later.
            if (removed.load()) ++lateCalls;
        }
    };
    std::atomic<bool> done{false};
    std::thread changer([&] {
        for (int i = 0; !done.load(); ++i) settings.setVolume(static_cast<float>(i % 2));
    });
    int late = 0;
    for (int round = 0; round < 2000; ++round) {
        // The listener lives for one round on the stack, so removeListener must not return while a
        // call into it is still running.
        Listener listener;
        settings.addListener(&listener);
        settings.removeListener(&listener);
        listener.removed.store(true);
        late += listener.lateCalls.load();
    }
    done.store(true);
    changer.join();
    EXPECT_EQ(late, 0);
}

// A thread that still tears a chain down while the process exits, and so
// removes its listener, finds the shared instance alive (the sanitizer runs
// report a use of a destroyed instance).
TEST(AudioSettingsConcurrency, TheSharedInstanceOutlivesThreadsAtExit) {
    platform::ScopedSettingsForTesting stores;
    // Called before the fork, so the child begins with the shared instance already in place.
    ZKXAudioSettingsManager::getInstance();
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    // The child does the exiting, so its static destructors run apart from the test runner, which
    // only reads the status.
    if (child == 0) {
        struct Listener : ZKXAudioSettingsManagerInterface {
            void settingsChanged(int, const void*) noexcept override {}
        };
        // Never deleted, because the detached thread goes on using it until the process ends.
        auto* listener = new Listener;
        std::atomic<bool> started{false};
        std::thread([listener, &started] {
            for (;;) {
                ZKXAudioSettingsManager::getInstance().addListener(listener);
                ZKXAudioSettingsManager::getInstance().removeListener(listener);
                started.store(true);
            }
        }).detach();
        while (!started.load()) std::this_thread::yield();
        // Runs the static destructors while the detached thread still adds and removes its
        // listener; _exit would skip them. The stack is not unwound, so the thread's reference to
        // started stays valid.
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal fails WIFEXITED, and one that ends with an error fails the status
    // comparison.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
