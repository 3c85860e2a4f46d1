// The sign-in screens: the sheets and what they hold, the input check on each form, the order of
// leaving the screen and sending the request (in a sheet and in the onboarding), the way to the
// registration form, the social sign-ins through the stand-ins and their error alert, and the
// password kept out of the snapshots, the console and the call log.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "kit/OrbelinColors.h"
#include "kit/ZKIFormSheetViewController.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/controllers/FormSheet.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/views/NodeJson.h"
#include "screens/ScreenScenes.h"
#include "screens/account/ZKILoginNavigationController.h"
#include "screens/account/ZKILoginOrRegisterViewController.h"
#include "screens/account/ZKILoginViewController.h"
#include "screens/account/ZKIRegisterViewController.h"
#include "services/ZKUDefaults.h"
#include "services/ZKULoginServices.h"
#include "tests/support/ScopedConsoleCapture.h"
#include "tests/support/TestServer.h"
#include "tests/support/WebServiceTestSupport.h"
#include "tests/support/app/ScreensEnvironment.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using zkxtest::Answer;

// Used both to set the server's answers and to count its requests, so the two cannot drift apart.
constexpr const char* kLoginPath = "/api/v2/kestar/accounts/login";
constexpr const char* kRegisterPath = "/api/v2/kestar/accounts/register-user";
// Long enough for the five-character minimum, and distinctive enough that finding it in a
// snapshot, a log or a request body is no coincidence.
constexpr const char* kPassword = "s3cret-Pa55";

// An onboarding page that says it closes the onboarding, and keeps the completion it is handed.
class FakeOnboarding : public ZKILoginOnBoardingDelegate {
public:
    explicit FakeOnboarding(bool closes) : closes_(closes) {}
    // Built with false, the fake answers no to the closing selector too, like a page that lacks
    // the method.
    bool respondsToSelector(std::string_view selector) const override {
        return closes_ && selector == kCloseOnBoardingSelector;
    }
    // Stores the completion without running it, so the test decides when the onboarding counts as
    // closed.
    void closeOnBoardingWithCompletedBlock(std::function<void()> completion) override {
        completions.push_back(std::move(completion));
    }
    // Grows by one with each request to close, so its size also tells whether the screen asked
    // again.
    std::vector<std::function<void()>> completions;

private:
    bool closes_;
};

// The environment is a base class, so it is built before the server, the service and the root
// below, and destroyed after them. Each test gets a new fixture, and with it request counts that
// start at zero.
class SignInScreensTest : public ::testing::Test, protected app::test::ScreensEnvironment {
protected:
    // The answers are in place before the root goes into the window, so a request sent while the
    // screen settles already finds its reply.
    SignInScreensTest() : ScreensEnvironment(ui::Device::phone(), app::test::Defaults::NotRegistered) {
        server_.on("POST", "/api/v2/kestar/accounts/register-device",
                   Answer::json(R"({"error_code":0,"device_token":"device"})"));
        server_.on("POST", kLoginPath, Answer::json(R"({"error_code":0,"user_token":"user"})"));
        server_.on("POST", kRegisterPath, Answer::json(R"({"error_code":0,"user_token":"user"})"));
        server_.on("POST", "/api/v2/kestar/favorites-bulk",
                   Answer::json(R"({"error_code":0,"favorites":[]})"));
        harness().window()->setRootViewController(root_);
        harness().settle();
    }

