// The alarm editor: the sheet, what it shows of no alarm and of a stored one, the pickers (time,
// weekdays, station) and what they hand back, Done's order and Cancel, which changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "kit/OrbelinColors.h"
#include "kit/ZKIAlarmManager.h"
#include "kit/ZKITasksManager.h"
#include "platform/ui/app/AppDelegate.h"
#include "platform/ui/controllers/FormSheet.h"
#include "platform/ui/controllers/NavigationController.h"
#include "screens/alarm/ZKIAlarmDetailTableViewController.h"
#include "screens/alarm/ZKIAlarmRadioTableViewCell.h"
#include "screens/alarm/ZKIAlarmRadioTableViewController.h"
#include "screens/alarm/ZKIAlarmViewController.h"
#include "services/ZKUAlarmManager.h"
#include "services/ZKUFavoritesManager.h"
#include "tests/screens/ScreensTestData.h"
#include "tests/support/app/ScreensEnvironment.h"
#include "tests/support/app/TrackerHits.h"

namespace {

using Editor = ZKIAlarmDetailTableViewController;
using Stations = ZKIAlarmRadioTableViewController;

// Stations of the packaged catalogue.
using screenstest::kGrooveSalad;
using screenstest::kWnyc;

// A radio with a title and nothing else, which is enough where stations are told apart by title.
std::shared_ptr<ENTRadio> station(const std::string& title) {
    auto radio = std::make_shared<ENTRadio>();
    radio->setTitle(title);
    return radio;
}

// Answers the file's whole content. A file that can't be opened gives an empty string, which the
// JSON parser then rejects with an exception.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A test opens the sheet, pushes a picker from one of the editor's rows, changes something there
// and goes back, then reads the editor's alarm or labels. Done or Cancel ends the round, and what
// is left is checked in the shared alarm, its file and the pending notifications.
class ZKIAlarmEditorTest : public ::testing::Test, protected app::test::ScreensEnvironment {
protected:
    ZKIAlarmEditorTest() {
        startApplication(std::make_shared<ui::ViewController>());
        harness().settle();
    }

    // Opens the sheet and answers its editor.
    std::shared_ptr<Editor> open() {
        // The callback counts closings and captures the fixture. The sheet needs its second to
        // come up before its content is read. At that point the stack holds just the editor, so
        // front() finds it.
        sheet_ = ZKIAlarmViewController::openCustomFormSheet([this] { ++dismissals_; });
        harness().advance(1);
        navigation_ =
            std::dynamic_pointer_cast<ZKIAlarmViewController>(sheet_->content()->children().front());
        return std::dynamic_pointer_cast<Editor>(navigation_->viewControllers().front());
    }
    // Taps the editor's row and answers the picker it pushed.
    template <class Picker>
    std::shared_ptr<Picker> push(int row) {
        // Row 0 is the time, row 1 the weekdays and row 2 the station. If the row pushed another
        // kind of controller, the cast below gives null.
        harness().tap("alarmDetail.tableView.row.0." + std::to_string(row));
        harness().advance(1);
        return std::dynamic_pointer_cast<Picker>(navigation_->topViewController());
    }
    // The pickers hand over their values on closing, so the editor's alarm is read after this call
    // and not before. The second lets the pop finish.
    void back() {
        harness().tap("navigation.back");
        harness().advance(1);
    }
    // Reaches labels of the editor itself, as the prefix is fixed; labels in a pushed picker need
    // the harness directly.
    std::string text(const std::string& outlet) {
        return harness().viewAs<ui::Label>("alarmDetail." + outlet)->text();
    }
    // Builds the alarm without storing it; callers pass it to saveAlarm. The day mask has one
    // character per day from Sunday on, so "1000001" is Sunday and Saturday. The station is fixed,
    // which gives the label test a known title.
    static std::shared_ptr<ENTAlarm> storedAlarm(int hour, int minute, const std::string& days, bool active) {
        auto alarm = std::make_shared<ENTAlarm>();
        alarm->hour = hour;
        alarm->minute = minute;
        alarm->repeatDays = days;
        alarm->active = active;
        alarm->radioOrPodcastToBePlayed = ZKXDataProvider::radioWithID(kWnyc);
        return alarm;
    }

