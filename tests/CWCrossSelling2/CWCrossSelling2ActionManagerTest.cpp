// The in-app messages of the service's answers, from the answer to the screen, on a virtual clock:
// the library started against a loopback service, messages of a test kind shown in the real
// presenter, closed by taps, and the tracking pings the service receives.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CWCrossSelling2/CWCS2Dimshade.h"
#include "CWCrossSelling2/CWCrossSelling2Action.h"
#include "CWCrossSelling2/CWCrossSelling2ActionFactory.h"
#include "CWCrossSelling2/CWCrossSelling2QueueManager.h"
#include "platform/runloop/BindWeak.h"
#include "platform/runloop/Queue.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/test/Harness.h"
#include "tests/CWCrossSelling2/MessagesTestSupport.h"

namespace {

using cwcstest::Names;
using nlohmann::json;

// A kind of message for the tests: a 200 x 100 card "testMessage.<id>" in the presenter with a
// "testMessage.later" button. Closing the presenter finishes it with "dismiss" (it watches the
// presenter's `closed`); "later" asks to be reminded later. Each show adds the id to `shown`.
class TestMessage : public CWCrossSelling2Action {
public:
    using Shown = std::shared_ptr<Names>;

    TestMessage(json settings, int type, Shown shown)
        : CWCrossSelling2Action(std::move(settings)), type_(type), shown_(std::move(shown)) {}

    int type() const override { return type_; }

protected:
    void show() override {
        auto weak = std::weak_ptr<TestMessage>(std::static_pointer_cast<TestMessage>(shared_from_this()));
        const std::string name = identifier() ? std::to_string(*identifier()) : "none";
        platform::Queue::main().async([weak, name, shown = shown_] {
            auto self = weak.lock();
            if (!self) return;
            auto card = std::make_shared<ui::View>(ui::Rect{0, 0, 200, 100});
            card->setTestId("testMessage." + name);
            auto later = std::make_shared<ui::Button>(ui::Rect{10, 60, 80, 30});
            later->setTestId("testMessage.later");
            later->addTarget(ui::TouchUpInside, [weak](ui::Control&) {
                if (auto message = weak.lock()) message->closed_.reset();
                CWCS2Dimshade::sharedInstance()->hide(CWCS2Dimshade::Animated::No);
                onLibraryQueue(weak, [](TestMessage& message) { message.reportFinishedByDelaying("later"); });
            });
            card->addSubview(later);
            auto presenter = CWCS2Dimshade::sharedInstance();
            presenter->setShowCloseButton(true);
            self->closed_ = presenter->observeClosed([weak](bool closed) {
                if (!closed) return;
                if (auto message = weak.lock()) message->closed_.reset();
                onLibraryQueue(weak, [](TestMessage& message) { message.reportFinished("dismiss"); });
            });
            presenter->showWithContentView(card, CWCS2Dimshade::Animated::No);
            shown->push_back(name);
        });
    }
    const char* archiveClassName() const override { return "TestMessage"; }

private:
    template <class Work>
    static void onLibraryQueue(std::weak_ptr<TestMessage> weak, Work work) {
        CWCrossSelling2QueueManager::sharedInstance()->executeBlockInCWCSQueue(
            platform::bindWeak(std::move(weak), std::move(work)));
    }

    int type_;
    Shown shown_;
    // Main thread only.
    platform::NotificationCenter::Token closed_;
};

class CWCrossSelling2ActionManagerTest : public cwcstest::MessagesTest {
protected:
    CWCrossSelling2ActionManagerTest() {
        CWCrossSelling2ActionFactory::registerKind({5}, [shown = shown_](const json& settings) {
            return std::make_shared<TestMessage>(settings, 5, shown);
        });
        // A kind with needs: a page without its markup is none.
        CWCrossSelling2ActionFactory::registerKind(
            {2}, [shown = shown_](const json& settings) -> std::shared_ptr<CWCrossSelling2Action> {
                if (!settings.contains("html") || !settings["html"].is_string()) return nullptr;
                return std::make_shared<TestMessage>(settings, 2, shown);
            });
    }

    // A message shown at once, with `more` settings.
    static json message(int id, const json& more = json::object()) {
        json settings = {{"id", id}, {"type", 5}, {"trigger_type", 1}};
        settings.update(more);
        return settings;
    }