    // Lets the requests in flight be answered and their answers handled.
    static void settleRequests() {
        // A fatal assertion leaves only this helper, not the test that called it: after a timeout
        // the test is marked failed but runs on.
        ASSERT_TRUE(platform::RunLoop::runUntilIdle(platform::RunLoop::scaledTimeout(20s)));
    }
    // Moves the virtual clock, then lets any request that left be answered.
    void advance(double seconds) {
        // The order matters: the clock first, so that delayed work falls due and sends its
        // requests, then the run loop until the answers are handled, then the screen, so that it
        // shows their effect. Tests call the harness's own advance where they need just the clock.
        harness().advance(seconds);
        settleRequests();
        harness().settle();
    }
    // Keeps the order of the log, so tests can pick a call by its position, such as the second or
    // the last.
    std::vector<sdk::Call> callsTo(const std::string& name) {
        std::vector<sdk::Call> calls;
        for (auto& call : callLog().calls()) {
            if (call.sdk == name) calls.push_back(std::move(call));
        }
        return calls;
    }
    // Counts since the start of the test, so later checks in the same test expect running totals:
    // 1 after the first sign-in, 2 after the next.
    std::size_t requestsTo(const char* path) const { return server_.requestsTo(path).size(); }
    // Needs at least one request on the path, since back() on an empty list is undefined; callers
    // assert the count first.
    json lastBody(const char* path) const { return json::parse(server_.requestsTo(path).back().body); }

    // The screen of the sheet in front, and the sheet's size.
    std::shared_ptr<ui::ViewController> frontScreen() const {
        const auto sheets = ui::FormSheet::presentedSheets();
        // A sheet on its way out stays in the list for a while but is no longer presented, so it
        // counts as no screen at all.
        if (sheets.empty() || !sheets.back()->isPresented()) return nullptr;
        auto content = sheets.back()->content();
        // Sheets opened through this controller wrap the screen as their first child; other
        // content is itself the screen.
        if (auto frame = std::dynamic_pointer_cast<ZKIFormSheetViewController>(content))
            content = frame->children().front();
        return content;
    }
    // Gives size and test id in one string, such as "320x440 loginOrRegister", with fractions of a
    // point cut off. A screen in front implies a sheet in the list, so back() has an element here.
    std::string front() const {
        const auto screen = frontScreen();
        if (!screen) return "nothing";
        const auto size = ui::FormSheet::presentedSheets().back()->frame().size;
        return std::to_string(static_cast<int>(size.width)) + "x" +
               std::to_string(static_cast<int>(size.height)) + " " + screen->view()->testId();
    }
    // Moves the clock 0.3 s for the sheet to come up. The result is null if something else is in
    // front, so a caller that uses it must check.
    std::shared_ptr<ZKILoginOrRegisterViewController> openLoginPanel() {
        ZKILoginOrRegisterViewController::presentLoginPanel(root_);
        harness().advance(0.3);
        return std::dynamic_pointer_cast<ZKILoginOrRegisterViewController>(frontScreen());
    }
    // The form's name is the prefix of its fields' test ids: "login" leads to
    // "login.emailTextField".
    void fillIn(const std::string& form, const std::string& email, const std::string& password) {
        harness().type(form + ".emailTextField", email);
        harness().type(form + ".passwordTextField", password);
    }

    // Has to stay above the service, which is built from it; members are destroyed in reverse, so
    // the server also goes last of the two.
    zkxtest::TestServer server_{zkxtest::TestServer::Scheme::Https};
    zkxtest::ScopedWebService service_{server_};
    zkxtest::ScopedCodeName codeName_;
    // The initialiser runs before the constructor's body, so the root already has its view when it
    // is put in the window.
    std::shared_ptr<ui::ViewController> root_ = [] {
        auto root = std::make_shared<ui::ViewController>();
        root->setView(std::make_shared<ui::View>());
        return root;
    }();
};

TEST_F(SignInScreensTest, TheSignInSheetHoldsItsFormAndRemembersWhereItWasOpened) {
    const auto screen = openLoginPanel();
    ASSERT_TRUE(screen);
    EXPECT_EQ(front(), "320x440 loginOrRegister");
    EXPECT_EQ(screen->viewController(), root_);
    EXPECT_EQ(screen->titleLabel()->text(), "Log in - Orbelin");
    EXPECT_TRUE(screen->passwordTextField()->isSecure());
    EXPECT_FALSE(screen->emailTextField()->isSecure());
    // The button is cast to a view because the elements of a braced list in a range-based for must
    // share one type.
    for (const auto& rounded : {screen->loginGoogleView(), screen->loginFacebookView(),
                                std::shared_ptr<ui::View>(screen->signUpButton())}) {
        EXPECT_EQ(rounded->layer().cornerRadius(), 5) << rounded->testId();
    }
    EXPECT_EQ(screen->signUpButton()->layer().borderWidth(), 0.7);
    EXPECT_EQ(screen->signUpButton()->layer().borderColor(), OrbelinColors::mainGrayColor());
}

