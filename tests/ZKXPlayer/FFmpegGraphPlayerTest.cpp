#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "ZKXPlayer/AudioGraph/ZKXFFmpegGraphPlayer.h"
#include "ZKXPlayer/ZKXAudioSettingsManager.h"
#include "platform/testing/ManualSink.h"
#include "platform/testing/ScopedAudioSinkForTesting.h"
#include "tests/ZKXPlayer/GraphTestSupport.h"

namespace {

using platform::audio::ManualSink;
using platform::audio::ScopedAudioSinkForTesting;
using zkxtest::GraphEvent;
using zkxtest::GraphEventLog;
using zkxtest::makeChunk;
using zkxtest::patternBytes;

constexpr int64_t kThreshold = ZKXFFmpegGraphPlayer::kBufferingThreshold;
constexpr uint32_t kSlice = 1024;  // frames per render request
constexpr uint32_t kSliceBytes = kSlice * 4;

// A chain played by hand through the manual sink, at volume 1.0 so that the
// samples come out exactly as they went in.
class ManualGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.instance().setVolume(1.0f);
        sink->setSliceFrames(kSlice);
        graph = std::make_unique<ZKXFFmpegGraphPlayer>(queue, 44100, settings.instance());
        graph->setEventCallback(&GraphEventLog::callback, &log);
        ASSERT_TRUE(graph->start());
        ASSERT_TRUE(sink->isStarted());
    }

    // Renders `frames` frames and waits for the events they caused.
    std::vector<uint8_t> render(uint32_t frames) {
        auto bytes = zkxtest::asBytes(sink->render(frames));
        graph->waitForEventsForTesting();
        return bytes;
    }

    // Pushes `count` bytes of the running pattern in blocks of one request
    // each (the last one shorter). The queued-byte count drops by a whole block
    // when the block is taken, so aligned blocks keep the arithmetic simple.
    void push(uint32_t count, const char* icyText = nullptr) {
        auto bytes = patternBytes(count, pushed_);
        pushed_ += count;
        for (uint32_t at = 0; at < count; at += kSliceBytes) {
            auto end = std::min<uint32_t>(count, at + kSliceBytes);
            queue.push(makeChunk(std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + end), icyText));
        }
    }

    static bool silent(const std::vector<uint8_t>& bytes) {
        return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
    }

    ZKXAudioSettingsManager::ScopedInstanceForTesting settings;
    std::shared_ptr<ManualSink> sink = std::make_shared<ManualSink>();
    ScopedAudioSinkForTesting scopedSink{sink};
    ZKXAudioChunkQueue queue;
    GraphEventLog log;
    std::unique_ptr<ZKXFFmpegGraphPlayer> graph;

private:
    uint32_t pushed_ = 0;
};

TEST_F(ManualGraphTest, BuffersUntilMoreThanTheThresholdIsQueued) {
    struct Step {
        int64_t queuedBefore;
        std::vector<GraphEvent> events;
    };
    // Each step tops the queue up to `queuedBefore` bytes and renders once.
    const Step steps[] = {
        {0, {{1, 0.0f, ""}}},
        {65536, {{1, 0.25f, ""}}},
        {kThreshold - 4, {{1, static_cast<float>(kThreshold - 4) / kThreshold, ""}}},
        {kThreshold, {{1, 1.0f, ""}}},
        {kThreshold + 1, {{1, 1.0f, ""}, {0, 0.0f, ""}}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.queuedBefore);
        if (step.queuedBefore > queue.queuedBytes())
            push(static_cast<uint32_t>(step.queuedBefore - queue.queuedBytes()));
        EXPECT_TRUE(silent(render(kSlice)));
        EXPECT_EQ(log.take(), step.events);
    }
    // Playing now: the queued audio comes out as it went in, without events.
    EXPECT_EQ(render(kSlice), patternBytes(kSliceBytes));
    EXPECT_EQ(log.take(), std::vector<GraphEvent>{});
    EXPECT_EQ(queue.queuedBytes(), kThreshold + 1 - kSliceBytes);
}

