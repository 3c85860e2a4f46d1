// The small sheets the settings page opens: the country picker (its rows, the stored country
// selected each time it will appear, the whole selection sequence on every choice, its sizes), the
// web page sheet (the page through the web-view stand-in, the contact button and the feedback mail
// as it is opened) and the suggest-a-radio form (its required fields, the proposal sent without
// waiting, the return key's road).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CWCrossSelling2/CWCrossSelling2Manager.h"
#include "CWCrossSelling2/CWCrossSelling2QueueManager.h"
#include "CWCrossSelling2/CWCrossSelling2State.h"
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "kit/OrbelinColors.h"
#include "kit/ZKIFormSheetViewController.h"
#include "kit/ZKITasksManager.h"
#include "platform/config/DeploymentSettings.h"
#include "platform/runloop/RunLoop.h"
#include "platform/text/URL.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/FormSheet.h"
#include "platform/ui/resources/Bundle.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "platform/ui/views/NodeJson.h"
#include "screens/settings/ZKICountrySelectionCell.h"
#include "screens/settings/ZKICountrySelectionViewController.h"
#include "screens/settings/ZKISuggestNewRadio.h"
#include "screens/settings/ZKIWebviewViewController.h"
#include "services/ZKIDeviceInfo.h"
#include "services/ZKUDefaults.h"
#include "tests/support/DatabaseTestSupport.h"
#include "tests/support/ScopedConsoleCapture.h"
#include "tests/support/TestServer.h"
#include "tests/support/WebServiceTestSupport.h"
#include "tests/support/app/ScreensEnvironment.h"
#include "tests/support/app/TrackerHits.h"

namespace {

using namespace std::chrono_literals;
using app::test::event;
using nlohmann::json;
using zkxtest::Answer;

constexpr const char* kSuggestPath = "/api/v2/kestar/suggest-radio";

// Base of the sheet tests: it starts an application with a bare root controller on the given
// device. application_ and root_ are declared below the constructor but have default initialisers,
// so both exist by the time its body uses them.
class SettingsSheetsTest : public ::testing::Test, protected app::test::ScreensEnvironment {
protected:
    explicit SettingsSheetsTest(ui::Device device = ui::Device::phone()) : ScreensEnvironment(device) {
        // Addresses the application opens go to the recording opener, where the tests read them
        // back through urlOpener().opened().
        application_->setURLOpener([this](const std::string& url) { return urlOpener().open(url).opened; });
        sdks().analytics->trackerWithTrackingId("UA-00000000-9");
        startApplication(root_, application_);
        harness().settle();
    }

    // The screen of the sheet in front, as its class, and the sheet's size.
    template <class Screen>
    std::shared_ptr<Screen> front() const {
        const auto sheets = ui::FormSheet::presentedSheets();
        // A sheet that is closing may still be listed, so being listed is not enough: one that is
        // no longer presented counts as none.
        if (sheets.empty() || !sheets.back()->isPresented()) return nullptr;
        auto content = sheets.back()->content();
        // Screens shown inside the frame with the close bar are that frame's first child. Without
        // this step the cast below would be tried on the frame and give null.
        if (auto frame = std::dynamic_pointer_cast<ZKIFormSheetViewController>(content))
            content = frame->children().front();
        // Null as well when the sheet in front shows a screen of another class, so a test that
        // asserts the result also checks which screen opened.
        return std::dynamic_pointer_cast<Screen>(content);
    }
    // Needs a listed sheet, since back() on an empty list is undefined: assert front() first. The
    // size is the whole sheet's, so for a framed screen it includes the close bar.
    static ui::Size frontSize() { return ui::FormSheet::presentedSheets().back()->frame().size; }
    std::vector<app::test::TrackerHit> hits() { return app::test::sentHits(callLog()); }