// Three forms times three inputs give nine refusals, each of which must leave the form open and
// send nothing.
TEST_F(SignInScreensTest, EachFormRefusesBadInputWithItsAlertAndStaysOpen) {
    const struct {
        std::string form;
        // Stored as a function, so a form opens when its turn comes and not while the table is
        // being built.
        std::function<void()> open;
        std::string button;
        const char* path;
    } forms[] = {
        {"loginOrRegister", [this] { openLoginPanel(); }, "loginOrRegister.loginButton", kLoginPath},
        {"register",
         [this] {
             ZKIRegisterViewController::presentRegisterPanel();
             harness().advance(0.3);
             // With the name given once here, the refusals below can come from the e-mail or the
             // password alone.
             harness().type("register.nameTextField", "Ada");
         },
         "register.registerButton", kRegisterPath},
        {"login",
         [this] {
             auto screen =
                 ui::Storyboard::named("Settings")->instantiate(ZKILoginViewController::kSceneIdentifier);
             ZKIFormSheetViewController::presentFromSheetFromViewControllerIdentifier(
                 screen, {ZKILoginViewController::kWidth, ZKILoginViewController::kHeight});
             harness().advance(0.3);
         },
         "login.loginButton", kLoginPath},
    };
    // Each row breaks a single rule: an empty e-mail beside a good password, four characters where
    // five are enough, and a domain without a dot.
    const struct {
        std::string email;
        std::string password;
        std::string message;
    } inputs[] = {
        {"", "12345", "Please fill in all fields"},
        {"ada@example.org", "1234", "The password must have at least 5 characters"},
        {"ada@example", "12345", "Invalid email"},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.form);
        form.open();
        for (const auto& input : inputs) {
            SCOPED_TRACE(input.email + " / " + input.password);
            // The open form is reused for the three inputs, so this relies on typing replacing the
            // earlier text: "1234" added to "12345" would no longer be too short.
            fillIn(form.form, input.email, input.password);
            harness().tap(form.button);
            EXPECT_EQ(harness().alert().view().title(), "Error");
            EXPECT_EQ(harness().alert().view().message(), input.message);
            harness().alert().tap(0);
            // The second also gives a request sent by mistake time to arrive, which is what makes
            // the zero count below meaningful.
            advance(1);
            EXPECT_EQ(frontScreen()->view()->testId(), form.form);
        }
        EXPECT_EQ(requestsTo(form.path), 0U);
        // Clears the sheet and makes the main window key again, so the next form opens from the
        // same starting point.
        ui::FormSheet::dismissAll();
        harness().window()->makeKeyAndVisible();
    }
    // The registration form also wants a name.
    ZKIRegisterViewController::presentRegisterPanel();
    harness().advance(0.3);
    // The same e-mail and password length pass the other checks, so the missing name is what is
    // refused.
    fillIn("register", "ada@example.org", "12345");
    harness().tap("register.registerButton");
    EXPECT_EQ(harness().alert().view().message(), "Please fill in all fields");
}

