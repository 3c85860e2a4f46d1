// The stream-player wrapper against a scripted server on 127.0.0.1 and a real
// Icecast server: opening, events reaching the blocks, teardown, restart and
// recording requests.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "ZKXPlayer/ZKXENTStreamPlayer.h"
#include "platform/runloop/RunLoop.h"
#include "platform/runloop/ScopedClock.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/testing/ScopedAudioSinkForTesting.h"
#include "tests/ZKXPlayer/StreamPlayerTestSupport.h"
#include "tests/support/FFmpegFixtures.h"
#include "tests/support/IcecastTest.h"
#include "tests/support/PlatformTestSupport.h"
#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/StationAnswers.h"
#include "tests/support/TestServer.h"

namespace {

using namespace std::chrono_literals;
using zkxtest::address;
using zkxtest::Answer;
using zkxtest::TestServer;

// What reached the blocks of one wrapper, in order: states, and the block
// names of the other calls. Thread-safe. Copies share one record, which the
// installed blocks hold: a late block still finds it, and counts as late.
class BlockLog {
public:
    // One block call. The state and error are filled only when the block is "state"; the other
    // blocks leave them at 0 and empty.
    struct Call {
        std::string block;
        int state = 0;
        std::optional<platform::Error> error;
    };

    // Replaces all six blocks, so a test that wants its own version of one has to set it
    // afterwards. The blocks capture the shared record by value and not the log, which may be gone
    // or moved when they run.
    void install(ZKXENTStreamPlayer& player) const {
        player.blockStateChanged = [record = record_](ZKXENTStreamPlayer&, int state,
                                                      const std::optional<platform::Error>& e) {
            record->add({"state", state, e});
        };
        player.blockIsBuffering = [record = record_](ZKXENTStreamPlayer&, float) {
            record->add({"buffering"});
        };
        player.blockICYMetadata = [record = record_](ZKXENTStreamPlayer&, const std::string&, bool) {
            record->add({"icy"});
        };
        player.blockBuffersSizeChanged = [record = record_](ZKXENTStreamPlayer&, float) {
            record->add({"buffers"});
        };
        player.reportCurrentPosition = [record = record_](ZKXENTStreamPlayer&, float) {
            record->add({"position"});
        };
        player.reportDuration = [record = record_](ZKXENTStreamPlayer&, float) { record->add({"duration"}); };
    }

    // Answers a copy made under the lock, so a test can walk through it while blocks go on adding
    // calls.
    std::vector<Call> calls() const {
        std::lock_guard lock(record_->mutex);
        return record_->calls;
    }
    // The condition is tried at once and again after each added call, with the mutex held. It must
    // therefore use only the vector it is given: calling calls() or another method of this log
    // from it would lock the same mutex twice. Answers false when the time runs out.
    bool waitFor(const std::function<bool(const std::vector<Call>&)>& done,
                 std::chrono::milliseconds timeout = 30s) const {
        std::unique_lock lock(record_->mutex);
        return record_->changed.wait_for(lock, platform::RunLoop::scaledTimeout(timeout),
                                         [&] { return done(record_->calls); });
    }
    // Looks at the whole history, so a state that was reported before the wait counts too. To wait
    // for a second report of the same state, count the calls with waitFor instead.
    bool waitForState(int state) const {
        return waitFor([state](const std::vector<Call>& calls) {
            return std::any_of(calls.begin(), calls.end(),
                               [&](const Call& c) { return c.block == "state" && c.state == state; });
        });
    }
    // Calls made after close(); none may come.
    int callsAfterClose() const {
        std::lock_guard lock(record_->mutex);
        return record_->late;
    }
    // Waits up to `timeout` (not stretched: it is a wait for what must not come) for a call after close().
    bool waitForLateCall(std::chrono::milliseconds timeout) const {
        std::unique_lock lock(record_->mutex);
        return record_->changed.wait_for(lock, timeout, [&] { return record_->late > 0; });
    }
    // Marks the moment after which no block may run. Call it right after the stop or drop under
    // test has returned, since calls before it are legitimate.
    void close() const {
        std::lock_guard lock(record_->mutex);
        record_->closed = true;
    }

private:
    struct Record {
        // A late call is counted and still appended, so it also appears in calls(). The flag is
        // read under the same mutex that close() takes, which puts each call clearly before or
        // after the closing.
        void add(Call call) {
            std::lock_guard lock(mutex);
            if (closed) ++late;
            calls.push_back(std::move(call));
            changed.notify_all();
        }