    std::shared_ptr<ui::Application> application_ = std::make_shared<ui::Application>();
    std::shared_ptr<ui::ViewController> root_ = [] {
        auto root = std::make_shared<ui::ViewController>();
        root->setView(std::make_shared<ui::View>());
        return root;
    }();
};

// ---- Country picker ---------------------------------------------------------------------------

class CountryPickerTest : public SettingsSheetsTest {
protected:
    CountryPickerTest() {
        // Starting from "fr" makes "de" a real change the first time it is chosen below, and gives
        // the picker a known row to select on opening.
        ZKUDefaults::setDefaultCountryCode(std::string("fr"));
        // goalReached() asks this same state object, through the manager's components.
        crossSelling_->setComponents({.state = std::make_shared<CWCrossSelling2State>()});
    }
    // Waits on the library's queue with an empty piece of work. As long as the queue runs its work
    // in order, whatever was queued earlier has finished before crossSelling_ and its
    // shared-instance replacement are destroyed, which happens after this body.
    ~CountryPickerTest() override {
        onLibraryQueue([] {});
    }

    std::shared_ptr<ZKICountrySelectionViewController> open() {
        ZKICountrySelectionViewController::presentPanel();
        harness().advance(0.5);
        return front<ZKICountrySelectionViewController>();
    }
    // The index in countries() serves as the row in the table's section 0. An unknown code gives
    // -1, for which no row exists, so a tap or lookup with it cannot hit a wrong country by
    // chance.
    static int rowOf(const ZKICountrySelectionViewController& picker, const std::string& code) {
        const auto& countries = picker.countries();
        for (std::size_t row = 0; row < countries.size(); ++row) {
            if (countries[row]->countryCode == code) return static_cast<int>(row);
        }
        return -1;
    }
    // The name the harness finds a row by: row(3) is
    // "countrySelection.countriesTableView.row.0.3".
    static std::string row(int index) {
        return "countrySelection.countriesTableView.row.0." + std::to_string(index);
    }
    // The selected row, and the rows on screen that show a checkmark.
    std::vector<int> checked(const ZKICountrySelectionViewController& picker) {
        std::vector<int> rows;
        // Rows scrolled out of sight are not asked. A test that expects a row in this result
        // therefore also requires the picker to have it on screen.
        for (const auto& indexPath : picker.countriesTableView()->indexPathsForVisibleRows()) {
            if (picker.countriesTableView()->cellForRow(indexPath)->accessory() ==
                ui::CellAccessory::Checkmark)
                rows.push_back(indexPath.row);
        }
        return rows;
    }
    // Runs the work on the library's queue and returns when it is done. goalReached() relies on
    // this, as its work writes to a local variable by reference.
    void onLibraryQueue(const std::function<void()>& work) {
        CWCrossSelling2QueueManager::sharedInstance()->csQueue().sync(work);
    }
    bool goalReached(const std::string& goal) {
        bool reached = false;
        onLibraryQueue([&] { reached = crossSelling_->components().state->wasGoalAlreadyReached(goal); });
        return reached;
    }