TEST_F(SignInScreensTest, TheSignInRequestLeavesOnlyOnceTheSheetHasClosed) {
    openLoginPanel();
    fillIn("loginOrRegister", "ada@example.org", kPassword);
    // The return key goes from the e-mail to the password, and there signs in.
    harness().pressReturn("loginOrRegister.emailTextField");
    // Return in the first field must only move the focus; the count below shows that nothing was
    // sent.
    EXPECT_TRUE(harness().viewAs<ui::TextField>("loginOrRegister.passwordTextField")->isFirstResponder());
    EXPECT_EQ(requestsTo(kLoginPath), 0U);
    harness().pressReturn("loginOrRegister.passwordTextField");

    // A request made at once would have left 0.1 s later, while the sheet is still closing.
    advance(0.25);
    // Counted from the return key, the steps are: at 0.25 s the sheet is still closing, at 0.35 s
    // it is gone with nothing sent yet, and at 0.55 s the one request has arrived.
    EXPECT_EQ(requestsTo(kLoginPath), 0U);
    ASSERT_EQ(ui::FormSheet::presentedSheets().size(), 1U);
    advance(0.1);
    EXPECT_TRUE(ui::FormSheet::presentedSheets().empty());
    EXPECT_EQ(requestsTo(kLoginPath), 0U);
    advance(0.2);
    ASSERT_EQ(requestsTo(kLoginPath), 1U);
    const auto body = lastBody(kLoginPath);
    EXPECT_EQ(body["email"], "ada@example.org");
    // The body must carry the result of encryptString_sha256, not the text that was typed.
    EXPECT_EQ(body["password"], ZKULoginServices::encryptString_sha256(kPassword));
    EXPECT_EQ(ZKUDefaults::loginUserEmail(), "ada@example.org");
}

TEST_F(SignInScreensTest, InTheOnboardingTheOnboardingClosesFirstAndThenTheRequestLeaves) {
    auto navigation = std::dynamic_pointer_cast<ZKILoginNavigationController>(
        ui::Storyboard::named("Settings")->instantiate(ZKILoginNavigationController::kSceneIdentifier));
    ASSERT_TRUE(navigation);
    auto screen =
        std::dynamic_pointer_cast<ZKILoginOrRegisterViewController>(navigation->topViewController());
    ASSERT_TRUE(screen);
    const auto onboarding = std::make_shared<FakeOnboarding>(true);
    // Set before the screen is shown and tapped, so the tap on the login button goes through the
    // fake.
    screen->setOnboardingDelegate(onboarding);
    harness().window()->setRootViewController(navigation);
    harness().settle();

    fillIn("loginOrRegister", "ada@example.org", kPassword);
    harness().tap("loginOrRegister.loginButton");
    // Checked fatally because front() is called on this list below.
    ASSERT_EQ(onboarding->completions.size(), 1U);
    advance(1);
    EXPECT_EQ(requestsTo(kLoginPath), 0U) << "not before the onboarding has closed";
    // Running the stored completion plays the part of the onboarding having closed, and this is
    // what lets the request go.
    onboarding->completions.front()();
    advance(0.2);
    EXPECT_EQ(requestsTo(kLoginPath), 1U);

    // Without a network the request could not reach the service: the onboarding stays, and says so.
    network().set(platform::NetworkStatus::NotReachable);
    // The fields still hold the earlier input, as the screen was never closed, so the tap passes
    // the input check and gets as far as the network.
    harness().tap("loginOrRegister.loginButton");
    advance(0.2);
    // Still one completion, the one from before: the screen did not ask the onboarding to close a
    // second time.
    EXPECT_EQ(onboarding->completions.size(), 1U);
    EXPECT_EQ(requestsTo(kLoginPath), 1U);
    EXPECT_EQ(harness().alert().view().message(), "Something wrong happened!!! Please try again");
    harness().alert().tap(0);
    // Restored before the last tap, which would otherwise end in the same alert.
    network().set(platform::NetworkStatus::ReachableViaWiFi);

    // A page that does not close the onboarding leaves the screen to do it: nothing to close here,
    // so the request leaves at once.
    screen->setOnboardingDelegate(std::make_shared<FakeOnboarding>(false));
    harness().tap("loginOrRegister.loginButton");
    advance(0.2);
    // The first sign-in plus this one; the attempt without a network added nothing.
    EXPECT_EQ(requestsTo(kLoginPath), 2U);
}

