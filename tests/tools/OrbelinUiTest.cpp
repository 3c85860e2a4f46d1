// orbelin ui run headless: the outside SDKs' calls of the launch, in their order, in the file that
// --sdk-log names, with the identifiers of the application's configuration; the debug actions that
// scripts call; the phone menu's rows and where they lead; the home screen's tabs; the cross-selling
// service's in-app messages over the application; the network message of the main screen under
// --reachability; the ad networks' answers of --ads-script; links and shortcuts from a second process
// (orbelin --open, --shortcut) and as launch options; a served run whose house ad's picture trickles.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ads/AdServices.h"
#include "platform/localsocket/LocalSocketServer.h"
#include "platform/runloop/RunLoop.h"
#include "platform/services/ImageDiskCache.h"
#include "platform/services/ImageLoader.h"
#include "platform/storage/Paths.h"
#include "platform/storage/SettingsStore.h"
#include "services/ZKUDefaults.h"
#include "tests/support/DatabaseTestSupport.h"
#include "tests/support/Fetch.h"
#include "tests/support/OfflineNetwork.h"
#include "tests/support/PngHeader.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"
#include "tests/support/Wait.h"
#include "tests/tools/ToolTestSupport.h"

namespace {

class OrbelinUi : public ::testing::Test {
protected:
    OrbelinUi() {
        // The service and the cross-selling server at a loopback port nothing listens on.
        auto settings =
            nlohmann::json::parse(zkxtest::readFile(home_.root() / "resources" / "deployment.json"));
        for (const char* host : {"api_host", "search_host", "stats_host"})
            settings["web_service"][host] = "http://127.0.0.1:9";
        settings["cross_selling"]["base_address"] = "http://127.0.0.1:9";
        std::ofstream(home_.root() / "resources" / "deployment.json") << settings.dump();
        std::filesystem::copy_file(zkxtest::sourceFile("data/resources/config.json"),
                                   home_.root() / "resources" / "config.json");
        // The onboarding of the first launch has been seen.
        std::filesystem::create_directories(home_.root() / "home" / "Preferences");
        platform::SettingsStore(home_.root() / "home" / "Preferences" / "standard.plist")
            .setObject(ZKUDefaults::kSawTutorialKey, true);
    }

    // The cross-selling service at `base`.
    void crossSellingAt(const std::string& base) {
        const auto file = home_.root() / "resources" / "deployment.json";
        auto settings = nlohmann::json::parse(zkxtest::readFile(file));
        settings["cross_selling"]["base_address"] = base;
        std::ofstream(file) << settings.dump();
    }