    // Must stay declared before useCrossSelling_, which is built from it. Members are destroyed in
    // reverse order, so the replacement of the shared instance ends while this manager is still
    // held.
    std::shared_ptr<CWCrossSelling2Manager> crossSelling_ = CWCrossSelling2Manager::create();
    CWCrossSelling2Manager::ScopedSharedInstanceForTesting useCrossSelling_{crossSelling_};
};

// Compares the picker with the data provider's list, row by row and in the same order, then
// changes the stored country behind the open picker to see the selection follow.
TEST_F(CountryPickerTest, ListsTheCatalogueCountriesWithTheStoredOneSelectedEachTimeItWillAppear) {
    const auto picker = open();
    ASSERT_TRUE(picker);
    // A phone's screen below the status bar is 375 x 647 points: the picker is as wide and 70 % as
    // high, under the 70-point bar of the sheet's frame.
    EXPECT_EQ(frontSize(), (ui::Size{375, 0.7 * 647 + ZKIFormSheetViewController::kCloseBarHeight}));

    const auto catalogue = ZKXDataProvider::allCountries();
    // Keeps the comparison below from passing on an empty or nearly empty catalogue.
    ASSERT_GT(catalogue.size(), 3U);
    // Equal sizes are asserted, not just expected, because the loop uses the catalogue's index on
    // the picker's list.
    ASSERT_EQ(picker->countries().size(), catalogue.size());
    for (std::size_t i = 0; i < catalogue.size(); ++i)
        EXPECT_EQ(picker->countries()[i]->countryCode, catalogue[i]->countryCode) << i;
    EXPECT_EQ(picker->countriesTableView()->numberOfRows(0), static_cast<int>(catalogue.size()));

    // A row: the name, the flag named by the code in lower case.
    const int france = rowOf(*picker, "fr");
    const auto cell = harness().viewAs<ZKICountrySelectionCell>(row(france));
    EXPECT_EQ(cell->countryNameLabel()->text(), "France");
    EXPECT_EQ(cell->countryFlagImageView()->image(), ui::ImageCatalog::named("fr"));
    EXPECT_EQ(picker->countriesTableView()->indexPathForSelectedRow(), (ui::IndexPath{0, france}));
    // The braces make a vector with one element, the row number; parentheses would make one of
    // that many zeros.
    EXPECT_EQ(checked(*picker), std::vector{france});
    EXPECT_EQ(cell->backgroundColor(), ui::Color::white());
    // Its check mark in the application's red, as drawn.
    EXPECT_EQ(ui::nodeJson(*cell)["accTint"], OrbelinColors::mainRedColor().hex());

    // The code stored elsewhere meanwhile is the one selected when the picker next will appear.
    ZKUDefaults::setDefaultCountryCode(std::string("gb"));
    // Called by hand because the sheet stays open: this stands for the picker appearing again
    // without building a new one, so the selection has to be read from the defaults anew.
    picker->viewWillAppear(false);
    harness().settle();
    EXPECT_EQ(picker->countriesTableView()->indexPathForSelectedRow(),
              (ui::IndexPath{0, rowOf(*picker, "gb")}));
    EXPECT_EQ(checked(*picker), std::vector{rowOf(*picker, "gb")});
}

// Chooses "de" twice. The first choice replaces "fr", the second picks the row already selected,
// and both must store the code, send the events, post the notification and close the sheet.
TEST_F(CountryPickerTest, ChoosingACountryRunsTheWholeSequenceEvenForTheSelectedOne) {
    int countryChanges = 0;
    const auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        ZKUDefaults::kDefaultCountryDidChangeNotification,
        [&countryChanges](const auto&) { ++countryChanges; });

    // The second time, the task is done already and reports nothing more.
    const struct {
        const char* code;
        bool taskReport;
    } choices[] = {{"de", true}, {"de", false}};
    for (const auto& [code, taskReport] : choices) {
        SCOPED_TRACE(code);
        // Cleared before the picker opens, so hits() holds just this round's events and can be
        // compared as a whole.
        callLog().clear();
        const auto picker = open();
        ASSERT_TRUE(picker);
        harness().tap(row(rowOf(*picker, code)));
        EXPECT_EQ(ZKUDefaults::defaultCountryCode(), code);
        // The order matters, as the vectors are compared element by element. The first round
        // expects three hits with the task report last, the second round two.
        auto expected = std::vector{event("PREFERENCE_CHANGED", "CHANGED_COUNTRY", code),
                                    event("GOAL_REACHED", "CHANGE_COUNTRY", "")};
        if (taskReport) expected.push_back(event("ACHIEVEMENTS", "COMPLETED_TASK", "badge_location"));
        EXPECT_EQ(hits(), expected);
        EXPECT_TRUE(ZKITasksManager::sharedManager()->taskIsCompleted(ZKITasksManager::kTaskLocation));
        EXPECT_TRUE(goalReached("7"));
        // The sheet closes, animated.
        EXPECT_TRUE(front<ZKICountrySelectionViewController>() == nullptr ||
                    !ui::FormSheet::presentedSheets().back()->isPresented());
        // Time for the closing animation to end; after it the sheet must be gone from the list,
        // which also leaves the next round a clean start.
        harness().advance(0.5);
        EXPECT_TRUE(ui::FormSheet::presentedSheets().empty());
    }
    // Two rounds, two notifications: storing "de" over "de" is announced as well.
    EXPECT_EQ(countryChanges, 2);
}