    // The answer's first message, to be shown in 10 s, and its second, in 5 s.
    static json firstIn10Seconds() { return message(1, {{"trigger_type", 2}, {"delay_t", 10}}); }
    static json secondIn5Seconds() { return message(2, {{"trigger_type", 2}, {"delay_t", 5}}); }

    Names shown() const { return *shown_; }

    TestMessage::Shown shown_ = std::make_shared<Names>();
};

TEST_F(CWCrossSelling2ActionManagerTest, TwoMessagesForNowAreShownOneAfterTheOther) {
    answerWith("pi", {{"success", true}, {"i", 1}, {"iams", {message(1), message(2)}}});
    answer("pt", zkxtest::Answer{.status = 404, .body = "gone"});
    start();
    EXPECT_EQ(shown(), Names{"1"});
    EXPECT_NO_THROW(h_.view("testMessage.1"));
    EXPECT_EQ(pendingIds(), (std::vector<long>{1, 2}));
    close();
    EXPECT_EQ(shown(), (Names{"1", "2"}));
    EXPECT_NO_THROW(h_.view("testMessage.2"));
    EXPECT_EQ(pendingIds(), std::vector<long>{2});
    close();
    h_.advance(1);
    EXPECT_EQ(shown(), (Names{"1", "2"}));
    EXPECT_TRUE(pendingIds().empty());
    EXPECT_EQ(presenter_.instance().window(), nullptr);
    EXPECT_EQ(trackingPings(), (Names{"1 dismiss 5 1", "2 dismiss 5 1"}));
}

TEST_F(CWCrossSelling2ActionManagerTest, EachMessageOfAnAnswerRunsItsOwnDelay) {
    answerWith("pi", {{"success", true}, {"i", 1}, {"iams", {firstIn10Seconds(), secondIn5Seconds()}}});
    start();
    h_.advance(4.9);
    EXPECT_TRUE(shown().empty());
    h_.advance(0.1);
    EXPECT_EQ(shown(), Names{"2"}) << "the second's delay does not wait for the first's";
    close();
    h_.advance(4.9);
    EXPECT_EQ(shown(), Names{"2"});
    h_.advance(0.1);
    EXPECT_EQ(shown(), (Names{"2", "1"}));
}

TEST_F(CWCrossSelling2ActionManagerTest, AMessageWhoseTimeComesWaitsForTheOneOnTheScreen) {
    answerWith("pi",
               {{"success", true}, {"i", 1}, {"iams", {firstIn10Seconds(), secondIn5Seconds(), message(3)}}});
    start();
    // A message for now is not held up by a delay before it.
    EXPECT_EQ(shown(), Names{"3"});
    h_.advance(30);
    EXPECT_EQ(shown(), Names{"3"});
    // Those waiting come in the order their time came.
    close();
    EXPECT_EQ(shown(), (Names{"3", "2"}));
    close();
    EXPECT_EQ(shown(), (Names{"3", "2", "1"}));
    close();
    EXPECT_TRUE(pendingIds().empty());
}

TEST_F(CWCrossSelling2ActionManagerTest, AtStartOnlyTheFirstInLineRunsItsDelay) {
    answerWith("pi", {{"success", true}, {"i", 1}, {"iams", {firstIn10Seconds(), secondIn5Seconds()}}});
    start();
    // The process ends before either was shown.
    start();
    h_.advance(9.9);
    EXPECT_TRUE(shown().empty());
    h_.advance(0.1);
    EXPECT_EQ(shown(), Names{"1"});
    close();
    h_.advance(4.9);
    EXPECT_EQ(shown(), Names{"1"});
    h_.advance(0.1);
    EXPECT_EQ(shown(), (Names{"1", "2"}));
}

TEST_F(CWCrossSelling2ActionManagerTest, TheSameMessageWhilePendingIsIgnored) {
    const json later = message(1, {{"trigger_type", 2}, {"delay_t", 60}});
    // The answer to the first ping and to the session ping that follows both bring it.
    answerWith("pi", {{"success", true}, {"i", 1}, {"iams", {later}}});
    answerWith("ps", messages({later}));
    start();
    ASSERT_EQ(pings().size(), 2u);
    EXPECT_EQ(pendingIds(), std::vector<long>{1});
    h_.advance(59);
    EXPECT_TRUE(shown().empty());
    h_.advance(1);
    EXPECT_EQ(shown(), Names{"1"});

    // Finished in this process: "iam" does not bring it back, "iams" does.
    answerWith("pt", {{"success", true}, {"iam", later}});
    close();
    EXPECT_TRUE(pendingIds().empty());
    goalAnswered(3, messages({later}));
    EXPECT_EQ(pendingIds(), std::vector<long>{1});
    h_.advance(60);
    EXPECT_EQ(shown(), (Names{"1", "1"}));
}

TEST_F(CWCrossSelling2ActionManagerTest, ARepeatingMessageIsShownAtItsTimesAndGoesAfterItsCount) {
    answerWith(
        "pi",
        {{"success", true},
         {"i", 1},
         {"iams", {message(1, {{"trigger_type", 3}, {"delay_t", 5}, {"repeat_t", 60}, {"repeat_n", 1}})}}});
    start();
    h_.advance(4.9);
    EXPECT_TRUE(shown().empty());
    h_.advance(0.1);
    EXPECT_EQ(shown(), Names{"1"});
    close();
    // Counted in the file at once, so that a relaunch would not show it more often.
    EXPECT_EQ(pendingValues("timesExecuted"), std::vector<long>{1});
    h_.advance(59.9);
    EXPECT_EQ(shown(), Names{"1"});
    h_.advance(0.1);
    EXPECT_EQ(shown(), (Names{"1", "1"}));
    close();
    // 1 is less than 2: gone.
    EXPECT_TRUE(pendingIds().empty());
    h_.advance(3600);
    EXPECT_EQ(shown(), (Names{"1", "1"}));
    EXPECT_EQ(trackingPings(), (Names{"1 dismiss 5 3", "1 dismiss 5 3"}));
}

TEST_F(CWCrossSelling2ActionManagerTest, ACountSurvivesARelaunch) {
    answerWith(
        "pi",
        {{"success", true},
         {"i", 1},
         {"iams", {message(1, {{"trigger_type", 3}, {"delay_t", 0}, {"repeat_t", 3600}, {"repeat_n", 1}})}}});
    start();
    EXPECT_EQ(shown(), Names{"1"});
    close();
    start();
    EXPECT_EQ(shown(), (Names{"1", "1"}));
    close();
    EXPECT_TRUE(pendingIds().empty());
    start();
    EXPECT_EQ(shown(), (Names{"1", "1"}));
}

TEST_F(CWCrossSelling2ActionManagerTest, WithoutAnIntervalARepeatWaitsForTheNextStart) {
    answerWith(
        "pi",
        {{"success", true},
         {"i", 1},
         {"iams", {message(1, {{"trigger_type", 3}, {"delay_t", 0}, {"repeat_t", 0}, {"repeat_n", 5}})}}});
    start();
    close();
    h_.advance(3600);
    EXPECT_EQ(shown(), Names{"1"});
    foreground();
    EXPECT_EQ(shown(), (Names{"1", "1"}));
}

TEST_F(CWCrossSelling2ActionManagerTest, AfterARelaunchThePendingMessagesComeOneAfterTheOther) {
    answerWith("pi", {{"success", true}, {"i", 1}, {"iams", {message(1), message(2), message(3)}}});
    start();
    EXPECT_EQ(shown(), Names{"1"});
    // The process ends with the first one on the screen.
    start();
    EXPECT_EQ(shown(), (Names{"1", "1"}));
    EXPECT_EQ(pendingIds(), (std::vector<long>{1, 2, 3}));
    close();
    EXPECT_EQ(shown(), (Names{"1", "1", "2"}));
    close();
    EXPECT_EQ(shown(), (Names{"1", "1", "2", "3"}));
    close();
    EXPECT_TRUE(pendingIds().empty());
}

TEST_F(CWCrossSelling2ActionManagerTest, AfterDisableTheTimerShowsNothingAndTheNextLaunchShowsIt) {
    answerWith("pi",
               {{"success", true}, {"i", 1}, {"iams", {message(1, {{"trigger_type", 2}, {"delay_t", 10}})}}});
    start();
    h_.advance(5);
    CWCrossSelling2::disableInAppMessages();
    h_.advance(10);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(pendingIds(), std::vector<long>{1});
    start();
    h_.advance(9);
    EXPECT_TRUE(shown().empty());
    h_.advance(1);
    EXPECT_EQ(shown(), Names{"1"});
}

TEST_F(CWCrossSelling2ActionManagerTest, WhileDisabledNothingIsShownUntilEnabled) {
    answerWith("pi",
               {{"success", true}, {"i", 1}, {"iams", {message(1, {{"trigger_type", 2}, {"delay_t", 10}})}}});
    start();
    CWCrossSelling2::disableInAppMessages();
    // Neither a message for now from an answer, nor the return to the foreground, shows anything.
    goalAnswered(3, messages({message(2)}));
    foreground();
    h_.advance(20);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(pendingIds(), (std::vector<long>{1, 2}));

    // Enabled: the one for now, and the other's delay runs again.
    CWCrossSelling2::enableInAppMessages();
    h_.settle();
    EXPECT_EQ(shown(), Names{"2"});
    h_.advance(10);
    close();
    EXPECT_EQ(shown(), (Names{"2", "1"}));
}

TEST_F(CWCrossSelling2ActionManagerTest, RemovingAnUnknownIdChangesNothing) {
    const json waiting = {{"trigger_type", 2}, {"delay_t", 100}};
    answerWith("pi", {{"success", true}, {"i", 1}, {"iams", {message(1, waiting), message(2, waiting)}}});
    start();
    const auto file = libraryFile(CWCrossSelling2Files::kPendingActions);
    const auto written = std::filesystem::last_write_time(file);
    goalAnswered(3, {{"success", true}, {"rm", 99}});
    EXPECT_EQ(pendingIds(), (std::vector<long>{1, 2}));
    EXPECT_EQ(std::filesystem::last_write_time(file), written);

    goalAnswered(4, {{"success", true}, {"rm", 1}});
    EXPECT_EQ(pendingIds(), std::vector<long>{2});
    h_.advance(100);
    EXPECT_EQ(shown(), Names{"2"});
    // The one on the screen removed: the screen is free for the next.
    goalAnswered(5, {{"success", true}, {"rm", 2}, {"iams", {message(3)}}});
    EXPECT_EQ(shown(), (Names{"2", "3"}));
    EXPECT_EQ(trackingPings(), Names{});
}

TEST_F(CWCrossSelling2ActionManagerTest, MessagesThatCannotBeShownAreDroppedAndTheQueueGoesOn) {
    const json dropped = json::array({
        {{"id", 10}, {"trigger_type", 1}},                                // no kind
        {{"id", 11}, {"type", 9}, {"trigger_type", 1}},                   // an unknown kind
        {{"id", 12}, {"type", 2}, {"trigger_type", 1}},                   // a page without markup
        {{"id", 13}, {"type", 5}},                                        // no trigger
        {{"id", 14}, {"type", 5}, {"trigger_type", 7}},                   // an unknown trigger
        {{"id", 15}, {"type", 5}, {"trigger_type", 2}},                   // a delay without its time
        {{"id", 16}, {"type", 5}, {"trigger_type", 3}, {"delay_t", -5}},  // a time that never comes
        {{"id", 17}, {"type", 5}, {"trigger_type", 1}, {"title", std::string("a\0b", 3)}},  // unstorable
        "not a message",
    });
    json iams = dropped;
    iams.push_back(message(20));
    iams.push_back({{"id", 21}, {"type", 2}, {"trigger_type", 1}, {"html", "<p>Hello</p>"}});
    answerWith("pi", {{"success", true}, {"i", 1}, {"iams", iams}});
    start();
    EXPECT_EQ(shown(), Names{"20"});
    EXPECT_EQ(pendingIds(), (std::vector<long>{20, 21}));
    close();
    EXPECT_EQ(shown(), (Names{"20", "21"}));
    close();
    EXPECT_TRUE(pendingIds().empty());
    EXPECT_EQ(trackingPings(), (Names{"20 dismiss 5 1", "21 dismiss 2 1"}));
}

TEST_F(CWCrossSelling2ActionManagerTest, RemindLaterLetsTheNextMessageComeAndReturnsAtTheNextStart) {
    answerWith("pi", {{"success", true}, {"i", 1}, {"iams", {message(1), message(2)}}});
    // The queue goes on by itself, not with the tracking ping's answer.
    answer("pt", zkxtest::Answer{.status = 404, .body = "gone"});
    start();
    h_.tap("testMessage.later");
    EXPECT_EQ(shown(), (Names{"1", "2"}));
    close();
    EXPECT_EQ(shown(), (Names{"1", "2"}));
    EXPECT_EQ(pendingIds(), std::vector<long>{1});
    foreground();
    EXPECT_EQ(shown(), (Names{"1", "2", "1"}));
    EXPECT_EQ(trackingPings(), (Names{"1 later 5 1", "2 dismiss 5 1"}));
}

}  // namespace