TEST_F(ManualGraphTest, PlaysWhatIsLeftThenBuffersAgainOnAnEmptyQueue) {
    push(kThreshold + kSliceBytes);
    render(kSlice);
    EXPECT_EQ(log.take(), (std::vector<GraphEvent>{{1, 1.0f, ""}, {0, 0.0f, ""}}));
    EXPECT_EQ(render((kThreshold + kSliceBytes) / 4), patternBytes(kThreshold + kSliceBytes));

    // A request that finds fewer bytes than it needs plays them and silence,
    // and stays playing.
    push(100);
    auto partial = render(kSlice);
    auto expected = patternBytes(100, kThreshold + kSliceBytes);
    expected.resize(kSliceBytes, 0);
    EXPECT_EQ(partial, expected);
    EXPECT_EQ(log.take(), std::vector<GraphEvent>{});

    // The next one finds nothing and goes back to buffering.
    EXPECT_TRUE(silent(render(kSlice)));
    EXPECT_EQ(log.take(), (std::vector<GraphEvent>{{1, 0.0f, ""}, {1, 0.0f, ""}}));
    EXPECT_EQ(queue.queuedBytes(), 0);
}

TEST_F(ManualGraphTest, TheDecodeQueueEndsBufferingOnceTheCushionIsQueued) {
    const std::vector<GraphEvent> playing = {{1, 1.0f, ""}, {0, 0.0f, ""}};
    auto waitForPlaying = [&] { return log.waitFor([&](const auto& events) { return events == playing; }); };
    // At the threshold buffering goes on; past it, it ends without a request of the output.
    push(kThreshold);
    graph->audioQueued();
    EXPECT_TRUE(silent(render(kSlice)));
    EXPECT_EQ(log.take(), (std::vector<GraphEvent>{{1, 1.0f, ""}}));
    push(kSliceBytes);
    graph->audioQueued();
    ASSERT_TRUE(waitForPlaying());
    EXPECT_EQ(log.take(), playing);
    // The next request plays at once, and "playing" is not told again.
    EXPECT_EQ(render(kSlice), patternBytes(kSliceBytes));
    graph->audioQueued();
    EXPECT_EQ(render(kThreshold / 4), patternBytes(kThreshold, kSliceBytes));
    EXPECT_EQ(log.take(), std::vector<GraphEvent>{});

    // After the queue ran dry, the decode queue ends buffering again.
    EXPECT_TRUE(silent(render(kSlice)));
    EXPECT_EQ(log.take(), (std::vector<GraphEvent>{{1, 0.0f, ""}, {1, 0.0f, ""}}));
    push(kThreshold + kSliceBytes);
    graph->audioQueued();
    ASSERT_TRUE(waitForPlaying());
    EXPECT_EQ(log.take(), playing);
}

TEST_F(ManualGraphTest, AtTheEndOfInputPlaysWhatIsQueuedBelowTheThreshold) {
    push(2 * kSliceBytes);
    EXPECT_TRUE(silent(render(kSlice)));
    EXPECT_EQ(log.take(), (std::vector<GraphEvent>{{1, 2.0f * kSliceBytes / kThreshold, ""}}));

    // As at the threshold: the request that ends buffering is silent, the next ones play.
    graph->endOfInput();
    EXPECT_TRUE(silent(render(kSlice)));
    EXPECT_EQ(log.take(), (std::vector<GraphEvent>{{1, 1.0f, ""}, {0, 0.0f, ""}}));
    EXPECT_EQ(render(2 * kSlice), patternBytes(2 * kSliceBytes));
    EXPECT_EQ(queue.queuedBytes(), 0);
}

TEST_F(ManualGraphTest, ReportsEachIcyTextOnceWhenItsAudioStartsToPlay) {
    // One long block that spans many requests, then blocks of one request each.
    queue.push(makeChunk(patternBytes(kThreshold + kSliceBytes), "A"));
    const char* texts[] = {"A", "", nullptr, "B", "B", "A"};
    for (const char* text : texts) queue.push(makeChunk(patternBytes(kSliceBytes), text));
    render(kSlice);
    log.take();

    render((kThreshold + kSliceBytes) / 4 + 6 * kSlice);
    // An empty text neither reports nor clears the text last heard.
    EXPECT_EQ(log.take(), (std::vector<GraphEvent>{{2, 0.0f, "A"}, {2, 0.0f, "B"}, {2, 0.0f, "A"}}));
}

