// The settings page: what each tagged row opens, the rows that follow the sign-in, the country row on
// a device in China, the alarm and equaliser rows, the mail of the desktop row as the opener receives
// it, the sleep timer with its one stop for every page, and the house-ad reports held until the page
// shows.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ZKXPlayer/ZKXAudioSettingsManager.h"
#include "ads/HouseAdsObject.h"
#include "kit/ZKIAlarmManager.h"
#include "kit/ZKIFormSheetViewController.h"
#include "platform/config/DeploymentSettings.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/ui/app/AppDelegate.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/FormSheet.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/resources/Bundle.h"
#include "playback/ZKUSoundManager.h"
#include "screens/ScreenScenes.h"
#include "screens/settings/PendingSleepStop.h"
#include "screens/settings/ZKISettingsViewController.h"
#include "screens/settings/ZKIWebviewViewController.h"
#include "services/ZKUDefaults.h"
#include "services/ZKULoginManager.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/app/ScreensEnvironment.h"
#include "tests/support/app/TrackerHits.h"

namespace {

using Table = ZKISettingsTableTableViewController;
using app::test::event;

// Runs the tests against a started application with recorded links and analytics. A test calls
// show() for a page, acts on it through the harness or the table controller, and reads the outcome
// from labels, sheets or the call log.
class SettingsPageTest : public ::testing::Test, protected app::test::ScreensEnvironment {
protected:
    SettingsPageTest() : ScreensEnvironment(ui::Device::phone(), app::test::Defaults::NotRegistered) {
        // The members below are built before this body runs, so the replaced sleep stop and site
        // addresses are in place when the application starts.
        startApplication(nullptr, application_);
        // Links go to the environment's recording opener, so a test can read the address and
        // nothing leaves the process.
        application_->setURLOpener([this](const std::string& url) { return urlOpener().open(url).opened; });
        sdks().analytics->trackerWithTrackingId("UA-00000000-9");
    }

    // A new page, shown as the window's screen.
    std::shared_ptr<ZKISettingsViewController> show() {
        // Every call instantiates a new page and makes it the window's root in place of the last
        // one. A test that still needs the earlier page or its table controller must keep its own
        // pointer.
        auto page = std::dynamic_pointer_cast<ZKISettingsViewController>(
            ui::Storyboard::named("Main_iPhone")->instantiate(ZKISettingsViewController::kSceneIdentifier));
        harness().window()->setRootViewController(page);
        harness().settle();
        return page;
    }
    // Looks the label up by test id at each call, so the text is that of the page on show at that
    // moment.
    std::shared_ptr<ui::Label> label(const std::string& outlet) {
        return harness().viewAs<ui::Label>("settings." + outlet);
    }
    std::string text(const std::string& outlet) { return label(outlet)->text(); }
    // Returns -1 when no segment is chosen.
    int sleepSegment() {
        return harness()
            .viewAs<ZKISleepSegmentedControl>("settings.sleepSegmentedControl")
            ->selectedSegmentIndex();
    }
    // A row's tap as the table reports it.
    static void select(Table& table, int tag) {
        const auto cell = table.cellWithTag(tag);
        // In a helper, ASSERT leaves only the helper; the calling test goes on with its own
        // checks.
        ASSERT_TRUE(cell) << tag;
        for (int section = 0; section < table.tableView()->numberOfSections(); ++section) {
            for (int row = 0; row < table.tableView()->numberOfRows(section); ++row) {
                // Finds the row by comparing cells, so the tests need not know in which section a
                // tag sits. The table is told of the choice directly, which passes over a cell's
                // disabled interaction; a test about that must use harness().tap instead.
                if (table.cellForRow(*table.tableView(), {section, row}) == cell)
                    table.didSelectRow(*table.tableView(), {section, row});
            }
        }
    }
    // What shows in front: a sheet with the test id of its screen and its size, a web page sheet with
    // the address it loaded, a presented screen, or nothing.
    std::string front(const Table& table) {
        // Sheets are looked at before presented screens, and the last one counts as the front.
        const auto sheets = ui::FormSheet::presentedSheets();
        if (!sheets.empty()) {
            const auto& sheet = sheets.back();
            auto content = sheet->content();
            // Some screens are wrapped in a frame controller; its first child is the screen whose
            // name or address is wanted.
            if (auto frame = std::dynamic_pointer_cast<ZKIFormSheetViewController>(content))
                content = frame->children().front();
            const auto size = sheet->frame().size;
            // The size is cut to whole points, giving text such as "sheet 320x440 " before the
            // screen's test id.
            std::string what = "sheet " + std::to_string(static_cast<int>(size.width)) + "x" +
                               std::to_string(static_cast<int>(size.height)) + " ";
            if (auto page = std::dynamic_pointer_cast<ZKIWebviewViewController>(content)) {
                // A page that has loaded nothing gives "web " with no address, so a missing load
                // shows up as a failed comparison and not as a crash.
                const auto& loads = page->webview()->loads();
                return what + "web " + (loads.empty() ? "" : loads.back());
            }
            return what + content->view()->testId();
        }
        if (auto presented = table.presentedViewController())
            return "presented " + presented->view()->testId();
        return "nothing";
    }
    // Brings back the bare page between rows. Without it front() would still find the previous
    // row's sheet, and a row that opens nothing would seem to open that one.
    void closeAll(Table& table) {
        ui::FormSheet::dismissAll();
        if (table.presentedViewController()) table.dismiss(false);
        harness().window()->makeKeyAndVisible();
        harness().settle();
    }
    // The token is stored before the notification is posted, because whoever reacts to the
    // notification must already find the new state.
    static void signIn(bool signedIn) {
        ZKUDefaults::setLoginUserToken(signedIn ? std::optional<std::string>("token") : std::nullopt);
        platform::NotificationCenter::defaultCenter().post(ZKULoginManager::kLoginChangeNotification);
    }
    std::vector<app::test::TrackerHit> hits() { return app::test::sentHits(callLog()); }
    // What the sleep timer stops: the sound manager, playing until it does.
    static void play() { ZKUSoundManager::sharedInstance()->setPlaying(true); }
    // Means something only after play(): a sound manager that was not playing also counts as
    // stopped.
    static bool stopped() { return !ZKUSoundManager::sharedInstance()->playing(); }

