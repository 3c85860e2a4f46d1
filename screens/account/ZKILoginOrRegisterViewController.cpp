/*
 * Builds the sign-in form in code, reads its fields and hands the input, or the choice of a social
 * account, to the services that do the signing in. The log-in, sign-up, Facebook and Google
 * actions all end in dismissWithBlock, which takes the remaining work as a closure and picks the
 * way the screen is left. Those closures hold copied strings or nothing, not the controller,
 * because the screen may be gone by the time they run. The outlets are weak, as the view tree owns
 * the controls, so the code reading them allows for null.
 */
#include "screens/account/ZKILoginOrRegisterViewController.h"

#include <string>
#include <vector>

#include "kit/OrbelinColors.h"
#include "kit/ZKIFormSheetViewController.h"
#include "platform/SharedFrom.h"
#include "platform/config/AppConfiguration.h"
#include "platform/sdk/Sdks.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/FormSheet.h"
#include "platform/ui/resources/Localization.h"
#include "screens/account/LoginFormCheck.h"
#include "screens/account/LoginFormViews.h"
#include "screens/account/ZKIRegisterViewController.h"
#include "services/ZKULoginManager.h"

namespace {

using ui::Edge;

// Both are asked for in one log in; the older form in ZKILoginViewController asks for "email"
// alone.
const std::vector<std::string> kFacebookReadPermissions = {"email", "public_profile"};

// A rounded view of `fill` holding one button that fills it.
std::shared_ptr<ZKIQuickSandButton> addSocialButton(ui::View& form, const std::string& viewTestId,
                                                    const std::string& buttonTestId, const std::string& title,
                                                    ui::Color fill, double top,
                                                    std::weak_ptr<ui::View>& outlet) {
    auto holder = std::make_shared<ui::View>();
    holder->setTestId(viewTestId);
    holder->setBackgroundColor(fill);
    form.addSubview(holder);
    holder->pin(Edge::Leading, LoginFormViews::kMargin);
    holder->pin(Edge::Trailing, LoginFormViews::kMargin);
    holder->pin(Edge::Top, top);
    holder->pin(Edge::Height, LoginFormViews::kFieldHeight);
    // The form owns the holder as its subview; the outlet only observes it and goes empty with it.
    outlet = holder;
    // The button is clear so that the holder's fill shows through, and its top of 0 counts from
    // the holder, not from the form.
    return LoginFormViews::addButton(*holder, buttonTestId, title, ui::Color::clear(), 0);
}

// The alert gets an empty delegate and no further buttons, so nothing here hears of its closing
// and nothing is retried.
void showSocialError() {
    std::make_shared<ui::AlertView>(ui::L("Error"), ui::L("Something wrong happened!!! Please try again"),
                                    platform::WeakDelegate<ui::AlertViewDelegate>(), ui::L("Ok"),
                                    std::vector<std::string>{})
        ->show();
}

}  // namespace

void ZKILoginOrRegisterViewController::presentLoginPanel(
    const std::shared_ptr<ui::ViewController>& viewController) {
    // Held weakly so that the sheet's set-up does not keep the opening screen alive; a null
    // argument simply gives an empty pointer.
    const std::weak_ptr<ui::ViewController> from = viewController;
    ZKIFormSheetViewController::presentFromSheetFromViewControllerIdentifier(
        kSceneIdentifier, "Settings", {kWidth, kHeight},
        [from](ZKIFormSheetViewController&, ui::ViewController& content) {
            // The scene is made from its identifier and arrives as a plain ViewController, so the
            // cast is needed to reach viewController_; content of another type is left as it is.
            if (auto screen = dynamic_cast<ZKILoginOrRegisterViewController*>(&content))
                screen->viewController_ = from;
        });
}

void ZKILoginOrRegisterViewController::loadView() {
    auto form = LoginFormViews::makeForm("loginOrRegister", {kWidth, kHeight});
    // The title starts empty and gets its text in viewDidLoad.
    titleLabel_ = LoginFormViews::addTitle(*form, "loginOrRegister.titleLabel", "", 14);

    auto email = LoginFormViews::addField(*form, "loginOrRegister.emailTextField", ui::L("Email"),
                                          LoginFormViews::Entry::Plain, 54);
    auto password = LoginFormViews::addField(*form, "loginOrRegister.passwordTextField", ui::L("Password"),
                                             LoginFormViews::Entry::Secure, 102);
    emailTextField_ = email;
    passwordTextField_ = password;

    // The controller owns the form and the form's controls keep these handlers, so a strong
    // pointer here would close a cycle and the screen would never be freed.
    const auto self = platform::weakFrom(this);
    LoginFormViews::connect(*form, {email, password}, self);
    LoginFormViews::addButton(*form, "loginOrRegister.loginButton", ui::L("Log in"),
                              OrbelinColors::mainRedColor(), 154)
        ->addTarget(ui::TouchUpInside, self, &ZKILoginOrRegisterViewController::loginAction);
    // The two social holders start at 212 and 260, 48 points apart, and each is kFieldHeight high,
    // so a field height above 48 would make them overlap.
    addSocialButton(*form, "loginOrRegister.loginFacebookView", "loginOrRegister.facebookButton",
                    ui::L("Log in with Facebook"), ui::Color::rgb255(59, 89, 152), 212, loginFacebookView_)
        ->addTarget(ui::TouchUpInside, self, &ZKILoginOrRegisterViewController::facebookButtonAction);
    addSocialButton(*form, "loginOrRegister.loginGoogleView", "loginOrRegister.googleButton",
                    ui::L("Log in with Google"), ui::Color::rgb255(221, 75, 57), 260, loginGoogleView_)
        ->addTarget(ui::TouchUpInside, self, &ZKILoginOrRegisterViewController::googleButtonAction);

    auto signUp = LoginFormViews::addButton(*form, "loginOrRegister.signUpButton", ui::L("Sign up"),
                                            ui::Color::clear(), 318, 36);
    signUp->setTitleColor(OrbelinColors::mainGrayColor());
    signUp->addTarget(ui::TouchUpInside, self, &ZKILoginOrRegisterViewController::registerAction);
    signUpButton_ = signUp;

    setView(form);
}

void ZKILoginOrRegisterViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The sign-up button is converted to a View pointer so that the list has one element type; an
    // outlet that is already empty is skipped.
    for (const auto& rounded :
         {loginGoogleView(), loginFacebookView(), std::shared_ptr<ui::View>(signUpButton())}) {
        if (!rounded) continue;
        rounded->layer().setCornerRadius(kCornerRadius);
        // Clipping makes the button inside each social holder follow the rounded corners too.
        rounded->setClipsToBounds(true);
    }
    if (auto signUp = signUpButton()) {
        signUp->layer().setBorderWidth(kSignUpBorderWidth);
        signUp->layer().setBorderColor(OrbelinColors::mainGrayColor());
    }
    if (auto title = titleLabel()) title->setText(ui::L("Log in - Orbelin"));
}

// ---- Actions ----------------------------------------------------------------------------------

void ZKILoginOrRegisterViewController::loginAction() {
    loginWithOrbelin();
}

// Reached from the log-in button and from the password's return key. A missing field reads as an
// empty text. When the check fails the method returns before anything is dismissed, so the user
// can correct the input in place.
void ZKILoginOrRegisterViewController::loginWithOrbelin() {
    const auto email = emailTextField() ? emailTextField()->text() : std::string();
    const auto password = passwordTextField() ? passwordTextField()->text() : std::string();
    if (!LoginFormCheck::passes({email, password}, email, password)) return;
    dismissWithBlock([email, password] { ZKULoginManager::sharedInstance()->loginUser(email, password); });
}

void ZKILoginOrRegisterViewController::registerAction() {
    dismissWithBlock([] { ZKIRegisterViewController::presentRegisterPanel(); });
}

void ZKILoginOrRegisterViewController::facebookButtonAction() {
    // The social SDK presents its log in from the screen the panel was opened from.
    dismissWithBlock([] {
        const auto social = sdk::Sdks::shared()->social;
        // If the SDK object stores this callback, a strong capture of that same object would keep
        // it alive in a cycle; it is therefore captured weakly and locked again when the result
        // arrives.
        social->logIn(kFacebookReadPermissions,
                      [weakSocial = std::weak_ptr(social)](const sdk::LoginResult& result) {
                          const auto social = weakSocial.lock();
                          // An SDK object that has gone in the meantime is treated like a failed
                          // log in, since there is no token to read from it.
                          if (!social || result.outcome != sdk::Outcome::Success) {
                              showSocialError();
                              return;
                          }
                          const auto token = social->currentAccessToken();
                          // With no current token, the user id and the token are passed as
                          // nullopt, not as empty strings, so the login manager can tell "none"
                          // from "empty".
                          ZKULoginManager::sharedInstance()->registerUserFacebook(
                              token ? std::optional(token->userId) : std::nullopt,
                              token ? std::optional(token->token) : std::nullopt, std::string());
                      });
    });
}

void ZKILoginOrRegisterViewController::googleButtonAction() {
    dismissWithBlock([] {
        const auto signIn = sdk::Sdks::shared()->signIn;
        // A user signed in with another account there starts afresh.
        signIn->signOut();
        const auto scope = platform::AppConfiguration::text("sign_in.scope");
        // An empty setting gives an empty list, not a list with one empty scope. Other text is
        // passed whole as a single entry: it is not split, so "a b" would be one scope. The list
        // has to be set before signIn starts.
        signIn->setScopes(scope.empty() ? std::vector<std::string>{} : std::vector{scope});
        signIn->signIn();
    });
}

// Which field is being edited is not tracked, so both are asked to resign.
void ZKILoginOrRegisterViewController::closeKeyboard() {
    for (const auto& field : {emailTextField(), passwordTextField()}) {
        if (field) field->resignFirstResponder();
    }
}

// Fields are told apart by address. Return on the e-mail only moves the focus, while on the
// password it submits; a field that is neither does nothing, and the result is true in each case.
bool ZKILoginOrRegisterViewController::textFieldShouldReturn(ui::TextField& field) {
    if (&field == emailTextField().get()) {
        if (auto password = passwordTextField()) password->becomeFirstResponder();
    } else if (&field == passwordTextField().get()) {
        loginWithOrbelin();
    }
    return true;
}

// Tries the ways out in order: the onboarding delegate, the form sheet around the screen, then an
// ordinary presentation. The delegate comes first because it closes the whole onboarding, not just
// this screen. If none applies, the block runs at once and the screen stays. Exactly one branch
// takes the block, so it is never handed over twice.
void ZKILoginOrRegisterViewController::dismissWithBlock(std::function<void()> completion) {
    closeKeyboard();
    if (onboardingDelegate_.respondsTo(ZKILoginOnBoardingDelegate::kCloseOnBoardingSelector)) {
        onboardingDelegate_.lock()->closeOnBoardingWithCompletedBlock(std::move(completion));
        // The block has been moved away by now, so going on to the branches below would pass on a
        // moved-from function.
        return;
    }
    if (auto sheet = ui::FormSheet::containing(*this)) {
        sheet->dismiss(true, std::move(completion));
    } else if (presentingViewController()) {
        dismiss(true, std::move(completion));
    } else if (completion) {
        // Guarded because calling an empty std::function throws std::bad_function_call.
        completion();
    }
}