TEST_F(CountryPickerTest, AnEmptyCatalogueShowsNoRowsAndSelectsNothing) {
    // Emptied before the picker opens, so it loads no countries. The stored code is still "fr",
    // which now matches no row and must leave the table without a selection.
    zkxtest::execute(zkxtest::workingCatalogue(), "DELETE FROM country", {});
    const auto picker = open();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->countries().empty());
    EXPECT_EQ(picker->countriesTableView()->numberOfRows(0), 0);
    EXPECT_FALSE(picker->countriesTableView()->indexPathForSelectedRow());
}

class TabletSheetsTest : public SettingsSheetsTest {
protected:
    TabletSheetsTest() : SettingsSheetsTest(ui::Device::tablet()) {}
};

TEST_F(TabletSheetsTest, OnATabletThePickerIs320PointsWideAndTheWebPage400) {
    // A tablet's screen below the status bar is 768 x 1004 points.
    ZKICountrySelectionViewController::presentPanel();
    harness().advance(0.5);
    ASSERT_TRUE(front<ZKICountrySelectionViewController>());
    // 0.7 * 1004 is 702.8 points, and the 70-point bar makes the sheet 772.8 high.
    EXPECT_EQ(frontSize(), (ui::Size{320, 0.7 * 1004 + ZKIFormSheetViewController::kCloseBarHeight}));
    // The picker is put away and the application's window made key again, so the web page opens as
    // it would from the settings and not on top of another sheet.
    ui::FormSheet::dismissAll();
    harness().window()->makeKeyAndVisible();

    ZKIWebviewViewController::openCustomFormViewControllerWithNibName(ZKIWebviewViewController::kPageNibName,
                                                                      "https://site.example/terms");
    harness().advance(0.5);
    ASSERT_TRUE(front<ZKIWebviewViewController>());
    EXPECT_EQ(frontSize(), (ui::Size{400, 0.7 * 1004 + ZKIFormSheetViewController::kCloseBarHeight}));
}

// ---- Web page sheet ---------------------------------------------------------------------------

class WebPageSheetTest : public SettingsSheetsTest {
protected:
    // The address has a space in it so that the mail test can see it escaped. The base fixture has
    // already started the application when this member is set, so it reaches just what reads the
    // settings later.
    platform::DeploymentSettings::ScopedReplacementForTesting settings_{
        json{{"product_site", {{"support_mail", "help desk@site.example"}}}}};
};

TEST_F(WebPageSheetTest, EachNibShowsThePageAndOnlyTheContactOneHasTheButton) {
    for (const char* nib :
         {ZKIWebviewViewController::kPageNibName, ZKIWebviewViewController::kContactNibName}) {
        SCOPED_TRACE(nib);
        const auto page = ZKIWebviewViewController::openCustomFormViewControllerWithNibName(
            nib, "https://site.example/faq");
        harness().advance(0.5);
        ASSERT_EQ(front<ZKIWebviewViewController>(), page);
        // The application's window is the screen below the status bar: 375 x 647 points.
        EXPECT_EQ(frontSize(), (ui::Size{375, 0.7 * 647 + ZKIFormSheetViewController::kCloseBarHeight}));
        EXPECT_EQ(page->webview()->loads(), std::vector<std::string>{"https://site.example/faq"});
        const bool contact = std::string(nib) == ZKIWebviewViewController::kContactNibName;
        // Asserted because the branch below dereferences the button: a contact page without one
        // must stop here.
        ASSERT_EQ(page->contactButton() != nullptr, contact);
        if (contact) {
            EXPECT_EQ(page->contactButton()->title(), "Contact us");
        }

        // The page opens in the browser only through the URL opener.
        harness().tap("webview.webview.open");
        // The opener's record grows over both rounds, so the newest entry is the one compared.
        EXPECT_EQ(urlOpener().opened().back().back(), "https://site.example/faq");

        // No address: the page loads nothing.
        page->openPage("");
        // Still the one load from the opening: the empty address added none.
        EXPECT_EQ(page->webview()->loads().size(), 1U);
        ui::FormSheet::dismissAll();
        harness().window()->makeKeyAndVisible();
        harness().settle();
    }
}