        std::mutex mutex;
        std::condition_variable changed;
        std::vector<Call> calls;
        bool closed = false;
        int late = 0;
    };

    // Copies of a log copy only this pointer. That lets a copy kept in a vector or captured by a
    // block report the same calls.
    std::shared_ptr<Record> record_ = std::make_shared<Record>();
};

class ENTStreamPlayerNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto why = zkxtest::ffmpegUnavailableReason(); !why.empty()) GTEST_SKIP() << why;
    }

    // A server with a live MP3 stream at /live.
    std::unique_ptr<TestServer> liveServer(double seconds = 20) {
        // Answered through a pointer so that a test can end the server in mid-play by resetting
        // it, which makes the next open fail.
        auto server = std::make_unique<TestServer>();
        server->on("GET", "/live", zkxtest::icyStation(zkxtest::mp3Tone(dir_, seconds)));
        return server;
    }

    // A wrapper of the server's /live that has started playing into `log`; none on a failure.
    static std::shared_ptr<ZKXENTStreamPlayer> playing(const TestServer& server, const BlockLog& log) {
        auto player = ZKXENTStreamPlayer::streamPlayerWithURL(address(server.url("/live")));
        if (!player) return nullptr;
        // Installed before play(), because the first events arrive during that call and would
        // otherwise be missing from the log.
        log.install(*player);
        player->play();
        // If the stream does not start in time, null is answered and the wrapper is released here.
        // Callers need just one check for both kinds of failure.
        return log.waitForState(ZKXStreamPlayer::kEventPlaying) ? player : nullptr;
    }

    platform::audio::ScopedAudioSinkForTesting sink_{std::string("null")};
    zkxtest::TempDir dir_;
};

