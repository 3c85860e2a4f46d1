// The account header: the account view of each kind of sign-in with its name, the replacement on a
// sign-in change, the round picture that comes 0.2 s later, the Facebook name from the graph
// request, the flag that follows the country, the flag button (and its silence in China), and the
// signed-out view's way to the sign-in sheet.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "kit/ZKIFormSheetViewController.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/controllers/FormSheet.h"
#include "screens/account/ZKITypeFacebook.h"
#include "screens/account/ZKITypeGoogleView.h"
#include "screens/account/ZKITypeLogoutView.h"
#include "screens/account/ZKITypeOrbelinLogin.h"
#include "screens/account/ZKIUserInfoView.h"
#include "services/ZKUDefaults.h"
#include "services/ZKULoginManager.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/app/ScreensEnvironment.h"

namespace {

using Text = std::optional<std::string>;

// The stored account as the header reads it. An empty field clears the stored value, so signIn({})
// is a sign-out. The tests fill it by position: token, name, email, picture.
struct User {
    Text token;
    Text name;
    Text email;
    Text picture;
};

class UserInfoViewTest : public ::testing::Test, protected app::test::ScreensEnvironment {
protected:
    // The country is stored before any header exists, so the first flag is known. The bare root
    // view is there just to carry the header.
    UserInfoViewTest() {
        ZKUDefaults::setDefaultCountryCode(std::string("us"));
        auto root = std::make_shared<ui::ViewController>();
        root->setView(std::make_shared<ui::View>());
        harness().window()->setRootViewController(root);
        harness().settle();
    }

    std::shared_ptr<ZKIUserInfoView> show() {
        auto header = ZKIUserInfoView::make({0, 20, 260, ZKIUserInfoView::kHeight});
        harness().window()->rootViewController()->view()->addSubview(header);
        harness().settle();
        return header;
    }
    // All four values are written, the empty ones too, so nothing of the previous user remains.
    // The notification comes last: a header that answered it earlier would read a mixture of two
    // users.
    static void signIn(const User& user) {
        ZKUDefaults::setLoginUserToken(user.token);
        ZKUDefaults::setLoginUserName(user.name);
        ZKUDefaults::setLoginUserEmail(user.email);
        ZKUDefaults::setLoginUserPicture(user.picture);
        platform::NotificationCenter::defaultCenter().post(ZKULoginManager::kLoginChangeNotification);
    }
    // The cast to a reference throws if the environment was set up with another kind of social
    // SDK, so a wrong setup cannot pass unnoticed.
    sdk::RecordingSocialSdk& social() { return dynamic_cast<sdk::RecordingSocialSdk&>(*sdks().social); }
    // The social network's current token, as a finished log in leaves it.
    void signInToFacebook() {
        social().scriptLogin(sdk::Outcome::Success, {"fb-user", "fb-token"});
        social().logIn({"email"}, nullptr);
    }
    // The label is looked up under the kind's own prefix, so reading a name also proves which
    // account view is on the screen.
    std::string name(const std::string& kind) {
        return harness().viewAs<ui::Label>(kind + ".nameLabel")->text();
    }
};

TEST_F(UserInfoViewTest, EachKindOfSignInShowsItsAccountView) {
    const auto header = show();
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKITypeLogoutView>(header->contentTypeView()));
    EXPECT_EQ(harness().viewAs<ui::Button>("typeLogout.loginButton")->title(), "Log in");

    // The rows fix the order of the choice: without a stored token the signed-out view, else with
    // a picture the Google view, else with a social token the Facebook view, else the Orbelin
    // view. The Orbelin name falls back to the email and then to an empty text.
    const struct {
        User user;
        bool facebook;
        std::string kind;
        std::string name;
    } cases[] = {
        {{"token", "Ada", "ada@example.org", std::nullopt}, false, "typeOrbelin", "Ada"},
        {{"token", std::nullopt, "ada@example.org", std::nullopt}, false, "typeOrbelin", "ada@example.org"},
        {{"token", std::nullopt, std::nullopt, std::nullopt}, false, "typeOrbelin", ""},
        {{"token", "Ada G", std::nullopt, "https://pictures.invalid/ada.png"}, false, "typeGoogle", "Ada G"},
        // A stored picture wins over the social network's token.
        {{"token", "Ada G", std::nullopt, "https://pictures.invalid/ada.png"}, true, "typeGoogle", "Ada G"},
        // Facebook's name comes from its graph request: none is scripted, so it stays empty.
        {{"token", "Ada", std::nullopt, std::nullopt}, true, "typeFacebook", ""},
        {{std::nullopt, "Ada", std::nullopt, std::nullopt}, true, "typeLogout", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind + " " + c.name);
        // The social token has to be there before signIn() posts its notification, because the
        // header picks its view in answer to it.
        if (c.facebook) signInToFacebook();
        signIn(c.user);
        harness().settle();
        if (c.kind == "typeLogout") {
            EXPECT_TRUE(harness().view("typeLogout.loginButton"));
        } else {
            EXPECT_EQ(name(c.kind), c.name);
        }
        // The one account view in the slot.
        EXPECT_EQ(header->typeView()->subviews().size(), 1U);
        EXPECT_EQ(header->typeView()->subviews().front(), header->contentTypeView());
        // Drops the social token, so that the next row starts with what its own facebook flag
        // says.
        social().logOut();
    }
}