TEST_F(WebPageSheetTest, TheContactButtonOpensTheFeedbackMailWithEachPartEscaped) {
    const auto page = ZKIWebviewViewController::openCustomFormViewControllerWithNibName(
        ZKIWebviewViewController::kContactNibName, "https://site.example/faq");
    harness().advance(0.5);
    // Starts after the sheet has opened, so the captured lines come from the tap and what follows
    // it.
    zkxtest::ScopedConsoleCapture console;
    harness().tap("webview.contactButton");

    // Built from the same bundle and device values as the mail, so the test holds for any version
    // and device. A missing version counts as empty text.
    const std::string body = "Version: " + ui::Bundle::infoValue("CFBundleShortVersionString").value_or("") +
                             " - iOS ; " + ZKIDeviceInfo::hardwareModel() + " - " +
                             ZKIDeviceInfo::OSVersion() + " \nLocale: en_US\n\nWrite your message here:\n";
    ASSERT_EQ(urlOpener().opened().size(), 1U);
    EXPECT_EQ(urlOpener().opened().back().back(),
              "mailto:help%20desk@site.example?SUBJECT=Orbelin%20Radio%20(Free)%20iOS%20Feedback&BODY=" +
                  platform::percentEscapedForAddress(body));
    // The address above is expected through percentEscapedForAddress() itself, which would hide a
    // mistake in that function. These two checks spell the result out: a space becomes %20, a line
    // break %0A, and the colon stays.
    EXPECT_NE(urlOpener().opened().back().back().find("BODY=Version:%20"), std::string::npos);
    EXPECT_NE(urlOpener().opened().back().back().find("%0ALocale:%20en_US%0A%0AWrite%20your"),
              std::string::npos);
    ASSERT_FALSE(console.lines().empty());
    // rfind with position 0 tests the start of the line alone, so the rest of the logged body may
    // vary.
    EXPECT_EQ(console.lines().back().rfind("jjsfo->Version: ", 0), 0U) << console.lines().back();
}

// ---- Suggest-a-radio --------------------------------------------------------------------------

class SuggestRadioTest : public SettingsSheetsTest {
protected:
    // Error 0 is the answer a test gets unless it registers its own for the path.
    SuggestRadioTest() { server_.on("POST", kSuggestPath, Answer::json(R"({"error":0})")); }

    std::shared_ptr<ZKISuggestNewRadio> open() {
        ZKISuggestNewRadio::presentPanel();
        harness().advance(0.5);
        return front<ZKISuggestNewRadio>();
    }
    void fillIn(const std::string& name, const std::string& website, const std::string& stream) {
        harness().type("suggestNewRadio.radioNameTextField", name);
        harness().type("suggestNewRadio.websiteTextField", website);
        harness().type("suggestNewRadio.streamUrlTextField", stream);
    }
    // The assertion leaves just this function, not the test that called it: on a timeout the
    // failure is recorded and the caller's next lines still run.
    static void settleRequests() {
        ASSERT_TRUE(platform::RunLoop::runUntilIdle(platform::RunLoop::scaledTimeout(20s)));
    }

    // Declared before service_, which is built from it, so the server also outlives the
    // redirection of the web service.
    zkxtest::TestServer server_{zkxtest::TestServer::Scheme::Https};
    zkxtest::ScopedWebService service_{server_};
    zkxtest::ScopedCodeName codeName_;
};