    std::shared_ptr<ui::Application> application_ = std::make_shared<ui::Application>();
    // Gives each test its own shared stop, so one left pending cannot carry over into the next
    // test.
    PendingSleepStop::ScopedSharedInstanceForTesting sleepStop_;
    // The rows test expects these addresses back as they stand, except the FAQ one, which gets the
    // system and the locale added as a query.
    platform::DeploymentSettings::ScopedReplacementForTesting site_{
        nlohmann::json{{"product_site",
                        {{"promo_packages", "https://site.example/promo"},
                         {"more_apps", "https://site.example/apps"},
                         {"faq", "https://site.example/faq"},
                         {"terms", "https://site.example/terms"},
                         {"privacy_policy", "https://site.example/privacy"}}}}};
};

TEST_F(SettingsPageTest, EachTaggedRowOpensItsScreenAndOtherTagsNothing) {
    const auto page = show();
    auto& table = *page->tableViewController();
    // The phone's screen below the status bar is 375 by 647 points; sheets take a 70-point frame bar.
    const struct {
        // Each entry pairs a tag with the exact text front() must give, so the size, the kind of
        // screen and its name or address are checked together.
        int tag;
        std::string opens;
    } rows[] = {
        {Table::kPromoPackagesTag, "sheet 375x522 web https://site.example/promo"},
        {Table::kAccountTag, "sheet 320x440 loginOrRegister"},
        {Table::kRegisterTag, "sheet 320x350 register"},
        {Table::kAlarmTag, "sheet 320x373 alarm"},
        {Table::kEqualizerTag, "sheet 375x582 equalizer"},
        {Table::kCountryTag, "sheet 375x522 countrySelection"},
        {Table::kSuggestRadioTag, "sheet 320x340 suggestNewRadio"},
        {Table::kOtherAppsTag, "sheet 375x522 web https://site.example/apps"},
        {Table::kFAQTag, "sheet 375x522 web https://site.example/faq?os=ios&locale=en_US"},
        {Table::kTermsTag, "sheet 375x522 web https://site.example/terms"},
        {Table::kPrivacyPolicyTag, "sheet 375x522 web https://site.example/privacy"},
        {Table::kTutorialTag, "presented onboarding"},
        {Table::kDesktopTag, "nothing"},
        // The rows without an action.
        {0, "nothing"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tag);
        select(table, row.tag);
        // One second lets the sheet or screen finish appearing before front() measures it.
        harness().advance(1);
        EXPECT_EQ(front(table), row.opens);
        closeAll(table);
    }
    // The desktop row shows nothing on the page, so its effect is looked for here. The count of
    // one also proves that the web rows load their addresses in sheets and do not send them to the
    // opener.
    ASSERT_EQ(urlOpener().opened().size(), 1U) << "the desktop row's mail";
}

TEST_F(SettingsPageTest, TheDesktopMailIsOpenedWithItsSubjectAndBodyEscaped) {
    const auto page = show();
    select(*page->tableViewController(), Table::kDesktopTag);
    ASSERT_EQ(urlOpener().opened().size(), 1U);
    // The opener keeps a list of strings for each opening, and the address is the last string of
    // the last list. Spaces become %20, while the colons and slashes of the link in the body stay
    // as they are.
    EXPECT_EQ(urlOpener().opened().back().back(),
              "mailto:?SUBJECT=Orbelin%20on%20your%20desktop&BODY=Listen%20to%20Orbelin%20on%20your%"
              "20computer%20too:"
              "%20https://www.kestar.invalid/orbelin/desktop");
}

TEST_F(SettingsPageTest, InChinaTheCountrySectionShowsNeitherItsHeaderNorItsRow) {
    for (const char* locale : {"en_US.UTF-8", "zh_CN.UTF-8"}) {
        SCOPED_TRACE(locale);
        // Set before the page is made, so the page is built under this locale; the old value
        // returns at the end of each pass.
        zkxtest::ScopedEnv region("LC_ALL", locale);
        const bool china = std::string(locale).starts_with("zh");
        const auto page = show();
        auto& table = *page->tableViewController();
        auto& view = *table.tableView();
        // The row and its header are folded to height 0 in China and not removed, so the sections
        // after them keep their indexes.
        EXPECT_EQ(table.heightForRow(view, {Table::kCountrySection, 0}), china ? 0 : 44);
        EXPECT_EQ(table.heightForHeader(view, Table::kCountrySection), china ? 0 : 36);
        // The first section's header is the control: it keeps its 36 points under both locales.
        EXPECT_EQ(table.heightForHeader(view, 0), 36);
        // A header view is still returned in China, but with no title in it.
        EXPECT_EQ(table.viewForHeader(view, Table::kCountrySection)->subviews().empty(), china);
        view.scrollToTop(false);
        // Scrolls to the country row's own offset so that the row has been brought on screen
        // before its cell is asked whether it is hidden.
        view.setContentOffset({0, view.rectForRow({Table::kCountrySection, 0}).origin.y});
        harness().settle();
        EXPECT_EQ(table.cellWithTag(Table::kCountryTag)->isHidden(), china);
        EXPECT_EQ(table.heightForRow(view, {2, 0}), 44);
    }
}

TEST_F(SettingsPageTest, SectionTitlesTakeTheTablesWidthMinusTwenty) {
    const auto page = show();
    auto& view = *page->tableViewController()->tableView();
    // The frame expected below holds for this width only: 375 less 20 gives 355, which from x = 20
    // reaches exactly the table's right edge.
    ASSERT_EQ(view.bounds().size.width, 375);
    const auto title = harness().viewAs<ui::Label>("settings.header.0");
    EXPECT_EQ(title->frame(), (ui::Rect{20, 8, 355, 20}));
    EXPECT_EQ(title->font(), (ui::Font{"Quicksand-Bold", 16}));
}

TEST_F(SettingsPageTest, TheAccountRowsFollowTheSignInFromAnywhere) {
    const auto page = show();
    auto& table = *page->tableViewController();
    EXPECT_EQ(text("accountStatusLabel"), "Log in");
    EXPECT_EQ(label("registerLabel")->textColor(), ui::Color::black());

    // No new page is made after this, so the labels can change only through the login
    // notification.
    signIn(true);
    EXPECT_EQ(text("accountStatusLabel"), "Log out");
    EXPECT_EQ(label("registerLabel")->textColor(), ui::Color::rgb255(170, 170, 170));
    // Kept for the rest of the test, to show that the same cell is enabled again after signing
    // out.
    const auto registerRow = table.cellWithTag(Table::kRegisterTag);
    EXPECT_FALSE(registerRow->isUserInteractionEnabled());
    // A tap on the greyed register row chooses nothing.
    harness().tap(registerRow);
    harness().advance(1);
    EXPECT_EQ(front(table), "nothing");

    // Signed in, the account row asks first; "No" keeps the user signed in.
    select(table, Table::kAccountTag);
    EXPECT_EQ(harness().alert().view().title(), "Log out");
    EXPECT_EQ(harness().alert().view().message(), "Are you sure you want to logout?");
    EXPECT_EQ(harness().alert().view().buttonTitle(0), "Yes");
    // Button 0 was just seen to be "Yes", so index 1 is the other answer.
    harness().alert().tap(1);
    EXPECT_TRUE(ZKULoginManager::isLogged());

    // "Yes" logs the social network out first when it has a token, then the user.
    dynamic_cast<sdk::RecordingSocialSdk&>(*sdks().social)
        .scriptLogin(sdk::Outcome::Success, {"fb-token", "7"});
    // Gives the social network a token to be logged out of. The result goes to an empty callback,
    // and settling lets the login finish before the account row is used.
    sdks().social->logIn({"email"}, [](const sdk::LoginResult&) {});
    harness().settle();
    select(table, Table::kAccountTag);
    harness().alert().tap(0);
    harness().advance(1);
    EXPECT_FALSE(ZKULoginManager::isLogged());
    // The last social call is the log-out, so nothing signs the network in again afterwards.
    EXPECT_EQ(callLog().names("social").back(), "logOut");
    EXPECT_EQ(text("accountStatusLabel"), "Log in");
    EXPECT_TRUE(registerRow->isUserInteractionEnabled());
    EXPECT_EQ(label("registerLabel")->textColor(), ui::Color::black());
}

TEST_F(SettingsPageTest, WithNotificationsRefusedTheAlarmRowOnlyExplains) {
    const auto page = show();
    auto& table = *page->tableViewController();
    // Signed in on purpose: "Ok" has index 0, as "Yes" has in the sign-out question, so an answer
    // handled by the wrong alert would sign the user out and fail the last check.
    signIn(true);
    platform::UserNotificationCenter::current()->setAuthorized(false);
    select(table, Table::kAlarmTag);
    EXPECT_EQ(harness().alert().view().title(), "Error");
    EXPECT_EQ(harness().alert().view().message(),
              "To use this feature you have to allow this application send Notifications (Settings - "
              "Notification)");
    EXPECT_EQ(harness().alert().view().buttonTitle(0), "Ok");
    harness().alert().tap(0);
    harness().advance(1);
    EXPECT_EQ(front(table), "nothing");
    EXPECT_TRUE(ZKULoginManager::isLogged()) << "only the sign-out confirmation signs out";
}

TEST_F(SettingsPageTest, TheAlarmRowShowsAnActiveAlarmsTimeAndDaysAndIsRefreshedWhenItsEditorCloses) {
    // Fixes the time zone so that the time shown for the alarm does not depend on the machine.
    zkxtest::ScopedEnv zone("TZ", "UTC");
    const auto page = show();
    auto& table = *page->tableViewController();
    EXPECT_EQ(text("alarmState"), "Off") << "no alarm file";

    select(table, Table::kAlarmTag);
    harness().advance(1);
    auto alarm = std::make_shared<ENTAlarm>();
    alarm->hour = 7;
    alarm->minute = 5;
    // One digit for each day, starting with Sunday: "0111110" has ones at positions 1 to 5, which
    // the row shows as Mon-Fri.
    alarm->repeatDays = "0111110";
    alarm->active = true;
    // An empty optional means that the alarm was saved without an error.
    ASSERT_EQ(ZKIAlarmManager::saveAlarm(alarm), std::nullopt);
    // Saving alone does not touch the row; it still shows the old state until the sheet closes.
    EXPECT_EQ(text("alarmState"), "Off");
    ui::FormSheet::presentedSheets().back()->dismiss(false);
    harness().settle();
    EXPECT_EQ(text("alarmState"), "07:05 AM → Mon-Fri");

    // The alarm is not saved again after this change, yet updating the row is enough to turn it
    // Off.
    alarm->active = false;
    table.updateAlarmState();
    EXPECT_EQ(text("alarmState"), "Off");
}

TEST_F(SettingsPageTest, TheRowsShowTheStoredPreferencesAndTheCountryAsItChanges) {
    // Both preferences are stored before the page is made, so the rows must pick them up while
    // loading.
    ZKUDefaults::setCurrentEQPresent(2);
    ZKUDefaults::setAutoStartWithLastRadio(true);
    const auto page = show();
    EXPECT_EQ(text("equalizerKindLabel"), ZKXAudioSettingsManager::getInstance().getPresets()[2].name);
    EXPECT_TRUE(harness().viewAs<ui::Switch>("settings.autoStartSwitch")->isOn());
    EXPECT_EQ(text("versionLabel"), ui::Bundle::infoValue("CFBundleShortVersionString").value_or("none"));
    // Whatever name is shown now is kept for comparison, so the test does not depend on how the
    // country is spelled.
    const auto country = text("currentCountry");

    // The switch stores its state and reports it.
    harness().tap("settings.autoStartSwitch");
    // The switch began on, so one tap stores false and reports "false" as the label.
    EXPECT_FALSE(ZKUDefaults::autoStartWithLastRadio());
    EXPECT_EQ(hits().back(), event("PREFERENCE_CHANGED", "PLAY_AUTO", "false"));

    // The equaliser sheet's closing refreshes its row; an index outside the list names nothing.
    auto& table = *page->tableViewController();
    select(table, Table::kEqualizerTag);
    harness().advance(1);
    // Changed while the sheet is open, so the empty text below can come only from the refresh on
    // closing.
    ZKUDefaults::setCurrentEQPresent(99);
    ui::FormSheet::presentedSheets().back()->dismiss(false);
    harness().settle();
    EXPECT_EQ(text("equalizerKindLabel"), "");

    // The country follows its setting while the page is on screen, and again when it next appears.
    label("currentCountry")->setText("stale");
    ZKUDefaults::setDefaultCountryCode("us");
    EXPECT_EQ(text("currentCountry"), country);
    // Takes the page through a disappearance without removing it from the window, so its labels
    // can still be read.
    page->beginAppearanceTransition(false, false);
    page->endAppearanceTransition();
    label("currentCountry")->setText("stale");
    ZKUDefaults::setDefaultCountryCode("us");
    // Off screen the page does not follow the setting, so the marker text survives the change.
    EXPECT_EQ(text("currentCountry"), "stale");
    // The setting is not touched again here, so the right name can come only from the page's own
    // refresh on appearing.
    page->beginAppearanceTransition(true, false);
    page->endAppearanceTransition();
    EXPECT_EQ(text("currentCountry"), country);
}

TEST_F(SettingsPageTest, TheSleepTimerStopsOnceAfterTheChosenTimeUnlessChosenAgain) {
    const auto page = show();
    const auto tapSegment = [&](int segment) {
        harness().tap("settings.sleepSegmentedControl.segment." + std::to_string(segment));
    };
    // The intervals are in seconds: 15, 30 and 60 minutes for segments 0 to 2. An index outside
    // the control, such as 7, falls back to 15 minutes.
    EXPECT_EQ(Table::timeIntervalSinceNow(0), 900);
    EXPECT_EQ(Table::timeIntervalSinceNow(1), 1800);
    EXPECT_EQ(Table::timeIntervalSinceNow(2), 3600);
    EXPECT_EQ(Table::timeIntervalSinceNow(7), 900);
    EXPECT_EQ(sleepSegment(), -1);
    play();

    // Chosen, then chosen again: cancelled, nothing selected, nothing stops.
    tapSegment(0);
    // What is stored is the segment's index, not a time: 0 is the first segment and -1 means no
    // choice.
    EXPECT_EQ(ZKUDefaults::sleepTime(), 0);
    EXPECT_EQ(sleepSegment(), 0);
    tapSegment(0);
    EXPECT_EQ(ZKUDefaults::sleepTime(), -1);
    EXPECT_EQ(sleepSegment(), -1);
    // Longer than the longest interval of 3600 seconds, so a stop that had survived the
    // cancellation would have fired.
    harness().advance(4000);
    EXPECT_FALSE(stopped());

    // Another segment replaces the stop, counted from that moment.
    tapSegment(0);
    // 600 of the first 900 seconds pass before the choice changes. Were the old stop still
    // pending, it would fire 300 seconds later, well within the 1799 checked next.
    harness().advance(600);
    tapSegment(1);
    EXPECT_EQ(sleepSegment(), 1);
    harness().advance(1799);
    EXPECT_FALSE(stopped());
    // The 1800th second since the second choice: the stop comes now, and with it the stored choice
    // and the control are reset.
    harness().advance(1);
    EXPECT_TRUE(stopped());
    EXPECT_EQ(ZKUDefaults::sleepTime(), -1);
    EXPECT_EQ(sleepSegment(), -1);
    // Four taps, one of them a cancellation, and one stop leave a single report with an empty
    // label.
    EXPECT_EQ(hits(), std::vector{event("PREFERENCE_CHANGED", "TIMER", "")});
    // Playing again makes a second stop visible, should the timer repeat.
    play();
    harness().advance(4000);
    EXPECT_FALSE(stopped()) << "once";
}

TEST_F(SettingsPageTest, AnotherPageCancelsOrReplacesTheStopAndEveryPageShowsTheChoice) {
    const auto first = show()->tableViewController();
    play();
    // Held so that the first page's control can still be read once another page has taken the
    // window.
    const auto firstControl = harness().viewAs<ZKISleepSegmentedControl>("settings.sleepSegmentedControl");
    harness().tap(firstControl->segment(2));
    const auto second = show()->tableViewController();
    // The new page was not tapped: it takes the choice over from the shared state while it is
    // being set up.
    EXPECT_EQ(sleepSegment(), 2);

    // The second page cancels what the first chose.
    harness().tap("settings.sleepSegmentedControl.segment.2");
    EXPECT_EQ(firstControl->selectedSegmentIndex(), -1);
    harness().advance(4000);
    EXPECT_FALSE(stopped());

    // And a stop chosen on the first page reaches the second when it comes.
    first->createSleep(0);
    // The choice was made on the page that is off screen, and the control on show follows at once.
    EXPECT_EQ(sleepSegment(), 0);
    // The second page replaces the 900-second stop with one of 1800 seconds, as there is one stop
    // for all pages.
    second->createSleep(1);
    harness().advance(1800);
    EXPECT_TRUE(stopped());
    EXPECT_EQ(sleepSegment(), -1);
    EXPECT_EQ(firstControl->selectedSegmentIndex(), -1);
    // A stop that has fired leaves nothing scheduled behind.
    EXPECT_FALSE(PendingSleepStop::sharedInstance().isScheduled());
}

TEST_F(SettingsPageTest, AHouseAdShownOffScreenIsReportedOnceWhenThePageAppears) {
    const auto page = std::dynamic_pointer_cast<ZKISettingsViewController>(
        ui::Storyboard::named("Settings")->instantiate(ZKISettingsViewController::kSceneIdentifier));
    // Asking for the view loads it and its outlets without showing the page, which is the
    // off-screen state this test needs.
    page->view();
    // The strip holds the house ads' view.
    ASSERT_TRUE(page->houseAdsBanners());
    EXPECT_EQ(page->houseAdsBanners()->superview(), page->houseAdsView());
    // All the ads share the id 1, so only their names tell the reports apart.
    const auto ad = [](const char* name) { return HouseAdsObject::createWithId(1, name, "", ""); };
    page->houseAdsDidShow(ad("Summer"));
    // Just one held ad is kept: Winter takes the place of Summer, which is missing from the
    // reports below.
    page->houseAdsDidShow(ad("Winter"));
    EXPECT_TRUE(hits().empty());
    harness().window()->setRootViewController(page);
    harness().settle();
    // With the page on screen nothing is held back, and the report is made at once.
    page->houseAdsDidShow(ad("Spring"));
    page->houseAdsDidClicked(ad("Spring"));
    page->beginAppearanceTransition(false, false);
    page->endAppearanceTransition();
    // A second appearance must add no report, since the held ad was used up by the first one.
    page->beginAppearanceTransition(true, false);
    page->endAppearanceTransition();
    EXPECT_EQ(hits(), (std::vector{event("HOUSE_ADS_SETTINGS", "Showed", "Winter"),
                                   event("HOUSE_ADS_SETTINGS", "Showed", "Spring"),
                                   event("HOUSE_ADS_SETTINGS", "Clicked", "Spring")}));
}

}  // namespace