TEST_F(UserInfoViewTest, SigningOutReplacesTheUsersViewAtOnce) {
    signIn({"token", "Ada", "ada@example.org", std::nullopt});
    const auto header = show();
    // A weak pointer, so that the test does not keep the view alive itself. The shared pointer
    // from lock() ends with its statement, and the view expires only if the header and its slot
    // both let go of it.
    const std::weak_ptr<ZKITypeLoginView> userView = header->contentTypeView();
    ASSERT_TRUE(std::dynamic_pointer_cast<ZKITypeOrbelinLogin>(userView.lock()));
    // Nothing is settled after this call: the replacement has to happen while the notification is
    // being posted.
    signIn({});
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKITypeLogoutView>(header->contentTypeView()));
    EXPECT_TRUE(userView.expired()) << "the user's view is gone";
    EXPECT_THROW(harness().view("typeOrbelin.nameLabel"), std::out_of_range);
}

TEST_F(UserInfoViewTest, ThePictureShowsRoundWithAWhiteBorderAfterAFifthOfASecond) {
    signIn({"token", "Ada G", std::nullopt, "https://pictures.invalid/ada.png"});
    show();
    const auto picture = harness().viewAs<ui::ImageView>("typeGoogle.pictureImageView");
    EXPECT_TRUE(picture->isHidden());
    EXPECT_EQ(picture->image().name(), ZKITypeGoogleView::kPlaceholderImage);
    // The two steps lie on either side of the delay: hidden at 0.19 s, shown at 0.21 s.
    harness().advance(0.19);
    EXPECT_TRUE(picture->isHidden());
    harness().advance(0.02);
    EXPECT_FALSE(picture->isHidden());
    // A corner radius of half the height makes the picture a circle, provided the frame is square.
    EXPECT_EQ(picture->layer().cornerRadius(), picture->frame().size.height / 2);
    EXPECT_TRUE(picture->clipsToBounds());
    EXPECT_EQ(picture->layer().borderWidth(), 2);
    EXPECT_EQ(picture->layer().borderColor(), ui::Color::white());

    // A view replaced before its time is not styled.
    signIn({"token", "Ada", std::nullopt, std::nullopt});
    // This shared pointer keeps the picture readable after its account view is replaced. The
    // sign-out follows before the clock moves, so the styling is still due, and one second is well
    // past its time.
    const auto own = harness().viewAs<ui::ImageView>("typeOrbelin.pictureImageView");
    signIn({});
    harness().advance(1);
    EXPECT_TRUE(own->isHidden());
}

TEST_F(UserInfoViewTest, FacebooksNameComesFromTheGraphRequestWhenItAnswers) {
    signInToFacebook();
    // The answer is scripted before the header exists, since its account view asks for the name as
    // it appears. No name is stored, so the text can only come from this answer.
    social().scriptGraph("me", {{"name", "Ada Facebook"}, {"id", "fb-user"}});
    signIn({"token", std::nullopt, std::nullopt, std::nullopt});
    show();
    EXPECT_EQ(name("typeFacebook"), "Ada Facebook");
    harness().advance(0.3);
    EXPECT_FALSE(harness().view("typeFacebook.pictureView")->isHidden());

    // An answer without a name leaves the label as it was.
    social().scriptGraph("me", {{"id", "fb-user"}});
    // The second sign-in brings up an account view with an empty label. The empty text shows that
    // the earlier name is not carried over.
    signIn({"token", std::nullopt, std::nullopt, std::nullopt});
    harness().settle();
    EXPECT_EQ(name("typeFacebook"), "");
}

TEST_F(UserInfoViewTest, TheFlagFollowsTheCountryAndItsButtonOpensThePickerOutsideChina) {
    const auto header = show();
    EXPECT_EQ(header->flagImageView()->image().name(), "us");
    // Storing the country is enough: the test posts nothing and settles nothing before it reads
    // the new flag.
    ZKUDefaults::setDefaultCountryCode(std::string("fr"));
    EXPECT_EQ(header->flagImageView()->image().name(), "fr");

    harness().tap("userInfo.changeCountryButton");
    harness().advance(0.3);
    const auto sheets = ui::FormSheet::presentedSheets();
    ASSERT_EQ(sheets.size(), 1U);
    // As wide as the phone's root screen, 70 % as high, below the sheet's close bar.
    EXPECT_EQ(sheets.back()->frame().size,
              (ui::Size{375, 0.7 * 647 + ZKIFormSheetViewController::kCloseBarHeight}));
    ui::FormSheet::dismissAll();
    // The window is made the key one again once the sheet is gone, before the next tap is sent to
    // it.
    harness().window()->makeKeyAndVisible();

    // The region is read from the process's locale and not from the chosen country, which is still
    // France here. The variable is set back when the test's scope ends.
    zkxtest::ScopedEnv region("LC_ALL", "zh_CN.UTF-8");
    harness().tap("userInfo.changeCountryButton");
    // The same wait as for the sheet that did open, so its absence is not just a matter of looking
    // too early.
    harness().advance(0.3);
    EXPECT_TRUE(ui::FormSheet::presentedSheets().empty());
}

TEST_F(UserInfoViewTest, TheLogInButtonOpensTheSignInSheet) {
    show();
    harness().tap("typeLogout.loginButton");
    harness().advance(0.3);
    // The sheet is recognised by its email field; a lookup of a name that is not on the screen
    // throws, which fails the test as well.
    EXPECT_TRUE(harness().view("loginOrRegister.emailTextField"));
}

}  // namespace