TEST_F(SignInScreensTest, SignUpClosesTheSignInSheetBeforeTheRegistrationSheetOpens) {
    openLoginPanel();
    harness().tap("loginOrRegister.signUpButton");
    // Settles without moving the clock, to catch the moment when the sign-in sheet has started to
    // close and the registration sheet has not been added.
    harness().settle();
    EXPECT_EQ(ui::FormSheet::presentedSheets().size(), 1U) << "only the closing sign-in sheet";
    EXPECT_EQ(front(), "nothing");
    harness().advance(0.3);
    EXPECT_EQ(front(), "320x350 register");
    harness().advance(0.3);
    // front() looks at the last sheet alone, so the count is needed to show that the sign-in sheet
    // is really gone.
    ASSERT_EQ(ui::FormSheet::presentedSheets().size(), 1U);

    // The return key walks the form and registers from the password.
    harness().type("register.nameTextField", "Ada");
    harness().pressReturn("register.nameTextField");
    EXPECT_TRUE(harness().viewAs<ui::TextField>("register.emailTextField")->isFirstResponder());
    harness().type("register.emailTextField", "ada@example.org");
    harness().pressReturn("register.emailTextField");
    EXPECT_TRUE(harness().viewAs<ui::TextField>("register.passwordTextField")->isFirstResponder());
    harness().type("register.passwordTextField", kPassword);
    harness().pressReturn("register.passwordTextField");
    // The same timing as for signing in: nothing after 0.25 s, one request by 0.55 s.
    advance(0.25);
    EXPECT_EQ(requestsTo(kRegisterPath), 0U);
    advance(0.3);
    ASSERT_EQ(requestsTo(kRegisterPath), 1U);
    EXPECT_EQ(lastBody(kRegisterPath)["email"], "ada@example.org");
    EXPECT_EQ(ZKUDefaults::loginUserName(), "Ada");
}

TEST_F(SignInScreensTest, GoogleSignsOutBeforeEveryNewSignIn) {
    // Two rounds, because a sign-out missing from the second would not show in a single one.
    for (std::size_t attempt = 0; attempt < 2; ++attempt) {
        openLoginPanel();
        harness().tap("loginOrRegister.googleButton");
        // Each round logs three calls, so right after the tap the count must still be 0 in the
        // first round and 3 in the second.
        EXPECT_EQ(callLog().names("sign_in").size(), 3U * attempt) << "not before the sheet has closed";
        harness().advance(0.3);
    }
    EXPECT_EQ(callLog().names("sign_in"),
              (std::vector<std::string>{"signOut", "setScopes", "signIn", "signOut", "setScopes", "signIn"}));
    // Index 1 is setScopes from the first round, after signOut at index 0.
    EXPECT_EQ(callsTo("sign_in")[1].arguments["scopes"], json::array({"profile"}));
}

TEST_F(SignInScreensTest, AFailedOrCancelledFacebookLogInShowsTheAlertAndSendsNothing) {
    auto social = std::dynamic_pointer_cast<sdk::RecordingSocialSdk>(sdks().social);
    ASSERT_TRUE(social);
    for (const auto outcome : {sdk::Outcome::Failed, sdk::Outcome::Cancelled}) {
        social->scriptLogin(outcome);
        openLoginPanel();
        harness().tap("loginOrRegister.facebookButton");
        advance(0.5);
        // The sheet closes whatever the outcome; the alert then appears over the plain screen.
        EXPECT_EQ(front(), "nothing");
        EXPECT_EQ(harness().alert().view().title(), "Error");
        EXPECT_EQ(harness().alert().view().message(), "Something wrong happened!!! Please try again");
        EXPECT_EQ(harness().alert().view().buttonTitle(0), "Ok");
        // The alert is dismissed before the next round, so that round has to bring up its own.
        harness().alert().tap(0);
        harness().advance(1);
    }
    advance(1);
    // Checked after both outcomes and a further second, so a late request from either would be
    // counted.
    EXPECT_EQ(requestsTo(kRegisterPath), 0U);

    social->scriptLogin(sdk::Outcome::Success, {"fb-user", "fb-token"});
    openLoginPanel();
    harness().tap("loginOrRegister.facebookButton");
    advance(0.5);
    // The harness throws when no alert is showing, which is how the test states that success
    // brings none.
    EXPECT_THROW(harness().alert(), std::out_of_range);
    EXPECT_EQ(callsTo("social").back().arguments["outcome"], "success");
    ASSERT_EQ(requestsTo(kRegisterPath), 1U);
    EXPECT_EQ(lastBody(kRegisterPath)["facebook_id"], "fb-user");
    // Covers the log-ins of the three outcomes; calls with other names are passed over.
    for (const auto& call : callsTo("social")) {
        if (call.name == "logIn") {
            EXPECT_EQ(call.arguments["permissions"], json::array({"email", "public_profile"}));
        }
    }
}