TEST_F(ENTStreamPlayerNetworkTest, AddressesThatCannotBePlayedGiveNoWrapperButAnError) {
    // On virtual time the open's time-out passes only when the test moves the clock: once the
    // silent server holds a request.
    auto clock = std::make_shared<platform::VirtualClock>();
    // Applies to the whole test, so the time-out of each open below is measured on the clock that
    // the test moves.
    platform::ScopedClock useClock(clock);
    // A one-second test picture without a sound track: the container can be opened, but it holds
    // no audio stream.
    const auto video = zkxtest::runFFmpeg(
        dir_, {"-f", "lavfi", "-i", "testsrc=duration=1:size=32x32:rate=5", "-c:v", "ffv1"}, "video.mkv");
    ASSERT_FALSE(video.empty());
    std::ifstream in(video, std::ios::binary);
    TestServer server;
    server.on("GET", "/stalled", Answer::stalled());
    server.on(
        "GET", "/video",
        Answer{.contentType = "video/x-matroska",
               .body = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    struct Case {
        std::string url;
        int code;
    };
    const Case cases[] = {
        {server.url("/stalled"), 1},     // the server never answers
        {"http://127.0.0.1:1/live", 1},  // nobody listens
        {server.url("/video"), 2},       // a stream without audio
    };
    // The open blocks until it succeeds, fails or times out. It runs on another thread so that
    // this one is free to move the clock.
    auto open = [&](const std::string& url, std::optional<platform::Error>* error) {
        // Counted before the open, since the same address is opened twice. The second open sees
        // one earlier request and must wait until there are two.
        const std::size_t stalled = server.requestsTo("/stalled").size();
        auto player = std::async(
            std::launch::async, [&] { return ZKXENTStreamPlayer::streamPlayerWithURL(address(url), error); });
        // Ends in one of two ways: the open has finished, as with the refused port and the video,
        // or the silent server holds its new request. Moving the clock before the request has
        // arrived could let the time pass before the open is waiting.
        const bool held = platform::RunLoop::runUntil(
            [&] {
                return player.wait_for(0s) == std::future_status::ready ||
                       server.requestsTo("/stalled").size() > stalled;
            },
            30s);
        EXPECT_TRUE(held);
        // Only an open that is still waiting needs the step, which has to be longer than its
        // time-out. Cases that have already failed leave the clock alone.
        if (player.wait_for(0s) != std::future_status::ready) clock->advance(31s);
        return player.get();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        std::optional<platform::Error> error;
        EXPECT_EQ(open(c.url, &error), nullptr);
        // The error is dereferenced below, so a missing one has to end the test here.
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->domain, "ExceptionDomainAVFormat");
        EXPECT_EQ(error->code, c.code);
        if (c.code == 2) {
            EXPECT_EQ(error->localizedDescription(), "");
        }
        // Without an out-location the failure is only answered.
        EXPECT_EQ(open(c.url, nullptr), nullptr);
    }
}

TEST_F(ENTStreamPlayerNetworkTest, StopsAndDestructionsCallNoBlockAfterwards) {
    auto server = liveServer();
    enum class Ending {
        StopTwice,
        Destroy,
        LastReferenceDropped,
        StopFromInsideABlock,
        LastReferenceDroppedInside,
        LastReferenceDroppedInsideWhileAnotherBlockRuns
    };
    // Each ending's log, looked at again once all have run: a late block may come a while after.
    std::vector<BlockLog> logs;
    for (const Ending ending :
         {Ending::StopTwice, Ending::Destroy, Ending::LastReferenceDropped, Ending::StopFromInsideABlock,
          Ending::LastReferenceDroppedInside, Ending::LastReferenceDroppedInsideWhileAnotherBlockRuns}) {
        SCOPED_TRACE(static_cast<int>(ending));
        std::optional<platform::Error> error;
        auto player = ZKXENTStreamPlayer::streamPlayerWithURL(address(server->url("/live")), &error);
        ASSERT_NE(player, nullptr);
        EXPECT_FALSE(error.has_value());
        EXPECT_FALSE(player->m_error().has_value());
        EXPECT_EQ(player->URL().absoluteString(), server->url("/live"));
        // The copy shares its record with the element in the vector. The last loop of the test
        // therefore still sees calls that arrive after this round has ended.
        const BlockLog log = logs.emplace_back();
        log.install(*player);
        std::atomic<bool> stoppedInside{false};
        std::atomic<bool> otherBlockRuns{false};
        std::atomic<bool> otherBlockReturned{false};
        // These three endings happen in a block, on one of the player's threads. The main thread
        // only waits for them and does nothing to cause them.
        const bool endsInside = ending == Ending::StopFromInsideABlock ||
                                ending == Ending::LastReferenceDroppedInside ||
                                ending == Ending::LastReferenceDroppedInsideWhileAnotherBlockRuns;
        if (ending == Ending::StopFromInsideABlock) {
            player->reportCurrentPosition = [log, &stoppedInside](ZKXENTStreamPlayer& self, float) {
                self.stop();
                // Closed as soon as the stop has returned, while this block is still running. The
                // block itself does not log, so only calls that start later are counted.
                log.close();
                stoppedInside = true;
            };
        }
        const bool withOtherBlock = ending == Ending::LastReferenceDroppedInsideWhileAnotherBlockRuns;
        if (withOtherBlock) {
            // The chain's event thread sits in a block, holding the wrapper too,
            // until a late call comes: there is time for one to start.
            player->blockIsBuffering = [log, &otherBlockRuns, &otherBlockReturned](auto&, float) {
                // Only the first buffering call stays in the block; later ones return at once. The
                // flag also tells the position block that the other thread is now inside.
                if (otherBlockRuns.exchange(true)) return;
                // In a passing run no late call comes, so this lasts the full 300 ms. The wrapper
                // is held by this block for that time, past the drop made by the position block.
                log.waitForLateCall(300ms);
                otherBlockReturned = true;
            };
        }
        if (ending == Ending::LastReferenceDroppedInside ||
            ending == Ending::LastReferenceDroppedInsideWhileAnotherBlockRuns) {
            // The core's call holds the wrapper until the block returns; no
            // other block may start meanwhile, on this thread or another.
            player->reportCurrentPosition = [=, &player, &stoppedInside, &otherBlockRuns](auto&, float) {
                // Does nothing once the reference is gone. With the second block in play it also
                // lets positions pass until that block is running, so the drop is sure to fall
                // into its wait.
                if (!player || (withOtherBlock && !otherBlockRuns)) return;
                // This is the test's own pointer, captured by reference and reset on the player's
                // thread. The main thread does not look at it until stoppedInside is set, which
                // happens afterwards.
                player.reset();
                log.close();
                stoppedInside = true;
            };
        }
        player->play();
        // The first position comes before the stream plays.
        if (!endsInside) {
            // Endings from outside wait until the stream plays, so that there is activity to stop.
            // Those from inside may already have ended the player by then, and the wait would run
            // out.
            ASSERT_TRUE(log.waitForState(ZKXStreamPlayer::kEventPlaying));
        }
        switch (ending) {
            case Ending::StopTwice:
                player->stop();
                // Closed between the two stops, so a block called by the second one counts as
                // late.
                log.close();
                player->stop();
                break;
            case Ending::Destroy:
                player->destroy();
                log.close();
                break;
            case Ending::LastReferenceDropped: {
                // A block running on another thread may hold the wrapper a
                // little longer; none may start once the drop has returned.
                std::weak_ptr<ZKXENTStreamPlayer> weak = player;
                player.reset();
                log.close();
                EXPECT_TRUE(weak.expired());
                break;
            }
            case Ending::StopFromInsideABlock:
                ASSERT_TRUE(platformtest::waitFor([&] { return stoppedInside.load(); }));
                break;
            case Ending::LastReferenceDroppedInside:
            case Ending::LastReferenceDroppedInsideWhileAnotherBlockRuns: {
                ASSERT_TRUE(platformtest::waitFor([&] { return stoppedInside.load(); }));
                EXPECT_EQ(player, nullptr);
                if (withOtherBlock) {
                    // The other block writes to flags that live in this round, so it has to return
                    // before they go out of scope.
                    ASSERT_TRUE(platformtest::waitFor([&] { return otherBlockReturned.load(); }));
                }
                break;
            }
        }
        // The wrapper still exists after the two stops, the destroy and the stop from inside a
        // block. The three endings that drop the reference have nothing left to call.
        if (player) {
            // The blocks are gone; a player without a core still stops.
            EXPECT_FALSE(player->blockStateChanged);
            EXPECT_FALSE(player->reportDuration);
            // None of these calls may reach a block either: the log is closed, so one that did
            // would be counted below.
            player->stop();
            player->seekTo(3);
            player->play();
            player->destroyAndRestart();
        }
        player.reset();
        EXPECT_EQ(log.callsAfterClose(), 0);
    }
    // A second look at each round, because a block that started late may have run during a later
    // one. The number printed is the position in the list of endings, so 3 is the stop from inside
    // a block.
    for (std::size_t i = 0; i < logs.size(); ++i) EXPECT_EQ(logs[i].callsAfterClose(), 0) << "ending " << i;
}

TEST_F(ENTStreamPlayerNetworkTest, AFailedRestartReportsTheStoredError) {
    auto server = liveServer();
    BlockLog log;
    auto player = playing(*server, log);
    ASSERT_NE(player, nullptr);
    // With the server gone nobody answers the address, so the open made by the restart fails.
    server.reset();
    player->destroyAndRestart();

    // Read without waiting, because the failure is reported before destroyAndRestart() returns. It
    // also has to be the last call: nothing from the old core may follow it.
    const auto calls = log.calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().block, "state");
    EXPECT_EQ(calls.back().state, -1);
    ASSERT_TRUE(player->m_error().has_value());
    EXPECT_EQ(player->m_error()->domain, "ExceptionDomainAVFormat");
    EXPECT_EQ(player->m_error()->code, 1);
    // The block receives the same error that the wrapper keeps, so a listener and a later query
    // agree.
    EXPECT_EQ(calls.back().error, player->m_error());
    // Nothing is left to play or record.
    EXPECT_FALSE(
        player->startRecording(ZKXENTStreamPlayer::urlFromSTDString((dir_ / "rec").string(), true), "x"));
}