    // Replaced by each open(), together with navigation_, so both refer to the sheet opened last.
    std::shared_ptr<ui::FormSheet> sheet_;
    std::shared_ptr<ZKIAlarmViewController> navigation_;
    // Runs on through the whole test; open() doesn't reset it.
    int dismissals_ = 0;
};

TEST_F(ZKIAlarmEditorTest, WithNoAlarmTheEditorShowsNoonNoDayTheLastPlayedStationAndOff) {
    const auto editor = open();
    ASSERT_TRUE(editor);
    EXPECT_EQ(sheet_->frame().size, (ui::Size{320, 373}));
    EXPECT_EQ(text("timeLabel"), "12:00 PM");
    EXPECT_EQ(text("repeatLable"), "");
    EXPECT_EQ(text("radioLabel"), "Last played");
    EXPECT_FALSE(editor->activeSwitch()->isOn());
    EXPECT_EQ(editor->alarm()->repeatDays, "0000000");
    // A null station is how an alarm asks for the last played one, and the label "Last played"
    // goes with it.
    EXPECT_EQ(editor->alarm()->radioOrPodcastToBePlayed, nullptr);
}

TEST_F(ZKIAlarmEditorTest, AStoredAlarmIsShownAsItStands) {
    // saveAlarm answers an error or nothing, so nullopt means it worked. It has to come before
    // open(), as the editor shows the alarm it finds on opening.
    ASSERT_EQ(ZKIAlarmManager::saveAlarm(storedAlarm(19, 5, "1000001", true)), std::nullopt);
    const auto editor = open();
    // 19:05 is shown on the twelve-hour clock: 19 - 12 = 7, padded to two digits.
    EXPECT_EQ(text("timeLabel"), "07:05 PM");
    EXPECT_EQ(text("repeatLable"), "Sun,Sat");
    EXPECT_EQ(text("radioLabel"), ZKXDataProvider::radioWithID(kWnyc)->title());
    EXPECT_TRUE(editor->activeSwitch()->isOn());
}

TEST_F(ZKIAlarmEditorTest, TheTimePickerOpensAtTheAlarmsTimeAndHandsBackWhatItShows) {
    ASSERT_EQ(ZKIAlarmManager::saveAlarm(storedAlarm(6, 45, "0000000", false)), std::nullopt);
    const auto editor = open();
    auto picker = push<ZKIAlarmTimeViewController>(0);
    ASSERT_TRUE(picker);
    // The picker uses the twenty-four-hour form, unlike the editor's label, which adds AM or PM.
    EXPECT_EQ(picker->datePicker()->timeText(), "06:45");
    // Back untouched: the alarm keeps its time.
    back();
    EXPECT_EQ(editor->alarm()->hour, 6);
    EXPECT_EQ(editor->alarm()->minute, 45);
    EXPECT_EQ(text("timeLabel"), "06:45 AM");

    // Reopened to get a new picker; the first has left the stack with its value handed over.
    picker = push<ZKIAlarmTimeViewController>(0);
    ASSERT_TRUE(picker->datePicker()->setTimeFromUser("23:05"));
    back();
    EXPECT_EQ(editor->alarm()->hour, 23);
    EXPECT_EQ(editor->alarm()->minute, 5);
    EXPECT_EQ(text("timeLabel"), "11:05 PM");
}

TEST_F(ZKIAlarmEditorTest, TheWeekdayListFlipsDaysAndTheEditorTakesThemWhenItCloses) {
    const auto editor = open();
    auto list = push<ZKIAlarmRepeatTableViewController>(1);
    ASSERT_TRUE(list);
    auto& table = *list->tableView();
    ASSERT_EQ(table.numberOfRows(0), 7);
    EXPECT_EQ(harness().viewAs<ui::Label>("dayWeek.label")->text(), "Sunday");
    // Rows 1 to 5 turn on Monday to Friday, giving "0111110". The tap on row 3 that follows turns
    // Wednesday off again, giving "0110110".
    for (int day = 1; day <= 5; ++day) harness().tap("alarmRepeat.tableView.row.0." + std::to_string(day));
    harness().tap("alarmRepeat.tableView.row.0.3");
    EXPECT_EQ(table.cellForRow({0, 2})->accessory(), ui::CellAccessory::Checkmark);
    EXPECT_EQ(table.cellForRow({0, 3})->accessory(), ui::CellAccessory::None);
    // A tap leaves no row selected, so the tick alone shows which days are on.
    EXPECT_FALSE(table.indexPathForSelectedRow());
    EXPECT_EQ(editor->alarm()->repeatDays, "0000000") << "taken when the list closes";
    back();
    EXPECT_EQ(editor->alarm()->repeatDays, "0110110");
    // Taking Wednesday out leaves two runs of two days, too short to be joined with a dash, so the
    // days are listed one by one.
    EXPECT_EQ(text("repeatLable"), "Mon,Tue,Thu,Fri");

    // The reopened list starts from the mask the editor took, so a single tap on Wednesday
    // completes the run of five.
    push<ZKIAlarmRepeatTableViewController>(1);
    harness().tap("alarmRepeat.tableView.row.0.3");
    back();
    EXPECT_EQ(text("repeatLable"), "Mon-Fri");
}

TEST_F(ZKIAlarmEditorTest, TheStationListsItsRowsByKindAndHandsBackTheChoice) {
    const auto favorites = ZKUFavoritesManager::sharedManager();
    const auto wnyc = ZKXDataProvider::radioWithID(kWnyc);
    const auto groove = ZKXDataProvider::radioWithID(kGrooveSalad);
    favorites->addToRecents(wnyc);
    // Puts a second between the two recents, so that "newest first" has one right order: groove,
    // then wnyc.
    harness().advance(1);
    favorites->addToRecents(groove);
    const auto editor = open();

    // No favourite: the explanation, the last played, both headings, then the recents newest first.
    auto list = push<Stations>(2);
    ASSERT_TRUE(list);
    EXPECT_EQ(navigation_->tintColor(), OrbelinColors::tintSettingColor());
    auto& table = *list->tableView();
    // Asks the controller for the cell instead of the table, so a row can be examined whether or
    // not the table has it on screen. It gives null for a cell of another class.
    const auto info = [&](int row) {
        return std::dynamic_pointer_cast<ZKIAlarmRadioTableViewCell>(list->cellForRow(table, {0, row}));
    };
    // Four fixed rows and the two recents; without a favourite, the two headings stand directly
    // one after the other.
    ASSERT_EQ(table.numberOfRows(0), 6);
    const std::vector<std::string> texts = {"Select one of the radio to play when the alarm starts",
                                            "Start with last radio player", "Favorites", "Recents"};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(info(row)->infoLabel()->text(), texts[static_cast<std::size_t>(row)]);
    EXPECT_EQ(info(4)->radioLabel()->text(), groove->title());
    EXPECT_EQ(info(5)->radioLabel()->text(), wnyc->title());
    // The new alarm has no station, so the tick starts on the last played row.
    EXPECT_EQ(info(1)->accessory(), ui::CellAccessory::Checkmark);
    EXPECT_EQ(list->heightForRow(table, {0, 0}), 66);
    EXPECT_EQ(list->heightForRow(table, {0, 4}), 44);
    std::vector<bool> highlights;
    // The explanation and the two headings can't be highlighted; the rows that stand for a choice
    // can.
    for (int row = 0; row < 6; ++row) highlights.push_back(list->shouldHighlightRow(table, {0, row}));
    EXPECT_EQ(highlights, (std::vector<bool>{false, true, false, false, true, true}));

    // A heading chooses nothing; a recent is chosen, ticked, and handed back when the list closes.
    harness().tap("alarmRadio.tableView.row.0.3");
    EXPECT_EQ(list->objectSelected, nullptr);
    harness().tap("alarmRadio.tableView.row.0.5");
    EXPECT_EQ(list->objectSelected->title(), wnyc->title());
    EXPECT_EQ(table.cellForRow({0, 5})->accessory(), ui::CellAccessory::Checkmark);
    // There is one tick to go round: choosing the recent takes it from the last played row.
    EXPECT_EQ(table.cellForRow({0, 1})->accessory(), ui::CellAccessory::None);
    back();
    // The same object is handed back, not a copy, so the pointers themselves are equal.
    EXPECT_EQ(editor->alarm()->radioOrPodcastToBePlayed, list->objectSelected);
    EXPECT_EQ(text("radioLabel"), wnyc->title());

    // With a favourite it comes between the headings, and the list opens on the alarm's station.
    favorites->addToFavorite(groove, ZKUFavoritesManager::Synchronise::No);
    // A new list with its own table. The reference taken above belongs to the first one, so from
    // here the table is asked for through the list.
    list = push<Stations>(2);
    ASSERT_EQ(list->tableView()->numberOfRows(0), 7);
    std::vector<int> kinds;
    for (int row = 0; row < 7; ++row) kinds.push_back(list->getCellType(row));
    // The kinds run: 0 explanation, 1 last played, 2 favourites heading, 3 favourite, 4 recents
    // heading, 5 recent. Groove is both a favourite and a recent, so it has two rows.
    EXPECT_EQ(kinds, (std::vector<int>{0, 1, 2, 3, 4, 5, 5}));
    // Three rows precede the favourites, so row 3 is favourite 0. For the recents the four fixed
    // rows and the one favourite come off: 6 - 4 - 1 = 1.
    EXPECT_EQ(list->getIndexFavorites(3), 0);
    EXPECT_EQ(list->getIndexRecents(6), 1);
    EXPECT_EQ(list->objectSelected->title(), wnyc->title());
    // Choosing the last played row clears the station, which the editor then takes as null.
    harness().tap("alarmRadio.tableView.row.0.1");
    back();
    EXPECT_EQ(editor->alarm()->radioOrPodcastToBePlayed, nullptr);
    EXPECT_EQ(text("radioLabel"), "Last played");
}

TEST(ZKIAlarmRadioTableViewControllerTest, StationsOfOneTitleAreTickedTogether) {
    // Declared first so that it is destroyed last, after the list that runs in it.
    app::test::AppEnvironment env;
    auto list = std::make_shared<Stations>();
    list->view();
    // The two Jazz stations and the one selected below are three separate objects, so ticking both
    // can only come from comparing titles. The last entry has no title and must stay without a
    // tick.
    list->recents = {station("Jazz"), station("Jazz"), station("Blues"), std::make_shared<ENTRadio>()};
    list->objectSelected = station("Jazz");
    auto& table = *list->tableView();
    table.reloadData();
    std::vector<bool> ticked;
    // With no favourites, the recents start right after the four fixed rows, at row 4.
    for (int row = 4; row < 8; ++row)
        ticked.push_back(list->cellForRow(table, {0, row})->accessory() == ui::CellAccessory::Checkmark);
    EXPECT_EQ(ticked, (std::vector<bool>{true, true, false, false}));
    // Two stations without titles are not taken as the same one, though their titles are equally
    // absent.
    EXPECT_FALSE(Stations::isequal(std::make_shared<ENTRadio>(), std::make_shared<ENTRadio>()))
        << "no titles";
    EXPECT_FALSE(Stations::isequal(station("Jazz"), nullptr));
}

TEST_F(ZKIAlarmEditorTest, DoneClosesTheSheetThenTakesTheSwitchSchedulesAndWritesTheAlarm) {
    const auto editor = open();
    auto picker = push<ZKIAlarmTimeViewController>(0);
    ASSERT_TRUE(picker->datePicker()->setTimeFromUser("07:30"));
    back();
    harness().tap("alarmDetail.activeSwitch");
    // No time is passed between this tap and the checks below, so closing, scheduling and writing
    // have to be done within the tap itself.
    harness().tap("alarmDetail.doneButton");
    EXPECT_FALSE(sheet_->isPresented()) << "closing first";
    const auto pending = userNotifications().pendingNotificationRequests();
    EXPECT_FALSE(pending.empty());
    const auto stored = nlohmann::json::parse(fileText(ZKUAlarmManager::alarmFilePath()));
    EXPECT_EQ(stored["mHour"], 7);
    EXPECT_EQ(stored["mMinute"], 30);
    EXPECT_EQ(stored["mActive"], true);
    // The editor's own alarm object becomes the shared one; Done makes no further copy.
    EXPECT_EQ(ZKIAlarmManager::currentAlarm(), editor->alarm());
    // The callback waits for the sheet to finish leaving, so it is still uncalled here and comes
    // within the next second.
    EXPECT_EQ(dismissals_, 0);
    harness().advance(1);
    EXPECT_EQ(dismissals_, 1);

    // Switched off, the alarm's notifications go.
    const auto again = open();
    EXPECT_TRUE(again->activeSwitch()->isOn());
    // The switch opens in the stored position, on, so this tap turns it off.
    harness().tap("alarmDetail.activeSwitch");
    harness().tap("alarmDetail.doneButton");
    EXPECT_TRUE(userNotifications().pendingNotificationRequests().empty());
    EXPECT_EQ(nlohmann::json::parse(fileText(ZKUAlarmManager::alarmFilePath()))["mActive"], false);
}

TEST_F(ZKIAlarmEditorTest, AnAlarmSavedOnIsReportedAndCompletesTheAlarmTask) {
    sdks().analytics->trackerWithTrackingId("UA-00000000-9");
    const auto tasks = ZKITasksManager::sharedManager();
    // Counts over the whole log of the test, so a second report would show as 2 and not pass for
    // one.
    const auto alarmReports = [this] {
        const auto hits = app::test::sentHits(callLog());
        return std::count(hits.begin(), hits.end(), app::test::event("PREFERENCE_CHANGED", "ALARM", ""));
    };
    // Saved off: nothing is set.
    open();
    // The switch was never touched and a new alarm is off, so saving it neither reports a change
    // nor earns the task.
    harness().tap("alarmDetail.doneButton");
    harness().advance(1);
    EXPECT_EQ(alarmReports(), 0);
    EXPECT_FALSE(tasks->taskIsCompleted(ZKITasksManager::kTaskAlarm));

    open();
    harness().tap("alarmDetail.activeSwitch");
    harness().tap("alarmDetail.doneButton");
    harness().advance(1);
    // The earlier save had added nothing, so the total is this one report.
    EXPECT_EQ(alarmReports(), 1);
    EXPECT_TRUE(tasks->taskIsCompleted(ZKITasksManager::kTaskAlarm));
    const auto hits = app::test::sentHits(callLog());
    EXPECT_NE(
        std::find(hits.begin(), hits.end(), app::test::event("ACHIEVEMENTS", "COMPLETED_TASK", "badge_alarm")),
        hits.end());
}

TEST_F(ZKIAlarmEditorTest, CancelLeavesTheSharedAlarmItsFileAndItsNotificationsAsTheyWere) {
    const auto alarm = storedAlarm(6, 0, "0111110", true);
    ASSERT_EQ(ZKIAlarmManager::saveAlarm(alarm), std::nullopt);
    // Saving doesn't stand in for scheduling here: the alarm is registered as well, so there are
    // notifications for Cancel to leave alone.
    ZKIAlarmManager::registerAlarm(alarm);
    const auto file = fileText(ZKUAlarmManager::alarmFilePath());
    const auto pending = userNotifications().pendingNotificationRequests().size();
    // With none pending, an unchanged count would prove nothing.
    ASSERT_GT(pending, 0U);

    for (const char* way : {"alarmDetail.cancelButton", "sheet.dim"}) {
        SCOPED_TRACE(way);
        open();
        // The time, the days and the switch are changed in each round, so any of them leaking into
        // the shared alarm would show. Sunday goes on and the switch goes off.
        auto picker = push<ZKIAlarmTimeViewController>(0);
        ASSERT_TRUE(picker->datePicker()->setTimeFromUser("09:15"));
        back();
        push<ZKIAlarmRepeatTableViewController>(1);
        harness().tap("alarmRepeat.tableView.row.0.0");
        back();
        harness().tap("alarmDetail.activeSwitch");
        if (std::string(way) == "sheet.dim") {
            // The sheet is dismissed here by a tap near the screen's corner, which has to land
            // outside it; "sheet.dim" just names this way in the trace.
            harness().tapAt({5, 5});
        } else {
            harness().tap(way);
        }
        harness().advance(1);
        EXPECT_TRUE(ui::FormSheet::presentedSheets().empty());
        EXPECT_EQ(fileText(ZKUAlarmManager::alarmFilePath()), file);
        EXPECT_EQ(userNotifications().pendingNotificationRequests().size(), pending);
        const auto shared = ZKIAlarmManager::currentAlarm();
        // Still the same object with its old fields, so the editor worked on an alarm of its own
        // until then. Replacing or altering the shared one early would fail here.
        EXPECT_EQ(shared, alarm);
        EXPECT_EQ(shared->hour, 6);
        EXPECT_EQ(shared->minute, 0);
        EXPECT_EQ(shared->repeatDays, "0111110");
        EXPECT_TRUE(shared->active);
    }
    // Both ways of cancelling call the dismissal callback, once each.
    EXPECT_EQ(dismissals_, 2);
}

}  // namespace