    // The calls of a headless run as "sdk.call", and their lines.
    std::vector<nlohmann::json> launch() {
        const auto log = home_.root() / "sdk.jsonl";
        const auto run = zkxtest::runProgram({zkxtest::kOrbelin, "ui", "--headless", "--sink", "null",
                                              "--sdk-log", log.string(), "--script", "advance 2; exit"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(std::filesystem::status(log).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        std::vector<nlohmann::json> lines;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(nlohmann::json::parse(line, nullptr, false));
            EXPECT_FALSE(lines.back().is_discarded()) << line;
        }
        return lines;
    }

    // The calls' names, but the screen views of the home tab shown, which come when its first page
    // is drawn and which the screens tests follow.
    static std::vector<std::string> names(const std::vector<nlohmann::json>& lines) {
        std::vector<std::string> calls;
        for (const auto& line : lines)
            if (!isScreenView(line)) calls.push_back(line.value("sdk", "") + "." + line.value("call", ""));
        return calls;
    }
    static bool isScreenView(const nlohmann::json& line) {
        const auto call = line.value("call", "");
        const auto args = line.value("args", nlohmann::json::object());
        if (call == "tracker.set") return args.dump().find("HOME_") != std::string::npos;
        return call == "tracker.send" &&
               args.value("hit", nlohmann::json::object()).value("&t", "") == "screenview";
    }
    static nlohmann::json arguments(const std::vector<nlohmann::json>& lines, const std::string& name) {
        for (const auto& line : lines)
            if (line.value("sdk", "") + "." + line.value("call", "") == name) return line["args"];
        return nullptr;
    }

    // A headless run of `script` with `extra` arguments before it.
    zkxtest::ProgramRun run(const std::string& script, std::vector<std::string> extra = {}) {
        std::vector<std::string> arguments = {zkxtest::kOrbelin, "ui", "--headless", "--sink", "null"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        arguments.insert(arguments.end(), {"--script", script});
        return zkxtest::runProgram(arguments);
    }

    zkxtest::CatalogueHome home_;
    zkxtest::OfflineNetwork offline_;
};

TEST_F(OrbelinUi, TheSdkLogHoldsTheLaunchInItsOrderWithTheConfiguredIdentifiers) {
    const auto lines = launch();
    const std::vector<std::string> expected = {
        "crash_reporter.start",
        "analytics.setTrackUncaughtExceptions",
        "analytics.setDispatchInterval",
        "analytics.trackerWithTrackingId",
        "analytics.tracker.setAllowAdvertisingIdCollection",
        "social.applicationDidFinishLaunching",
        "conversion.enableAutomatedUsageReporting",
        "conversion.reportConversion",
        "location_data.initialize",
        "deep_links.setDeepLinkUrlScheme",
        "deep_links.configure",
        "sign_in.setClientId",
        // The main content controller starts the ads.
        "ads.initializeInMobi",
        "ads.registerAmazonAppKey",
        // The interstitials' timer and zapping objects load their first network at once, and the
        // session's interval reaches the timer rule, which reports it.
        "ads.setApplicationMuted",
        "ads.makeInterstitial",
        "ads.interstitial.load",
        "ads.setApplicationMuted",
        "ads.makeInterstitial",
        "ads.interstitial.load",
        "analytics.tracker.send",
        // The banner strip's waterfall asks its first network.
        "ads.makeBanner",
        "ads.banner.setAutomaticRefresh",
        "ads.banner.load",
        // The activation that follows the launch.
        "social.activateApp",
    };
    // Then the networks' answers (none fills here) as the waterfall runs on.
    auto launched = names(lines);
    ASSERT_GE(launched.size(), expected.size());
    launched.resize(expected.size());
    EXPECT_EQ(launched, expected);
    EXPECT_EQ(arguments(lines, "analytics.trackerWithTrackingId")["tracking_id"], "UA-00000000-0");
    EXPECT_EQ(arguments(lines, "location_data.initialize")["key"], "<redacted>");

    // Identifiers changed in the user's configuration are the ones the launch uses; the ad
    // networks' keys show only their last characters.
    std::filesystem::create_directories(home_.root() / "home" / "Preferences");
    std::ofstream(home_.root() / "home" / "Preferences" / "config.json")
        << R"({"analytics": {"tracking_id": "UA-98765432-1"},
               "ads": {"inmobi_account_id": "0123456789abcdef0123456789abc0de",
                       "amazon_app_key": "fedcba9876543210fedcba987654a11e"}})";
    const auto changed = launch();
    EXPECT_EQ(arguments(changed, "analytics.trackerWithTrackingId")["tracking_id"], "UA-98765432-1");
    EXPECT_EQ(arguments(changed, "ads.initializeInMobi"),
              (nlohmann::json{{"account_id", "<redacted>"}, {"ends_with", "c0de"}}));
    EXPECT_EQ(arguments(changed, "ads.registerAmazonAppKey"),
              (nlohmann::json{{"app_key", "<redacted>"}, {"ends_with", "a11e"}}));
}

TEST_F(OrbelinUi, ACompletedTaskIsKeptInTheSettingsFile) {
    const auto run = zkxtest::runProgram({zkxtest::kOrbelin, "ui", "--headless", "--sink", "null", "--script",
                                          "call tasks.complete 7; print tasks.completed; exit"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "7\n");
    platform::SettingsStore settings(home_.root() / "home" / "Preferences" / "standard.plist");
    EXPECT_EQ(settings.objectForKey("kTaskStates"), (nlohmann::json{{"badge_search", true}}));

    // A type that is no task stops the script with the reason.
    const auto refused = zkxtest::runProgram(
        {zkxtest::kOrbelin, "ui", "--headless", "--sink", "null", "--script", "call tasks.complete 9"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("tasks.complete takes one task type, 0 to 8"), std::string::npos)
        << refused.err;
}

TEST_F(OrbelinUi, AHeadlessRunsClockStartsAtTheRealDate) {
    // What a run stores is dated on the clock that served runs and the e2e fixture's world use: the
    // first opening, here, which the interstitials' grace period is counted from.
    const auto before = std::chrono::system_clock::now();
    const auto launched = run("advance 5; exit");
    const auto after = std::chrono::system_clock::now();
    ASSERT_EQ(launched.status, 0) << launched.err;
    const auto first = platform::SettingsStore(home_.root() / "home" / "Preferences" / "standard.plist")
                           .dateForKey("k_ad_service_firstTimeOpenApp");
    ASSERT_TRUE(first);
    EXPECT_GE(*first, before - std::chrono::seconds(1));
    EXPECT_LE(*first, after);
}

TEST_F(OrbelinUi, CallViewkitPalettePrintsTheElevenColoursByNameWithTheirValues) {
    const auto palette = run("call viewkit.palette; exit");
    ASSERT_EQ(palette.status, 0) << palette.err;
    EXPECT_EQ(palette.out,
              "selectedLeftMenuItemColor 174, 49, 49, 1.0\n"
              "mainRedColor 173, 49, 49, 1.0\n"
              "mainGrayColor 51, 51, 51, 1.0\n"
              "statusBackgroundColor 54, 54, 54, 1.0\n"
              "letterRadionAlarmColor 102, 102, 102, 1.0\n"
              "tintSettingColor 150, 52, 52, 1.0\n"
              "backGroundSettingColor 150, 52, 52, 1.0\n"
              "shadowMenuPlayerColor 85, 85, 85, 0.5\n"
              "mainPlayerColor 243, 239, 239, 1.0\n"
              "deleteButtonBackgroundColor 127, 127, 127, 1.0\n"
              "tutorialBackgroundColor 193, 69, 69, 1.0\n");
}

TEST_F(OrbelinUi, TheViewkitGalleryShowsTheKitInsteadOfTheRootScreen) {
    const auto gallery =
        run("print viewkit.title.text; print viewkit.typefaces.0.frame; print viewkit.scroll.frame; "
            "scroll viewkit.scroll 0,5000; tap viewkit.sleep.segment.2; tap viewkit.sleep.segment.2; "
            "print viewkit.sleepStatus.text; "
            "tap viewkit.openSheet; advance 0.5; print sheet.frame; print formSheet.contentView.frame; "
            "tap recordName.delete; advance 0.5; print viewkit.sheetResult.text; exit",
            {"--gallery", "viewkit", "--device", "phone"});
    ASSERT_EQ(gallery.status, 0) << gallery.err;
    EXPECT_EQ(gallery.out,
              "View kit\n"
              "16,44,319,30\n"
              "0,56,375,591\n"
              "30 min chosen, reported 2 times\n"
              "37.5,208.5,300,250\n"
              "0,70,300,180\n"
              "Closed: recording deleted\n");

    const auto unknown = run("exit", {"--gallery", "nosuch"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown gallery 'nosuch'"), std::string::npos) << unknown.err;
    // Without it the main screen shows, as always.
    EXPECT_EQ(run("print topBar.titleLabel.text; exit").out, "Home\n");
}

TEST_F(OrbelinUi, ThePhoneMenuSharesItsHeightAmongItsRowsAndThePanelEndsAsTheDragLastMoved) {
    // Six rows on a 568-point menu: 568 x 0.65 / 6 each, 369.2 in all, at the menu's bottom.
    const auto menu = run("print leftMenu.rowHeight; print leftMenu.frame; exit", {"--screen", "320x568"});
    ASSERT_EQ(menu.status, 0) << menu.err;
    EXPECT_EQ(menu.out, "61.533333\n0,198.8,260,369.2\n");

    // The bar shows the station played last, so it drags. On the bar, up, then back down a little:
    // closed (46); up to the end: open (548 - 50 + 46).
    platform::SettingsStore(home_.root() / "home" / "Preferences" / "standard.plist")
        .setObject(ZKUDefaults::kLastRadioPlayedKey, 1);
    const auto drags =
        run("pan miniPlayer 160,20 160,-100 160,-200 160,-190; advance 0.3; print main.playerTopSpace; "
            "pan miniPlayer 160,20 160,-100 160,-200; advance 0.3; print main.playerTopSpace; "
            "print main.playerContainer.frame; exit",
            {"--screen", "320x568"});
    ASSERT_EQ(drags.status, 0) << drags.err;
    EXPECT_EQ(drags.out, "46\n544\n0,-46,320,544\n");
}

TEST_F(OrbelinUi, AfterTheFifthReturnToTheForegroundTheFirstTipPointsAtTheMenuButtonUntilItIsPressed) {
    // The balloon's picture among the resources.
    std::filesystem::copy(zkxtest::sourceFile("data/resources/images"),
                          home_.root() / "resources" / "images");
    // The launch is the main screen's first view; each return to the foreground counts one more,
    // two seconds later.
    std::string script = "advance 2; print tips.anchor; ";
    for (int view = 2; view <= 6; ++view) script += "app background; app foreground; advance 2; ";
    script +=
        "print balloon.alpha; print tips.anchor; print balloon.frame; print balloon.arrow.frame; "
        "tap topBar.menuButton; advance 0.3; print balloon.alpha; print tips.anchor; exit";
    const auto tip = run(script, {"--screen", "320x568"});
    ASSERT_EQ(tip.status, 0) << tip.err;
    // Below the button (44 points high, 1 below the 20-point status bar), 10 points from the
    // window's left edge, the arrow as far left as it goes: over the button's centre at x 26.
    EXPECT_EQ(tip.out, "\n1\ntopBar.menuButton\n10,65,280,156\n0,0,35,20\n0\n\n");
}

TEST_F(OrbelinUi, OnAFreshDataFolderTheMiniPlayerWelcomesAndItsHeartTakesNoTaps) {
    const auto fresh = run("print miniPlayer.titleLabel.text; print miniPlayer.favButton.enabled; exit");
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(fresh.out, "Welcome to Orbelin\nfalse\n");
}

TEST_F(OrbelinUi, OnTheFirstStartATapOnTheHomeUnderTheOnboardingIsRefusedNamingIt) {
    platform::SettingsStore(home_.root() / "home" / "Preferences" / "standard.plist")
        .setObject(ZKUDefaults::kSawTutorialKey, false);
    const auto covered =
        run("tap home.COUNTRY_TOP.grid.item.0; advance 5; print player.state", {"--reachability", "wifi"});
    EXPECT_EQ(covered.status, 1);
    EXPECT_EQ(covered.out, "");
    EXPECT_NE(covered.err.find("orbelin ui: tap home.COUNTRY_TOP.grid.item.0: the view "
                               "'home.COUNTRY_TOP.grid.item.0' is covered by 'onboarding'"),
              std::string::npos)
        << covered.err;
}

TEST_F(OrbelinUi, ThePhoneMenuListsTheRootMenuAndItsLastRowOpensTheSettings) {
    const auto items = run("print leftMenu.items; exit");
    ASSERT_EQ(items.status, 0) << items.err;
    EXPECT_EQ(items.out, "Home, Radios, Podcasts, Tops, Favorites, Preferences\n");
    const auto settings =
        run("tap topBar.menuButton; advance 0.3; tap leftMenu.row.0.5; advance 0.6; print container.current; "
            "print settings.accountStatusLabel.text; print topBar.titleLabel.text; exit");
    ASSERT_EQ(settings.status, 0) << settings.err;
    EXPECT_EQ(settings.out, "settingsSegue\nLog in\nPreferences\n");
}

TEST_F(OrbelinUi, TheFirstSleepSegmentStopsWhatPlaysAfterFifteenMinutesAndClearsTheChoice) {
    const auto slept =
        run("call player.reportPlaying; print player.status; tap topBar.menuButton; advance 0.3; "
            "tap leftMenu.row.0.5; advance 0.6; tap settings.sleepSegmentedControl.segment.0; "
            "print settings.sleepTime; advance 899; print player.status; advance 2; print player.status; "
            "print settings.sleepTime; print settings.sleepSegmentedControl.value; exit");
    ASSERT_EQ(slept.status, 0) << slept.err;
    // Playing (1) until the 900th second, then stopped (0), no segment chosen.
    EXPECT_EQ(slept.out, "1\n0\n1\n0\n-1\n-1\n");

    // The desktop row's mail, as the opener would hand it to the desktop.
    const auto mailed =
        run("tap topBar.menuButton; advance 0.3; tap leftMenu.row.0.5; advance 0.6; "
            "tap settings.tableView.row.0.1; print app.openedURLs; exit");
    ASSERT_EQ(mailed.status, 0) << mailed.err;
    EXPECT_EQ(mailed.out,
              "mailto:?SUBJECT=Orbelin%20on%20your%20desktop&BODY=Listen%20to%20Orbelin%20on%20your%"
              "20computer%20too:"
              "%20https://www.kestar.invalid/orbelin/desktop\n");
}

TEST_F(OrbelinUi, TheHomeScreenShowsTheBuiltInTabsAndStartsOnTheTabLastChosen) {
    const std::string script = "print home.tabBar.titles; print home.tabBar.selected; exit";
    const auto fresh = run(script);
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(fresh.out, "Recents, Favorites, Top, Near me\nTop\n");

    ASSERT_EQ(run("scroll tabPager.pages 1125,0; exit").status, 0);
    EXPECT_EQ(run(script).out, "Recents, Favorites, Top, Near me\nNear me\n");
    // The tablet's home screen alone, for people and screenshots.
    EXPECT_EQ(run(script, {"--device", "tablet", "--gallery", "home"}).out,
              "Recents, Favorites, Top, Near me\nNear me\n");
}

TEST_F(OrbelinUi, TheTabletsMainScreenShowsTheFullPlayerInItsRightColumn) {
    // 768 x 1024, 1004 points below the status bar.
    const auto dump =
        run("dump; print main.playerContainer.frame; print expandedPlayer.playButton.hidden; "
            "print expandedPlayer.closeView.hidden; exit",
            {"--device", "tablet"});
    ASSERT_EQ(dump.status, 0) << dump.err;
    EXPECT_NE(dump.out.find(R"("n":"expandedPlayer.playButton")"), std::string::npos);
    EXPECT_TRUE(dump.out.ends_with("\n448,0,320,1004\nfalse\ntrue\n"))
        << dump.out.substr(dump.out.size() - 100);
}

TEST_F(OrbelinUi, TheNetworkMessageStaysWithoutNetworkAndClosesAfterItsTimeOtherwise) {
    struct Case {
        const char* reachability;
        const char* message;
        // The banner's strip, 5 s after the main screen appeared on a phone.
        const char* strip;
    };
    const Case cases[] = {
        {"none", "No wifi or cellular, Can't play any radio.", "0,0,375,54"},
        {"wifi", "Connected over WIFI", "0,0,375,0"},
        {"cellular", "Connected over cellular", "0,0,375,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reachability);
        const auto shown = run("advance 5; print popUp.message.text; print popUp.view.frame; exit",
                               {"--device", "phone", "--reachability", c.reachability});
        ASSERT_EQ(shown.status, 0) << shown.err;
        EXPECT_EQ(shown.out, std::string(c.message) + "\n" + c.strip + "\n");
    }
    // Right after the first appearance the Wi-Fi message is open too.
    EXPECT_EQ(run("print popUp.view.frame; exit", {"--device", "phone", "--reachability", "wifi"}).out,
              "0,0,375,37\n");

    const auto unknown = run("exit", {"--reachability", "ethernet"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown reachability 'ethernet' (none, wifi or cellular)"), std::string::npos)
        << unknown.err;
}

TEST_F(OrbelinUi, TheInvitationsLogInOpensTheSignInSheetOnceItHasClosed) {
    for (const char* device : {"phone", "tablet"}) {
        SCOPED_TRACE(device);
        const auto invited =
            run("print loginAlert.skipButton.text; tap loginAlert.orbelinLoginButton; advance 1; "
                "print loginOrRegister.titleLabel.text; exit",
                {"--device", device, "--popup", "invitation"});
        ASSERT_EQ(invited.status, 0) << invited.err;
        EXPECT_EQ(invited.out, "Skip\nLog in - Orbelin\n");
    }
}

TEST_F(OrbelinUi, TheRatingPopUpsStoreTheStateOfEachAnswer) {
    const struct {
        const char* answers;
        const char* state;
    } cases[] = {
        {"tap enjoy.yes; advance 0.3; tap rate.no; advance 0.3", "1\n"},
        {"tap enjoy.yes; advance 0.3; tap rate.yes; advance 0.3", "2\n"},
        {"tap enjoy.no; advance 0.3", "2\n"},
        // Beside the box: on the card, as big as the pop-up, which covers the dimmed background.
        {"tapAt 10,100; advance 0.3; print enjoy.card.frame", "0,0,375,647\n0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers);
        std::filesystem::remove_all(home_.root() / "home" / "Preferences");
        const auto answered = run(std::string("call rater.showEnjoy; ") + c.answers +
                                  "; print settings.k_ad_App_Rater_State; exit");
        ASSERT_EQ(answered.status, 0) << answered.err;
        EXPECT_EQ(answered.out, c.state);
    }

    // --popup shows one at launch, for people and screenshots.
    std::filesystem::remove_all(home_.root() / "home" / "Preferences");
    const auto atLaunch =
        run("print rate.label.text; print rate.background.alpha; tap rate.yes; advance 0.3; "
            "print settings.k_ad_App_Rater_State; exit",
            {"--popup", "rate"});
    ASSERT_EQ(atLaunch.status, 0) << atLaunch.err;
    EXPECT_EQ(atLaunch.out, "Can you please rate it?\n0.8\n2\n");
    const auto unknown = run("exit", {"--popup", "nosuch"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find(
                  "unknown pop-up 'nosuch' (pop-ups: enjoy, rate, alarm, login, register, invitation)"),
              std::string::npos)
        << unknown.err;

    // A launch and its activation count one session; the next launch, after a termination, another.
    std::filesystem::remove_all(home_.root() / "home" / "Preferences");
    EXPECT_EQ(run("print settings.kSessionNumber; exit").out, "1\n");
    EXPECT_EQ(run("print settings.kSessionNumber; exit").out, "2\n");
}

TEST_F(OrbelinUi, TheAdsScriptAnswersEachNetworksInterstitial) {
    const auto script = home_.root() / "ads.txt";
    std::ofstream(script) << "# one answer per network\n"
                             "admob fill after 2\n"
                             "admob_2 via AmazonAdapterAdmobInterstitial 0123456789abcdef0123456789abcdef\n"
                             "amazon dismiss\n"
                             "mopub expire\n"
                             "facebook fail-at-show\n";
    const auto answered = run(
        "call ads.interstitial admob; print ads.interstitialStates; advance 2; print ads.interstitialStates; "
        "tap sdk.interstitial.close; print ads.interstitialStates; "
        "call ads.interstitial admob_2; print ads.interstitialStates; "
        "call ads.interstitial mopub; print ads.interstitialStates; "
        "call ads.interstitial facebook; print ads.interstitialStates; "
        "call ads.interstitial admob_3; print ads.interstitialStates; exit",
        {"--ads-script", script.string()});
    ASSERT_EQ(answered.status, 0) << answered.err;
    // AdMob's second unit is Amazon's through the custom event, and the user closes it at once; the
    // application's host has no unit for "admob_3".
    EXPECT_EQ(answered.out, "0 1\n0 1 3 4\n0 1 3 4 5\n0 1 3 4 5\n0 1 3 2\n0 1 3 2\n0 2\n");

    // --interstitial shows one at launch, for people and screenshots: full screen, saying who filled.
    std::ofstream(script) << "admob_2 via AmazonAdapterAdmobInterstitial 0123456789abcdef0123456789abcdef\n"
                             "amazon fill\n";
    const auto shown = run("advance 2; print sdk.interstitial.close.frame; dump; exit",
                           {"--ads-script", script.string(), "--interstitial", "admob_2"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_TRUE(shown.out.starts_with("295,28,72,32\n")) << shown.out;
    EXPECT_NE(shown.out.find("Test interstitial (amazon)"), std::string::npos);
    const auto unknown = run("exit", {"--interstitial", "amazon"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("no interstitial adapter for 'amazon'"), std::string::npos) << unknown.err;

    // A bad script is named with its line, and nothing runs.
    std::ofstream(script) << "admob fill\n\nmopub sometimes\n";
    const auto bad = run("exit", {"--ads-script", script.string()});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--ads-script " + script.string() + ":3: unknown answer 'sometimes'"),
              std::string::npos)
        << bad.err;
    const auto missing = run("exit", {"--ads-script", (home_.root() / "none.txt").string()});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("none.txt: No such file or directory"), std::string::npos) << missing.err;
}

TEST_F(OrbelinUi, TheServicesMessagesShowOverTheApplicationAndTheirAddressesAreOpened) {
    zkxtest::TestServer service;
    const nlohmann::json alert = {
        {"id", 21},
        {"type", 1},
        {"trigger_type", 1},
        {"title", "Jazz Radio"},
        {"message", "Our new app plays jazz."},
        {"buttons",
         {{"a", {{"type", 0}, {"id", "no"}, {"txt", "Not now"}}},
          {"b", {{"type", 1}, {"id", "open"}, {"txt", "Open"}, {"action", "radio.example/jazz"}}}}}};
    const nlohmann::json image = {{"id", 22},
                                  {"type", 5},
                                  {"trigger_type", 1},
                                  {"portrait_url", service.url("/jazz.png")},
                                  {"action_url", "https://store.example/app"},
                                  {"action_button_identifier", "install"}};
    const std::string first = nlohmann::json{{"success", true}, {"i", 5}, {"iams", {alert, image}}}.dump();
    service.on("GET", "/API/Ping", [first](const zkxtest::RecordedRequest& request) {
        return zkxtest::Answer::json(request.param("p") == "pi" ? first : R"({"success":true})");
    });
    service.on("GET", "/jazz.png",
               zkxtest::Answer{.contentType = "image/png", .body = zkxtest::pngHeaderOf(640, 1136)});
    crossSellingAt(service.baseUrl());

    const auto shown =
        run("print alert.title.text; alert 1; print imageMessage.frame; tap imageMessage; advance 1; "
            "print app.openedURLs; exit");
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out,
              "Jazz Radio\n"
              "17,17,331,587\n"
              "http://radio.example/jazz https://store.example/app\n");
    EXPECT_EQ(zkxtest::crossSellingTrackingPings(service),
              (std::vector<std::string>{"21 open", "22 install"}));
}

TEST_F(OrbelinUi, TheAlarmRingsItsRadioInTheApplicationAndItsSnoozeOutlivesTheRun) {
    // An alarm whose radio is station 424242.
    ENTRadio radio;
    radio.setObjectID(424242);
    radio.setTitle("Alarm FM");
    std::filesystem::create_directories(platform::Paths::caches());
    std::ofstream(platform::Paths::caches() / "Alarm.Data") << nlohmann::json{
        {"mHour", 12},
        {"mMinute", 0},
        {"mActive", false},
        {"mRepeat", ""},
        {"playerObject", radio.toDictionary()}}.dump();

    const auto rung =
        run("call alarm.setInMinutes 1; advance 61; print alert.title; alert 1; print notifications.pending; "
            "exit");
    ASSERT_EQ(rung.status, 0) << rung.err;
    // The three reminders of the launch wait their week, two weeks and three weeks.
    EXPECT_EQ(rung.out,
              "Orbelin Radio (Free) iOS\n"
              "Start Orbelin - snooze in 600 s\n"
              "kZKIRememberNotificationTab_0 in 604739 s\n"
              "kZKIRememberNotificationTab_1 in 1209539 s\n"
              "kZKIRememberNotificationTab_2 in 1814339 s\n");
    platform::SettingsStore settings(home_.root() / "home" / "Preferences" / "standard.plist");
    EXPECT_EQ(settings.objectForKey("kLastRadioPlay"), 424242) << "the alarm's radio was asked to play";

    // The termination scheduled the alarm again (tomorrow) and left the snooze as it was.
    const auto stored = nlohmann::json::parse(
        zkxtest::readFile(platform::Paths::documents() / "PendingNotifications.json"), nullptr, false);
    std::vector<std::string> alarms;
    for (const auto& request : stored.value("requests", nlohmann::json::array())) {
        const auto identifier = request.value("identifier", "");
        if (identifier.starts_with("Start Orbelin")) alarms.push_back(identifier);
    }
    std::sort(alarms.begin(), alarms.end());
    EXPECT_EQ(alarms, (std::vector<std::string>{"Start Orbelin", "Start Orbelin - snooze"}));

    const auto refused = run("call alarm.setInMinutes 0");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("alarm.setInMinutes takes minutes, 1 to 1440"), std::string::npos)
        << refused.err;

    // --popup alarm rings it at once, for people and screenshots.
    const auto atLaunch = run("print alert.title; print alert.button.1.text; exit", {"--popup", "alarm"});
    ASSERT_EQ(atLaunch.status, 0) << atLaunch.err;
    EXPECT_EQ(atLaunch.out, "Orbelin Radio (Free) iOS\nRemind me in 10 minutes\n");
}

TEST_F(OrbelinUi, MenuChildrenPrintsTheRadiosMenuInItsOrderAndTheListsBelowIt) {
    // The current country's radios menu, as the root menu holds it: the United States, browsed by
    // states, with the catalogue's three radio lists.
    {
        std::filesystem::create_directories(home_.root() / "home" / "Preferences");
        platform::SettingsStore settings(home_.root() / "home" / "Preferences" / "standard.plist");
        settings.setObject("defaultCountryISO", "us");
    }
    const auto radios = run("call menu.children Radios; exit");
    ASSERT_EQ(radios.status, 0) << radios.err;
    EXPECT_EQ(radios.out,
              "Most popular\n"
              "Search by Genre\n"
              "Search by City\n"
              "Search by State/Region\n"
              "Search by Country\n"
              "Search Near Me\n"
              "Public broadcasters\n"
              "Jazz and lounge\n"
              "Listen in French\n");

    // A country's own menu, reached by the rows' names; the popular list answers later.
    const auto france =
        run("call menu.children Radios > Search by Country > France; "
            "call menu.children Radios > Search by Country > France > Most popular; exit");
    ASSERT_EQ(france.status, 0) << france.err;
    EXPECT_EQ(france.out,
              "Most popular\nSearch by Genre\nSearch by City\n"
              "FIP\nFrance Inter\nFrance Culture\nFrance Musique\nLe Caf\u00e9 Cr\u00e8me\n"
              "Lyon \u00c9lectro\nMarseille Soleil FM\nRadio Radio Radio\n");

    const auto missing = run("call menu.children Radios > Jazz");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("'Radios' has no row named 'Jazz'"), std::string::npos) << missing.err;
}

TEST_F(OrbelinUi, TheRowsGalleryShowsTheListRowsInATable) {
    const auto gallery =
        run("print rows.table.row.0.0.noImageLabel.text; print rows.table.row.0.0.disclosureButton.hidden; "
            "print rows.table.row.0.3.itemName.text; print rows.table.row.0.3.itemImage.hidden; "
            "print rows.table.row.0.10.numberLabel.text; scroll rows.table 0,2000; "
            "print searchNoResultsCell.noRadiosLabel.text; print loadingCell.loadingIndicator.hidden; exit",
            {"--gallery", "rows", "--device", "phone"});
    ASSERT_EQ(gallery.status, 0) << gallery.err;
    EXPECT_EQ(gallery.out, "Most popular\nfalse\nChina\nfalse\n2\nNo radios with this name\nfalse\n");
}

TEST_F(OrbelinUi, ASecondProcessOpensThePlayerOfTheRunningInstanceOnTheStationOfAWidgetLink) {
    zkxtest::TempDir runtime;
    zkxtest::ScopedEnv useRuntime("XDG_RUNTIME_DIR", runtime.path().c_str());
    std::vector<std::string> lines;
    std::vector<zkxtest::ProgramRun> senders;
    const int status = zkxtest::runProgramByLine(
        {zkxtest::kOrbelin, "ui", "--headless", "--sink", "null", "--script",
         "print main.playerTopSpace; call links.await 60; advance 1; print "
         "expandedPlayer.radioTitleLabel.text; "
         "print main.playerTopSpace; call links.await 60; exit"},
        {}, [&](const std::string& text, pid_t) {
            lines.push_back(text.substr(0, text.find('\n')));
            if (lines.size() == 1) {
                // Refused before any instance hears of them.
                senders.push_back(
                    zkxtest::runProgram({zkxtest::kOrbelin, "--open", "https://evil.example/radio/1"}));
                senders.push_back(
                    zkxtest::runProgram({zkxtest::kOrbelin, "--shortcut", "com.orbelin.other"}));
                senders.push_back(zkxtest::runProgram(
                    {zkxtest::kOrbelin, "--open", "widget.recents.vezizarered://radio/1"}));
            } else if (lines.size() == 4) {
                senders.push_back(
                    zkxtest::runProgram({zkxtest::kOrbelin, "--shortcut", "com.orbelin.favorites"}));
            }
        });
    ASSERT_EQ(status, 0);
    ASSERT_EQ(senders.size(), 4u);
    EXPECT_EQ(senders[0].status, 2);
    EXPECT_NE(senders[0].err.find("the application takes no links of the host evil.example"),
              std::string::npos)
        << senders[0].err;
    EXPECT_EQ(senders[1].status, 2);
    EXPECT_NE(senders[1].err.find("the application has no such shortcut"), std::string::npos)
        << senders[1].err;
    EXPECT_EQ(senders[2].status, 0) << senders[2].err;
    EXPECT_EQ(senders[3].status, 0) << senders[3].err;
    ASSERT_EQ(lines.size(), 5u);
    // The player's panel, closed at first, rises open on station 1.
    EXPECT_EQ(lines[1], "open widget.recents.vezizarered://radio/1: handled");
    EXPECT_EQ(lines[2], "BBC World Service");
    EXPECT_GT(std::stod(lines[3]), std::stod(lines[0]));
    EXPECT_EQ(lines[4], "shortcut com.orbelin.favorites: handled");
}

TEST_F(OrbelinUi, ALinkOrAShortcutStartsTheApplicationAsItsLaunchOption) {
    const auto opened = run("advance 1; print expandedPlayer.radioTitleLabel.text; print player.status; exit",
                            {"--open", "widget.recents.vezizarered://radio/2"});
    ASSERT_EQ(opened.status, 0) << opened.err;
    EXPECT_EQ(opened.out.substr(0, opened.out.find('\n')), "BBC Radio 4");

    // Links of other schemes, also the older system's own, which this one does not take.
    for (const std::string scheme : {"ftp", "orbelinradio"}) {
        const auto refused = run("exit", {"--open", scheme + "://orbelin.invalid/radio/2"});
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.err.find("--open: the application takes no links of the scheme " + scheme),
                  std::string::npos)
            << refused.err;
    }
}

TEST_F(OrbelinUi, AShortRunWritesOnlyWarningsAndTheTraceWhenAskedFor) {
    // Lines of the trace, each written in the first second of a start.
    const std::vector<std::string> trace = {
        "InterstitialObject - restart", "BannerObject - loadNextBanner",
        "add NotificationRequest succeeded!- kZKIRememberNotificationTab_0"};
    struct Case {
        const char* zkxLog;  // ZKX_LOG; nullptr: unset
        std::vector<std::string> options;
        bool traced;
    };
    // The resources the build ships, as a person's start finds them, in a fresh home.
    zkxtest::ScopedEnv shipped("ZKX_RESOURCES_DIR",
                               (std::filesystem::path(ZKX_TOOLS_DIR).parent_path() / "resources").c_str());
    for (const auto& c :
         {Case{nullptr, {}, false}, Case{"debug", {}, true}, Case{nullptr, {"--verbose"}, true}}) {
        SCOPED_TRACE(std::string(c.zkxLog ? c.zkxLog : "unset") + (c.options.empty() ? "" : " --verbose"));
        zkxtest::ScopedEnv level("ZKX_LOG", c.zkxLog);
        const auto quiet = run("advance 1; exit", c.options);
        ASSERT_EQ(quiet.status, 0) << quiet.err;
        for (const auto& line : trace)
            EXPECT_EQ(quiet.err.find(line) != std::string::npos, c.traced) << line << "\n" << quiet.err;
        if (c.traced) continue;
        // What is left is what a person should read: the pinning that is off in this deployment.
        std::istringstream lines(quiet.err);
        for (std::string line; std::getline(lines, line);)
            EXPECT_TRUE(line.starts_with("ZKXorbelinAPIManager: no public keys are pinned")) << line;
    }
}

TEST_F(OrbelinUi, FortyIdlePeersOnTheControlSocketDoNotKeepAShortcutOut) {
    zkxtest::TempDir runtime;
    zkxtest::ScopedEnv useRuntime("XDG_RUNTIME_DIR", runtime.path().c_str());
    std::vector<std::string> lines;
    std::vector<int> idle;
    zkxtest::ProgramRun shortcut;
    const int status = zkxtest::runProgramByLine(
        {zkxtest::kOrbelin, "ui", "--headless", "--sink", "null", "--script",
         "print home.tabBar.selected; call links.await 60; exit"},
        {}, [&](const std::string& text, pid_t) {
            lines.push_back(text.substr(0, text.find('\n')));
            if (lines.size() != 1) return;
            // Connected, and never a word.
            for (int i = 0; i < 40; ++i) {
                const int fd =
                    platform::LocalSocketServer::connect(runtime.path() / "orbelin" / "control.sock");
                if (fd >= 0) idle.push_back(fd);
            }
            // A new peer takes the place of one idle for a second: until then it is refused at once.
            const auto deadline =
                std::chrono::steady_clock::now() + platform::RunLoop::scaledTimeout(std::chrono::seconds(20));
            do {
                shortcut = zkxtest::runProgram({zkxtest::kOrbelin, "--shortcut", "com.orbelin.recents"});
            } while (shortcut.status != 0 && std::chrono::steady_clock::now() < deadline);
        });
    for (const int fd : idle) ::close(fd);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(idle.size(), 40u);
    EXPECT_EQ(shortcut.status, 0) << shortcut.err;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "shortcut com.orbelin.recents: handled");
}

TEST_F(OrbelinUi, AHouseAdPictureThatTricklesLeavesAServedRunServingTakingLinksAndLoadingOtherPictures) {
    using namespace std::chrono_literals;
    // The house ad of the stored ad settings, its picture on a host that sends two bytes a second: it
    // would take minutes.
    zkxtest::TestServer slowHost;
    slowHost.on("GET", "/house/banner.png",
                zkxtest::Answer{.contentType = "image/png",
                                .body = zkxtest::pngHeaderOf(640, 100) + std::string(400, '\0'),
                                .trickleBytes = 2,
                                .trickleInterval = 1s});
    std::filesystem::create_directories(home_.root() / "home" / "Preferences");
    platform::SettingsStore(home_.root() / "home" / "Preferences" / "standard.plist")
        .setObject(AdServices::kHouseAdsBannersKey,
                   nlohmann::json::array({{{"id", 1},
                                           {"description", "Orbelin Jazz"},
                                           {"image_url", slowHost.url("/house/banner.png")},
                                           {"link", "https://jazz.example/app"}}}));
    // Every station's artwork on another host, which answers at once.
    zkxtest::TestServer artworkHost;
    const std::string artwork = artworkHost.url("/tvos_radios/artwork.png");
    artworkHost.on("GET", "/tvos_radios/artwork.png",
                   zkxtest::Answer{.contentType = "image/png", .body = zkxtest::pngHeaderOf(300, 300)});
    zkxtest::execute(home_.packagedFile(), "UPDATE radio SET image_url = ?",
                     {artworkHost.url("/radios/artwork.png")});
    const platform::ImageDiskCache pictures(platform::Paths::caches() / "images",
                                            platform::ImageLoader::kMaximumBytes);

    zkxtest::TempDir runtime;
    zkxtest::ScopedEnv useRuntime("XDG_RUNTIME_DIR", runtime.path().c_str());
    const auto started = std::chrono::steady_clock::now();
    bool served = false;
    std::optional<zkxtest::FetchResult> later;
    zkxtest::ProgramRun link;
    int endingSignal = 0;
    const int status = zkxtest::runProgramByLine(
        {zkxtest::kOrbelin, "ui", "--serve", "--device", "phone", "--print-url", "--sink", "null"}, {},
        [&](const std::string& line, pid_t program) {
            if (served || !line.starts_with("http://127.0.0.1:")) return;
            served = true;
            const std::string page = line.substr(0, line.find('\n'));
            // Served while the house ad's picture is on its way, which goes on past the page's answer.
            EXPECT_TRUE(slowHost.waitForRequests(1, platform::RunLoop::scaledTimeout(20s)));
            EXPECT_EQ(zkxtest::fetch(page).status, 200);
            // The stations' pictures come all the same.
            EXPECT_TRUE(zkxtest::waitFor(
                20s, [&] { return pictures.read(platform::ImageDiskCache::keyFor(artwork)).has_value(); }));
            // 25 s on, the picture's fetch still held up (until its 30 s deadline): the run still
            // serves, and takes a link from a second process.
            std::this_thread::sleep_until(started + 25s);
            later = zkxtest::fetch(page);
            // A link with no instance would start one in a browser: sent only to the one that serves.
            if (later->status == 200)
                link = zkxtest::runProgram(
                    {zkxtest::kOrbelin, "--open", "widget.recents.vezizarered://radio/1"});
            kill(program, SIGTERM);
        },
        &endingSignal);
    // Its end lets the picture's fetch go, which libcurl notices within about a second; on a busy
    // machine that can pass the 1.8 s a served run gives its end after SIGTERM, and the signal ends it.
    EXPECT_TRUE(status == 0 || endingSignal == SIGTERM) << status << ", signal " << endingSignal;
    ASSERT_TRUE(served) << "no address";
    ASSERT_TRUE(later);
    EXPECT_EQ(later->status, 200) << later->error;
    EXPECT_EQ(link.status, 0) << link.err;
}

}  // namespace
