// The invitation to sign in: its texts, its layout on tall phones against small phones and tablets,
// and its two buttons.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/controllers/FormSheet.h"
#include "screens/account/ZKILoginAlertViewController.h"
#include "screens/account/ZKILoginOrRegisterViewController.h"
#include "tests/support/app/ScreensEnvironment.h"

namespace {

// The invitation presented over a plain screen.
struct Invitation {
    // Puts the root in the window and settles it before presenting, so the invitation goes up over
    // a screen already on display. Presented without animation, it needs a settle and no clock
    // time before the checks.
    explicit Invitation(app::test::AppEnvironment& env) : env(env) {
        root->setView(std::make_shared<ui::View>());
        env.harness().window()->setRootViewController(root);
        env.harness().settle();
        root->present(invitation, false);
        env.harness().settle();
    }
    // Held by reference, so the environment has to outlive the invitation; both tests declare it
    // first.
    app::test::AppEnvironment& env;
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    std::shared_ptr<ZKILoginAlertViewController> invitation = std::make_shared<ZKILoginAlertViewController>();
};

TEST(ZKILoginAlertViewControllerTest, ShowsItsTextsAndOnTallPhonesALargerMessageLowerDown) {
    // The two phones 320 wide differ in height alone: 568 counts as tall, 480 does not. The tablet
    // is expected to share the small phone's values.
    const struct {
        ui::Device device;
        bool tall;
    } devices[] = {{ui::Device::phone(375, 667), true},
                   {ui::Device::phone(320, 568), true},
                   {ui::Device::phone(320, 480), false},
                   {ui::Device::tablet(), false}};
    for (const auto& d : devices) {
        SCOPED_TRACE(d.device.screen.size.height);
        // Built anew on each pass, so no layout carries over from the device before.
        app::test::ScreensEnvironment env(d.device, app::test::Defaults::NotRegistered);
        Invitation shown(env);
        const auto& screen = *shown.invitation;
        EXPECT_EQ(
            screen.messageLabel()->text(),
            "LogIn and have a more personalized experience, be able to save, syncronize favorites on other "
            "devices");
        EXPECT_EQ(screen.messageLabel()->numberOfLines(), 0);
        EXPECT_EQ(screen.radioLabel()->text(), "30 000 INTERNET RADIOS");
        EXPECT_EQ(screen.podcastLabel()->text(), "1 MILLION PODCASTS");
        EXPECT_EQ(screen.musicLabel()->text(), "PREVIEW TOP SELLING SONGS PER COUNTRY");
        EXPECT_EQ(screen.countryLabel()->text(), "120 COUNTRIES");
        EXPECT_EQ(screen.skipButton()->title(), "Skip");
        EXPECT_EQ(screen.orbelinLoginButton()->title(), "Log in");
        EXPECT_EQ(screen.skipButton()->layer().cornerRadius(), 5);
        EXPECT_EQ(screen.orbelinLoginButton()->layer().cornerRadius(), 5);
        EXPECT_EQ(screen.messageLabel()->font().size, d.tall ? 18 : 15);
        EXPECT_EQ(env.harness().constraint("loginAlert.logoTopSpace")->constant(), d.tall ? 40 : 20);
        // On tall phones the label must be exactly as high as its text needs at the width it was
        // given, so the text is neither cut nor padded.
        if (d.tall) {
            const auto message = screen.messageLabel();
            EXPECT_EQ(message->frame().size.height,
                      message->sizeThatFits({message->frame().size.width, 0}).height);
        }
    }
}

TEST(ZKILoginAlertViewControllerTest, SkipOnlyClosesAndLogInOpensTheSignInSheetOnceClosed) {
    app::test::ScreensEnvironment env(ui::Device::phone(), app::test::Defaults::NotRegistered);
    {
        // This first invitation lives in its own block and is gone before the second one replaces
        // the window's root.
        Invitation shown(env);
        env.harness().tap("loginAlert.skipButton");
        env.harness().advance(1);
        EXPECT_FALSE(shown.root->presentedViewController());
        EXPECT_TRUE(ui::FormSheet::presentedSheets().empty());
    }
    Invitation shown(env);
    env.harness().tap("loginAlert.orbelinLoginButton");
    EXPECT_TRUE(ui::FormSheet::presentedSheets().empty()) << "not while the invitation is up";
    // The same second that ended with no sheet after Skip must here end with the sign-in sheet
    // open.
    env.harness().advance(1);
    EXPECT_FALSE(shown.root->presentedViewController());
    const auto sheets = ui::FormSheet::presentedSheets();
    // Fatal, because back() below needs a sheet in the list.
    ASSERT_EQ(sheets.size(), 1U);
    // The sheet holds a container whose first child is the screen itself. The cast gives null for
    // a screen of another type, which the next assertion catches before the pointer is used.
    const auto screen = std::dynamic_pointer_cast<ZKILoginOrRegisterViewController>(
        sheets.back()->content()->children().front());
    ASSERT_TRUE(screen);
    // The screen must refer to the controller underneath, since the invitation has closed by now.
    EXPECT_EQ(screen->viewController(), shown.root);
}

}  // namespace