TEST_F(SignInScreensTest, ThePasswordStaysOutOfTheSnapshotsTheConsoleAndTheCallLog) {
    // Declared before the sheet opens, so the lines captured cover the typing and the request as
    // well.
    zkxtest::ScopedConsoleCapture console;
    openLoginPanel();
    fillIn("loginOrRegister", "ada@example.org", kPassword);
    const auto snapshot = ui::nodeJson(*ui::FormSheet::presentedSheets().back()->content()->view()).dump();
    // Finding the e-mail proves that the snapshot includes the filled fields; without it, the
    // missing password would prove nothing.
    EXPECT_NE(snapshot.find("ada@example.org"), std::string::npos) << "the snapshot holds the form";
    EXPECT_EQ(snapshot.find(kPassword), std::string::npos);
    harness().tap("loginOrRegister.loginButton");
    // Long enough for the sheet to close and the request to leave, so the body, the console and
    // the log are searched after the whole sign-in.
    advance(0.6);
    ASSERT_EQ(requestsTo(kLoginPath), 1U);
    EXPECT_EQ(server_.requestsTo(kLoginPath).back().body.find(kPassword), std::string::npos);
    for (const auto& line : console.lines()) EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
    for (const auto& call : callLog().calls())
        EXPECT_EQ(call.arguments.dump().find(kPassword), std::string::npos);
}

TEST_F(SignInScreensTest, TheOlderFormClosesBeforeSigningInAndItsSocialButtonOnlyCloses) {
    auto social = std::dynamic_pointer_cast<sdk::RecordingSocialSdk>(sdks().social);
    // Opens the form through the storyboard and the sheet controller, with the size the screen
    // itself declares.
    const auto open = [this] {
        auto screen =
            ui::Storyboard::named("Settings")->instantiate(ZKILoginViewController::kSceneIdentifier);
        ZKIFormSheetViewController::presentFromSheetFromViewControllerIdentifier(
            screen, {ZKILoginViewController::kWidth, ZKILoginViewController::kHeight});
        harness().advance(0.3);
    };
    open();
    fillIn("login", "ada@example.org", kPassword);
    harness().tap("login.loginButton");
    // At 0.25 s the form is still closing and nothing has left; at 0.55 s it is gone and the
    // request has arrived.
    advance(0.25);
    EXPECT_EQ(requestsTo(kLoginPath), 0U);
    advance(0.3);
    EXPECT_EQ(front(), "nothing");
    EXPECT_EQ(requestsTo(kLoginPath), 1U);

    // Unlike on the newer sheet, both outcomes must end alike: the form closed, no alert, and no
    // registration request.
    for (const auto outcome : {sdk::Outcome::Success, sdk::Outcome::Failed}) {
        social->scriptLogin(outcome, {"fb-user", "fb-token"});
        open();
        harness().tap("login.facebookLogin");
        advance(0.5);
        EXPECT_EQ(front(), "nothing");
        EXPECT_THROW(harness().alert(), std::out_of_range);
    }
    // This form asks for the e-mail alone, where the newer sheet also asks for the public profile.
    EXPECT_EQ(callsTo("social").front().arguments["permissions"], json::array({"email"}));
    EXPECT_EQ(requestsTo(kRegisterPath), 0U);
}

}  // namespace
