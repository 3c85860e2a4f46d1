/*
 * Checks how ZKIApplication turns remote-control events into playback commands and how it handles
 * the events delivered to it. The first test feeds the static commandForEvent a table of subtypes
 * against playback statuses and compares the results as words, so a mismatch prints readably. The
 * second sends events through remoteControlReceived on a live application object, with a scoped
 * stream manager and a captured log in place, then looks at the reception flag and the log text.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/launch/ZKIApplication.h"
#include "playback/ZKXStreamManager.h"
#include "tests/support/PlatformTestSupport.h"

namespace {

using Command = ZKIApplication::RemoteCommand;
using ui::RemoteControlEvent;

// The switch has no default, and None breaks out to the shared return, so a value outside the
// enumerators also reads "nothing".
const char* name(Command command) {
    switch (command) {
        case Command::Play:
            return "play";
        case Command::Pause:
            return "pause";
        case Command::PlayNext:
            return "next";
        case Command::None:
            break;
    }
    return "nothing";
}

TEST(ZKIApplication, RemoteControlTableCoversEverySubtypeAtEveryStatus) {
    // Columns: status -1 (error), 0 (stopped), 1 (playing), 2 (stream finished), 100 (loading),
    // 200 (buffering).
    const int statuses[] = {-1, 0, 1, 2, 100, 200};
    // Entries in commands line up with statuses by index, so a new status needs a new column here,
    // in each row and in the loop bound of 6. TogglePlayPause at status 1 is column 2, "pause"; at
    // status 100 it is column 4, "play".
    struct Row {
        int subtype;
        const char* commands[6];
    };
    const Row rows[] = {
        {RemoteControlEvent::Play, {"play", "play", "nothing", "play", "nothing", "nothing"}},
        {RemoteControlEvent::Pause, {"nothing", "nothing", "pause", "nothing", "pause", "pause"}},
        {RemoteControlEvent::TogglePlayPause, {"play", "play", "pause", "play", "play", "play"}},
        {RemoteControlEvent::NextTrack, {"next", "next", "next", "next", "next", "next"}},
        {RemoteControlEvent::PreviousTrack,
         {"nothing", "nothing", "nothing", "nothing", "nothing", "nothing"}},
        {RemoteControlEvent::Stop, {"nothing", "nothing", "nothing", "nothing", "nothing", "nothing"}},
        {RemoteControlEvent::BeginSeekingForward,
         {"nothing", "nothing", "nothing", "nothing", "nothing", "nothing"}},
        {0, {"nothing", "nothing", "nothing", "nothing", "nothing", "nothing"}},
    };
    for (const auto& row : rows) {
        for (int column = 0; column < 6; ++column) {
            const RemoteControlEvent event{RemoteControlEvent::RemoteControl, row.subtype};
            EXPECT_STREQ(name(ZKIApplication::commandForEvent(event, statuses[column])), row.commands[column])
                << "subtype " << row.subtype << " at status " << statuses[column];
            // Only remote-control events act.
            for (const int type : {static_cast<int>(RemoteControlEvent::Touches),
                                   static_cast<int>(RemoteControlEvent::Motion), 7}) {
                // The row's subtype is kept while the type changes, so a subtype that does act
                // under RemoteControl must give None here.
                EXPECT_EQ(ZKIApplication::commandForEvent({type, row.subtype}, statuses[column]),
                          Command::None)
                    << "type " << type;
            }
        }
    }
}

TEST(ZKIApplication, EveryEventArmsReceptionAgainAndAnUnknownOneIsLoggedOnce) {
    // Declared before the application so that it outlives it: locals are destroyed in reverse
    // order.
    ZKXStreamManager::ScopedSharedInstanceForTesting streams;
    platformtest::CapturedLog log;
    ZKIApplication application;
    for (const RemoteControlEvent event :
         {RemoteControlEvent{RemoteControlEvent::Motion, 0},
          RemoteControlEvent{RemoteControlEvent::RemoteControl, 42},
          RemoteControlEvent{RemoteControlEvent::RemoteControl, 42},
          RemoteControlEvent{RemoteControlEvent::RemoteControl, RemoteControlEvent::PreviousTrack}}) {
        // Reception is switched off before each event, so a true flag afterwards must come from
        // remoteControlReceived.
        application.endReceivingRemoteControlEvents();
        application.remoteControlReceived(event);
        EXPECT_TRUE(application.isReceivingRemoteControlEvents()) << event.type << "/" << event.subtype;
    }
    const std::string text = log.text();
    EXPECT_NE(text.find("type 1 and subtype 0 ignored"), std::string::npos) << text;
    const std::string unknown = "type 2 and subtype 42 ignored";
    const auto first = text.find(unknown);
    // Stops the test when nothing was found, because npos plus the length would wrap round and the
    // next search would start at a meaningless offset.
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(unknown, first + unknown.size()), std::string::npos) << "logged twice:\n" << text;
    EXPECT_EQ(text.find("subtype 105"), std::string::npos) << "a known event is not logged:\n" << text;
}

}  // namespace