// The stream address may stay empty; a missing name or website stops the sending. One server and
// one application serve the five cases, so each has to leave both ready for the next.
TEST_F(SuggestRadioTest, ANameAndAWebsiteAreRequired) {
    const struct {
        const char* name;
        const char* website;
        const char* stream;
        bool sent;
    } cases[] = {
        {"", "", "", false},
        {"Radio Nova", "", "http://nova.example/live", false},
        {"", "https://nova.example", "http://nova.example/live", false},
        {"Radio Nova", "https://nova.example", "", true},
        {"Radio Nova", "https://nova.example", "http://nova.example/live", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.website + " / " + c.stream);
        // Drops the requests of earlier cases, otherwise the counts below would add up.
        server_.clearRequests();
        const auto form = open();
        ASSERT_TRUE(form);
        EXPECT_EQ(frontSize(), (ui::Size{320, 270 + ZKIFormSheetViewController::kCloseBarHeight}));
        fillIn(c.name, c.website, c.stream);
        harness().tap("suggestNewRadio.sendButton");
        if (!c.sent) {
            const auto alert = harness().alert();
            EXPECT_EQ(alert.view().title(), "Error");
            EXPECT_EQ(alert.view().message(), "You must fill in Name and Website fields");
            ASSERT_EQ(alert.view().numberOfButtons(), 1);
            EXPECT_EQ(alert.view().buttonTitle(0), "Ok");
            alert.tap(0);
            harness().advance(0.5);
            EXPECT_EQ(front<ZKISuggestNewRadio>(), form) << "the form stays";
            // Looks for requests after the run loop is idle, so one sent late would still be
            // caught.
            settleRequests();
            EXPECT_TRUE(server_.requestsTo(kSuggestPath).empty());
            // A refused form stays open and has to be removed here before the next case opens its
            // own; an accepted one closes by itself.
            ui::FormSheet::dismissAll();
            harness().window()->makeKeyAndVisible();
            harness().settle();
            continue;
        }
        // The sheet closes at once, without waiting for the answer.
        harness().advance(0.5);
        EXPECT_TRUE(ui::FormSheet::presentedSheets().empty());
        settleRequests();
        // Asserted, since back() in the next line needs a request to exist.
        ASSERT_EQ(server_.requestsTo(kSuggestPath).size(), 1U);
        const auto sent = json::parse(server_.requestsTo(kSuggestPath).back().body);
        EXPECT_EQ(sent.at("name"), c.name);
        EXPECT_EQ(sent.at("website"), c.website);
        // at() throws on a missing key, so an empty stream must be sent as "" and not left out.
        EXPECT_EQ(sent.at("stream_url"), c.stream);
    }
}

TEST_F(SuggestRadioTest, TheReturnKeyWalksTheFieldsAndSendsFromTheLast) {
    const auto form = open();
    ASSERT_TRUE(form);
    // Name and website are filled in so that the return key in the last field gets past the
    // required-fields check.
    fillIn("Radio Nova", "https://nova.example", "");
    harness().pressReturn("suggestNewRadio.radioNameTextField");
    EXPECT_TRUE(form->websiteTextField()->isFirstResponder());
    harness().pressReturn("suggestNewRadio.websiteTextField");
    EXPECT_TRUE(form->streamUrlTextField()->isFirstResponder());
    // The last field has no successor: return does here what the send button does, closing the
    // sheet and sending one proposal.
    harness().pressReturn("suggestNewRadio.streamUrlTextField");
    harness().advance(0.5);
    EXPECT_TRUE(ui::FormSheet::presentedSheets().empty());
    settleRequests();
    EXPECT_EQ(server_.requestsTo(kSuggestPath).size(), 1U);
}

TEST_F(SuggestRadioTest, AFailedSuggestionIsNotReportedToTheUser) {
    // Set before the tap, so it is in place when the proposal arrives.
    server_.on("POST", kSuggestPath, Answer::json(R"({"error":3})"));
    open();
    fillIn("Radio Nova", "https://nova.example", "");
    harness().tap("suggestNewRadio.sendButton");
    // Lets the answer come in first; otherwise the absence of an alert below would prove nothing.
    settleRequests();
    harness().advance(0.5);
    EXPECT_TRUE(ui::FormSheet::presentedSheets().empty());
    // The harness throws when there is no alert to give, so the exception is the sign that none
    // was shown.
    EXPECT_THROW(harness().alert(), std::out_of_range);
}

}  // namespace