TEST_F(ENTStreamPlayerNetworkTest, ADestroyWaitsForTheReportOfAFailedRestart) {
    auto server = liveServer();
    auto player = ZKXENTStreamPlayer::streamPlayerWithURL(address(server->url("/live")));
    ASSERT_NE(player, nullptr);
    // The three flags mark the order of events: the report has begun, the destroy is about to be
    // called, the report is over.
    std::atomic<bool> reporting{false};
    std::atomic<bool> destroying{false};
    std::atomic<bool> reported{false};
    player->blockStateChanged = [&](ZKXENTStreamPlayer&, int state, const std::optional<platform::Error>&) {
        // Other states may be reported before the failure; only the error report is stretched.
        if (state != ZKXStreamPlayer::kEventError) return;
        reporting = true;
        // Time for a destroy that does not wait to return first.
        platformtest::waitFor([&] { return destroying.load(); });
        // The main thread sets destroying just before its call, so this pause covers the destroy
        // itself. One that did not wait would return now, and the check after it would find
        // reported still false.
        std::this_thread::sleep_for(50ms);
        reported = true;
    };
    server.reset();
    std::thread restart([&] { player->destroyAndRestart(); });
    // An EXPECT and not an ASSERT, as is the check after the destroy: returning early would skip
    // the join of the running thread.
    EXPECT_TRUE(platformtest::waitFor([&] { return reporting.load(); }));
    destroying = true;
    player->destroy();
    EXPECT_TRUE(reported);
    restart.join();
}

