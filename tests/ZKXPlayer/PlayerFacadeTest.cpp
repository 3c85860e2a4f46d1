// ZKXPlayer, the delegate-based player over the stream-player wrapper, against
// a scripted server on 127.0.0.1.

#include <gtest/gtest.h>

#include <chrono>

#include "ZKXPlayer/ZKXPlayerFacade.h"
#include "platform/runloop/Queue.h"
#include "platform/runloop/RunLoop.h"
#include "platform/testing/ScopedAudioSinkForTesting.h"
#include "tests/support/FFmpegFixtures.h"
#include "tests/support/StationAnswers.h"
#include "tests/support/TestServer.h"

namespace {

using namespace std::chrono_literals;

// Records what the player reports. Each callback also checks that it runs on the main queue, so
// the tests can read the fields there without a lock.
class Delegate : public ZKXPlayerDelegate {
public:
    // Names just the two callbacks overridden here.
    bool respondsToSelector(std::string_view selector) const override {
        return selector == "player:didChangeState:withError:" || selector == "playerIsBuffering:progress:";
    }
    void playerIsBuffering(ZKXPlayer&, float progress) override {
        EXPECT_TRUE(platform::Queue::main().isCurrent());
        lastProgress = progress;
    }
    void player(ZKXPlayer&, int state, const std::optional<platform::Error>& error) override {
        EXPECT_TRUE(platform::Queue::main().isCurrent());
        states.push_back(state);
        if (error) errors.push_back(*error);
    }

    // Starts outside the range of a progress value, so a missing report cannot pass for 0.
    float lastProgress = -1;
    std::vector<int> states;
    std::vector<platform::Error> errors;
};

class PlayerFacadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, and GoogleTest then leaves out the test body too, so the
        // answers below are set up only when FFmpeg can be used.
        if (auto why = zkxtest::ffmpegUnavailableReason(); !why.empty()) GTEST_SKIP() << why;
        // The title holds the single byte e9, which is not valid UTF-8. The probe test expects it
        // back as the UTF-8 form of the same letter.
        server_.on("GET", "/live",
                   zkxtest::icyStation(zkxtest::mp3Tone(dir_, 20), {"StreamTitle='Caf\xe9 - One';"}));
        server_.on("GET", "/plain",
                   zkxtest::Answer{
                       .contentType = "audio/mpeg", .body = zkxtest::mp3Tone(dir_, 20), .streamed = true});
    }

    platform::URL url(const std::string& path) {
        return platform::URL::URLWithString(server_.url(path)).value();
    }

    // Declared first, so it is in place before the other members and goes away after them.
    platform::audio::ScopedAudioSinkForTesting sink_{std::string("null")};
    zkxtest::TempDir dir_;
    zkxtest::TestServer server_;
};

TEST_F(PlayerFacadeTest, TellsItsDelegateOnTheMainQueue) {
    auto delegate = std::make_shared<Delegate>();
    auto player = ZKXPlayer::playerWithURL(url("/live"), std::nullopt, delegate);
    EXPECT_TRUE(player->recordingDirectoryURL().hasDirectoryPath());
    std::optional<platform::Error> error;
    ASSERT_TRUE(player->play(&error));
    EXPECT_FALSE(error.has_value());
    // The delegate is called on the main queue, so the test has to run the main loop while it
    // waits. A plain sleep would block the very callbacks it waits for.
    ASSERT_TRUE(platform::RunLoop::runUntil(
        [&] {
            return std::find(delegate->states.begin(), delegate->states.end(),
                             ZKXStreamPlayer::kEventPlaying) != delegate->states.end();
        },
        30s));
    // The duration event must come before any other state, also before playing.
    EXPECT_EQ(delegate->states.front(), ZKXStreamPlayer::kEventDuration);
    EXPECT_EQ(delegate->lastProgress, 1.0f);
    EXPECT_TRUE(delegate->errors.empty());
    player->stop();
    EXPECT_FALSE(player->isRecording());

    // An address that cannot be opened.
    auto failing = ZKXPlayer::playerWithURL(url("/missing"), std::nullopt, std::make_shared<Delegate>());
    // SetUp registers no answer for /missing. The same `error` was checked to be empty above, so
    // its value here comes from this call.
    EXPECT_FALSE(failing->play(&error));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domain, "ExceptionDomainAVFormat");
    // A player that failed to open refuses to record.
    EXPECT_FALSE(failing->startRecording(nullptr));
}

// Needs no player object: the static call opens the address, reports whether ICY texts are
// available and hands back the raw packet rather than the bare title.
TEST_F(PlayerFacadeTest, ProbesWhetherAStreamCarriesIcyTexts) {
    struct Case {
        const char* path;
        bool opens;
        bool available;
        std::string text;
    };
    const Case cases[] = {
        {"/live", true, true, "StreamTitle='Caf\u00e9 - One';"},
        {"/plain", true, false, ""},
        {"/missing", false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Both outputs start with a wrong value, so the checks pass only if the call writes them,
        // also for a stream without texts, where the text must become empty.
        bool available = !c.available;
        std::string text = "unchanged";
        std::optional<platform::Error> error;
        EXPECT_EQ(ZKXPlayer::testPlayerWithURL(url(c.path), &available, &text, &error), c.opens);
        EXPECT_EQ(error.has_value(), !c.opens);
        // After a failed open only the result and the error are checked, not the two outputs.
        if (!c.opens) continue;
        EXPECT_EQ(available, c.available);
        EXPECT_EQ(text, c.text);
    }
}

}  // namespace