TEST_F(ManualGraphTest, WithoutACallbackTheLastHeardTextStays) {
    queue.push(makeChunk(patternBytes(kThreshold + kSliceBytes), "A"));
    queue.push(makeChunk(patternBytes(kSliceBytes), "B"));
    queue.push(makeChunk(patternBytes(kSliceBytes), "B"));
    queue.push(makeChunk(patternBytes(kSliceBytes)));
    render(kSlice);
    render((kThreshold + kSliceBytes) / 4);
    EXPECT_EQ(log.take(), (std::vector<GraphEvent>{{1, 1.0f, ""}, {0, 0.0f, ""}, {2, 0.0f, "A"}}));

    graph->clearEventCallback();
    render(kSlice);  // "B" plays unreported
    graph->setEventCallback(&GraphEventLog::callback, &log);
    render(kSlice);  // so the next "B" is new
    EXPECT_EQ(log.take(), (std::vector<GraphEvent>{{2, 0.0f, "B"}}));
}

TEST_F(ManualGraphTest, DeliversEventsOffTheRenderThreadAndNoneAfterTheCallbackIsCleared) {
    render(kSlice);
    render(kSlice);
    for (auto id : log.threads()) EXPECT_NE(id, std::this_thread::get_id());
    log.take();

    graph->clearEventCallback();
    render(kSlice);
    EXPECT_EQ(log.take(), std::vector<GraphEvent>{});
}

TEST_F(ManualGraphTest, ACallbackMayClearItselfOnTheEventThread) {
    struct Self {
        ZKXFFmpegGraphPlayer* graph;
        int calls = 0;
    } self{graph.get()};
    graph->setEventCallback(
        [](void* userData, ZKXFFmpegGraphPlayer* graph, int, float, const char*) {
            auto* s = static_cast<Self*>(userData);
            ++s->calls;
            graph->clearEventCallback();
        },
        &self);
    render(kSlice);
    render(kSlice);
    EXPECT_EQ(self.calls, 1);
}

TEST_F(ManualGraphTest, StopEndsRenderingAndStartResumesIt) {
    EXPECT_TRUE(graph->isPlaying());
    ASSERT_TRUE(graph->stop());
    EXPECT_FALSE(graph->isPlaying());
    EXPECT_FALSE(sink->isStarted());
    push(kThreshold + kSliceBytes);
    render(kSlice);
    EXPECT_EQ(log.take(), std::vector<GraphEvent>{});

    ASSERT_TRUE(graph->start());
    render(kSlice);
    EXPECT_EQ(log.take(), (std::vector<GraphEvent>{{1, 1.0f, ""}, {0, 0.0f, ""}}));
}

TEST_F(ManualGraphTest, EventsDroppedWhileTheDeliveryIsHeldUpEndInTheChainsState) {
    // A callback that holds the event thread up on its first event, while the
    // render thread reports more events than the event queue holds.
    struct Held {
        GraphEventLog* log;
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
        static void callback(void* userData, ZKXFFmpegGraphPlayer* graph, int event, float value,
                             const char* text) {
            auto* self = static_cast<Held*>(userData);
            {
                std::unique_lock lock(self->mutex);
                self->changed.wait(lock, [&] { return self->released; });
            }
            GraphEventLog::callback(self->log, graph, event, value, text);
        }
    } held{&log};
    graph->setEventCallback(&Held::callback, &held);
    sink->render(kSlice * (ZKXGraphEventThread::kCapacity + 100));  // buffering progress, each request
    push(kThreshold + kSliceBytes);
    sink->render(kSlice);  // playing: dropped, the queue is still full
    {
        std::lock_guard lock(held.mutex);
        held.released = true;
    }
    held.changed.notify_all();

    ASSERT_TRUE(log.waitFor([](const std::vector<GraphEvent>& events) {
        return !events.empty() && events.back() == GraphEvent{0, 0.0f, ""};
    }));
    const auto events = log.take();
    EXPECT_LT(events.size(), ZKXGraphEventThread::kCapacity + 100);
    graph->clearEventCallback();
}

TEST(FFmpegGraphPlayer, PlaysAt44100HzWithoutADecoderRate) {
    ZKXAudioSettingsManager::ScopedInstanceForTesting settings;
    ScopedAudioSinkForTesting sink(std::make_shared<ManualSink>());
    ZKXAudioChunkQueue queue;
    const double rates[] = {0, -1, 22050, 48000};
    const double expected[] = {44100, 44100, 22050, 48000};
    for (size_t i = 0; i < std::size(rates); ++i) {
        ZKXFFmpegGraphPlayer graph(queue, rates[i], settings.instance());
        EXPECT_EQ(graph.streamFormat(), platform::audio::StreamFormat::interleavedInt16(expected[i], 2));
        EXPECT_EQ(graph.streamFormat().formatFlags, 12u);
        EXPECT_EQ(graph.streamFormat().bytesPerFrame, 4u);
    }
}

}  // namespace