TEST_F(ENTStreamPlayerNetworkTest, TheLastReferenceMayGoInsideTheReportOfAFailedRestart) {
    auto server = liveServer();
    auto player = ZKXENTStreamPlayer::streamPlayerWithURL(address(server->url("/live")));
    ASSERT_NE(player, nullptr);
    // Watches the wrapper without holding it, so the test's own pointer is the only strong
    // reference it keeps.
    std::weak_ptr<ZKXENTStreamPlayer> weak = player;
    player->blockStateChanged = [&](ZKXENTStreamPlayer&, int state, const std::optional<platform::Error>&) {
        // Drops the test's reference while the restart is still running further up the same call
        // stack.
        if (state == ZKXStreamPlayer::kEventError) player.reset();
    };
    server.reset();
    // Called through a raw pointer because the block empties the shared one during the call. The
    // wrapper has to last until the call returns, and the weak pointer then shows that nothing
    // holds it any longer.
    ZKXENTStreamPlayer* const restarting = player.get();
    restarting->destroyAndRestart();
    EXPECT_EQ(player, nullptr);
    EXPECT_TRUE(weak.expired());
}

TEST_F(ENTStreamPlayerNetworkTest, ARestartPlaysAgainWithTheSameBlocks) {
    auto server = liveServer();
    BlockLog log;
    auto player = playing(*server, log);
    ASSERT_NE(player, nullptr);
    player->destroyAndRestart();
    EXPECT_FALSE(player->m_error().has_value());
    // The first duration state belongs to the original play and the second to the restart. The
    // test neither installs the blocks again nor calls play(), so reaching two shows that the
    // restart did both by itself.
    ASSERT_TRUE(log.waitFor([](const std::vector<BlockLog::Call>& calls) {
        return std::count_if(calls.begin(), calls.end(), [](const BlockLog::Call& c) {
                   return c.block == "state" && c.state == ZKXStreamPlayer::kEventDuration;
               }) == 2;
    }));
    player->stop();
}

