// The alert message: its buttons in their order, remind later and the alert's return without it
// after the next start (the flag kept in the pending-message file), a link button's address, the
// alerts that would have no button or several cancel buttons, and an alert taken off when messages
// are disabled.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CWCrossSelling2/CWCrossSelling2ActionSystem.h"
#include "tests/CWCrossSelling2/MessagesTestSupport.h"

namespace {

using cwcstest::Names;
using nlohmann::json;

class CWCrossSelling2ActionSystemTest : public cwcstest::MessagesTest {
protected:
    CWCrossSelling2ActionSystemTest() { CWCrossSelling2ActionFactory::registerMessageKinds(); }

    static json alert(int id, const json& buttons, int type = 1) {
        return {{"id", id},
                {"type", type},
                {"trigger_type", 1},
                {"title", "Jazz Radio"},
                {"message", "Our new app plays jazz."},
                {"buttons", buttons}};
    }
    static json button(int type, const char* id, const char* text) {
        return {{"type", type}, {"id", id}, {"txt", text}};
    }
    // The titles of the alert in front, by index.
    Names buttonTitles() {
        Names titles;
        auto& shown = h_.alert().view();
        for (int i = 0; i < shown.numberOfButtons(); ++i) titles.push_back(shown.buttonTitle(i));
        return titles;
    }
};

TEST_F(CWCrossSelling2ActionSystemTest, CancelThenLinksThenRemindLaterWhichTheNextStartLeavesOut) {
    json open = button(1, "open", "Open");
    open["action"] = "store.example/app?id=7";
    startWith({alert(1, {{"a", button(2, "later", "Later")}, {"b", open}, {"c", button(0, "no", "No")}})});
    EXPECT_EQ(h_.alert().view().title(), "Jazz Radio");
    EXPECT_EQ(h_.alert().view().message(), "Our new app plays jazz.");
    EXPECT_EQ(buttonTitles(), (Names{"No", "Open", "Later"}));

    h_.alert().tap(2);
    EXPECT_EQ(trackingPings(), Names{"1 later 1 1"});
    const auto kept = CWCrossSelling2Files::readArchive(CWCrossSelling2Files::kPendingActions);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].className, "CWCrossSelling2ActionSystem");
    EXPECT_EQ(kept[0].values.at("alreadyRemindedLater"), true);
    EXPECT_EQ(kept[0].values.at("timesExecuted"), 0);
    EXPECT_THROW(h_.alert(), std::out_of_range);

    // A new process: the alert again, without the remind-later button.
    start();
    EXPECT_EQ(buttonTitles(), (Names{"No", "Open"}));
    h_.alert().tap(1);
    EXPECT_EQ(trackingPings(), (Names{"1 later 1 1", "1 open 1 1"}));
    // An address without "://" is a web address.
    EXPECT_EQ(application_->opened, std::vector<std::string>{"http://store.example/app?id=7"});
    EXPECT_TRUE(pendingIds().empty());
}

TEST_F(CWCrossSelling2ActionSystemTest, EveryAlertCanBeAnsweredAndEachButtonReportsItself) {
    struct Case {
        const char* name;
        json alert;
        Names titles;
        int tap;
        std::string tracking;
        std::vector<std::string> opened;
    };
    json link3 = button(3, "web", "Web");
    link3["action"] = "https://radio.example/jazz";
    json file = button(1, "file", "File");
    file["action"] = "file:///etc/passwd";
    const Case cases[] = {
        {"no buttons", alert(1, json::object()), {"OK"}, 0, "1  1 1", {}},
        {"only remind later, from type 4",
         alert(2, {{"a", button(2, "later", "Later")}}, 4),
         {"Later"},
         0,
         "2 later 1 1",
         {}},
        // The second cancel button shows nowhere, and the indices still lead to their buttons.
        {"two cancels",
         alert(3, {{"a", button(0, "no", "No")}, {"b", button(0, "never", "Never")}, {"c", link3}}),
         {"No", "Web"},
         1,
         "3 web 1 1",
         {"https://radio.example/jazz"}},
        {"a refused address",
         alert(4, {{"a", file}, {"b", button(7, "other", "Other")}}, 3),
         {"File", "Other"},
         0,
         "4 file 1 1",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startWith({c.alert});
        EXPECT_EQ(buttonTitles(), c.titles);
        h_.alert().tap(c.tap);
        EXPECT_EQ(trackingPings(), Names{c.tracking});
        EXPECT_EQ(application_->opened, c.opened);
    }
}

TEST_F(CWCrossSelling2ActionSystemTest, DisablingTakesTheAlertOffWithoutAReport) {
    startWith({alert(1, {{"c", button(0, "no", "No")}})});
    ASSERT_EQ(buttonTitles(), Names{"No"});
    CWCrossSelling2::disableInAppMessages();
    h_.settle();
    EXPECT_THROW(h_.alert(), std::out_of_range);
    EXPECT_EQ(trackingPings(), Names{});
    EXPECT_EQ(pendingIds(), std::vector<long>{1});
    CWCrossSelling2::enableInAppMessages();
    h_.settle();
    h_.alert().tap(0);
    EXPECT_EQ(trackingPings(), Names{"1 no 1 1"});
}

}  // namespace