TEST_F(ENTStreamPlayerNetworkTest, RecordingsThatCannotStartAnswerNone) {
    auto server = liveServer();
    auto player = ZKXENTStreamPlayer::streamPlayerWithURL(address(server->url("/live")));
    ASSERT_NE(player, nullptr);
    // A plain file under the name that is used as the directory, so the directory cannot be made.
    std::ofstream(dir_ / "blocker") << "x";
    {
        SCOPED_TRACE("a file is where the directory should be");
        std::optional<platform::Error> error;
        EXPECT_FALSE(player->startRecording(
            ZKXENTStreamPlayer::urlFromSTDString((dir_ / "blocker").string(), true), "Station", &error));
        ASSERT_TRUE(error.has_value());
        // The failure comes from creating the directory, so it carries the system's error domain.
        // A file that cannot be opened in an existing directory gives the recorder's domain
        // instead, as a later test shows.
        EXPECT_EQ(error->domain, "NSPOSIXErrorDomain");
        EXPECT_FALSE(player->isRecording());
    }
    {
        SCOPED_TRACE("stopping without a recording");
        // Stopping when nothing runs has to be without effect, here while the player has a core
        // and again below after the stop has taken it away.
        player->stopRecording();
        EXPECT_FALSE(player->isRecording());
    }
    player->stop();
    player->stopRecording();
    EXPECT_FALSE(player->isRecording());
}

TEST_F(ENTStreamPlayerNetworkTest, RecordsIntoTheDirectoryAndAnswersTheFile) {
    auto server = liveServer();
    BlockLog log;
    auto player = playing(*server, log);
    ASSERT_NE(player, nullptr);
    // Neither rec nor ordings exists yet, so the player has to create both levels.
    const platform::URL directory =
        ZKXENTStreamPlayer::urlFromSTDString((dir_ / "rec" / "ordings").string(), true);
    std::optional<platform::Error> error;
    const auto file = player->startRecording(directory, "Test FM - 2026-12-13 18-05-09", &error);
    ASSERT_TRUE(file.has_value());
    EXPECT_FALSE(error.has_value());
    EXPECT_TRUE(file->isFileURL());
    EXPECT_FALSE(file->hasDirectoryPath());
    // The name is used as given, spaces included, and only the ending is added.
    EXPECT_EQ(file->path(), (dir_ / "rec" / "ordings" / "Test FM - 2026-12-13 18-05-09.mp3").string());
    EXPECT_TRUE(player->isRecording());
    // A second start answers the running recording.
    EXPECT_EQ(player->startRecording(directory, "Other"), file);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "rec" / "ordings" / "Other.mp3"));
    ASSERT_TRUE(platformtest::waitFor([&] {
        std::error_code ignored;
        return std::filesystem::file_size(file->path(), ignored) > 4096;
    }));
    player->stopRecording();
    EXPECT_FALSE(player->isRecording());

    // The recorder cannot open a file in a directory that does not exist.
    error.reset();
    // The slash makes this a file in a subdirectory called missing. The player creates the
    // directory it is given but not one that is part of the name, so here it is the recorder that
    // fails.
    EXPECT_FALSE(player->startRecording(directory, "missing/name", &error));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domain, "ExceptionDomainAudioStreamRecorder");
    EXPECT_FALSE(player->isRecording());

    // A recording also ends with the core.
    ASSERT_TRUE(player->startRecording(directory, "Again"));
    EXPECT_TRUE(player->isRecording());
    player->stop();
    EXPECT_FALSE(player->isRecording());
    // This form of file_size throws for a missing file, so the line checks that the recording
    // exists as well as that it has content.
    EXPECT_GT(std::filesystem::file_size(dir_ / "rec" / "ordings" / "Again.mp3"), 0u);
}

TEST_F(ENTStreamPlayerNetworkTest, ARecordingWhoseWritesFailIsNoLongerRunning) {
    auto server = liveServer();
    BlockLog log;
    auto player = playing(*server, log);
    ASSERT_NE(player, nullptr);
    const platform::URL directory = ZKXENTStreamPlayer::urlFromSTDString(dir_.path().string(), true);
    {
        // Writes past 4 KiB fail, as they do on a full disk.
        zkxtest::ScopedFileSizeLimit limit(4096);
        // The stream is already playing when the limit begins, so it is the recording that runs
        // into it. The limit ends with the scope, and the next recording can grow.
        ASSERT_TRUE(player->startRecording(directory, "full"));
        // Nobody stops this recording: isRecording() has to turn false by itself once a write has
        // failed.
        ASSERT_TRUE(platformtest::waitFor([&] { return !player->isRecording(); }));
    }
    // A new start makes a new file instead of answering the failed one.
    const auto next = player->startRecording(directory, "next");
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->path(), (dir_ / "next.mp3").string());
    EXPECT_TRUE(player->isRecording());
    player->stop();
}

using ENTStreamPlayerIcecastTest = zkxtest::IcecastTest;

TEST_F(ENTStreamPlayerIcecastTest, EventsOfOnePlayReachTheirBlocks) {
    platform::audio::ScopedAudioSinkForTesting sink{std::string("null")};
    icecast().startSource("/live.mp3");
    auto player = ZKXENTStreamPlayer::streamPlayerWithURL(address(icecast().mountUrl("/live.mp3")));
    ASSERT_NE(player, nullptr);
    BlockLog log;
    log.install(*player);
    std::atomic<bool> durationDuringPlay{false};
    std::atomic<bool> inPlay{false};
    // Replaces the duration block that the log installed, so this log holds no "duration" calls.
    // The value stored is whether play() was still running when the block was called.
    player->reportDuration = [&](ZKXENTStreamPlayer&, float) { durationDuringPlay = inPlay.load(); };
    inPlay = true;
    player->play();
    inPlay = false;
    // Read directly after play() has returned, so the duration must have been delivered during the
    // call. If it came later or not at all, the flag would still be false.
    EXPECT_TRUE(durationDuringPlay);
    ASSERT_TRUE(log.waitForState(ZKXStreamPlayer::kEventPlaying));
    ASSERT_TRUE(log.waitFor([](const std::vector<BlockLog::Call>& calls) {
        return std::count_if(calls.begin(), calls.end(),
                             [](const BlockLog::Call& c) { return c.block == "position"; }) > 3;
    }));
    // Stopped before the calls are copied, so that no position is caught between its state call
    // and its own block.
    player->stop();

    const auto calls = log.calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().block, "state");
    // The duration comes before anything else the blocks receive, including buffering.
    EXPECT_EQ(calls.front().state, ZKXStreamPlayer::kEventDuration);
    EXPECT_FALSE(calls.front().error.has_value());
    size_t positions = 0;
    size_t positionStates = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        const auto& call = calls[i];
        if (call.block == "position") {
            ++positions;
            // Each position follows its state call on the same thread; other
            // threads' calls may come in between.
            EXPECT_TRUE(std::any_of(calls.begin(), calls.begin() + i, [](const BlockLog::Call& c) {
                return c.block == "state" && c.state == ZKXStreamPlayer::kEventPosition;
            }));
        }
        // Counted separately from the "position" calls, so that the two totals can be compared
        // after the loop.
        if (call.block == "state" && call.state == ZKXStreamPlayer::kEventPosition) ++positionStates;
        if (call.block == "state") {
            EXPECT_FALSE(call.error.has_value()) << call.state;
        }
    }
    // One state call goes with each position call. The check in the loop finds a position without
    // an earlier state; this one finds a state whose position never followed.
    EXPECT_EQ(positions, positionStates);
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                            [](const BlockLog::Call& c) { return c.block == "buffering"; }));
}

}  // namespace
