/*
 * Signs users in and out by handing credentials or social tokens to ZKULoginServices and reporting
 * each outcome to the delegate through optional selectors. A successful sign-in or registration
 * stores what it knows of the user, tells the delegate and ends in didSignIn, which synchronises
 * favourites and posts the login change. Logout runs in two stages: the queued favourites
 * operations go out first, then a completion block clears the local state. The static queries work
 * out the login type and display name from stored defaults and the delegate's Facebook token.
 */
#include "services/ZKULoginManager.h"

#include <utility>

#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/BindWeak.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUFavoritesManager.h"
#include "services/ZKULoginServices.h"
#include "services/ZKUOperationManager.h"

// The instance must be owned by a shared_ptr, as make_shared arranges here, because the request
// callbacks are bound to weak_from_this().
std::shared_ptr<ZKULoginManager> ZKULoginManager::sharedInstance() {
    return platform::SharedInstance<ZKULoginManager>::get([] { return std::make_shared<ZKULoginManager>(); });
}

void ZKULoginManager::registerUser(const Text& email, const Text& password, const Text& userName) {
    auto weak = weak_from_this();
    ZKULoginServices::registerUser(
        email, password, userName,
        platform::bindWeak(weak,
                           [](ZKULoginManager& self) {
                               self.delegate_.callOptional("didRegisterWithOrbelin",
                                                           &Delegate::didRegisterWithOrbelin);
                               self.didSignIn();
                           }),
        platform::bindWeak(weak,
                           [](ZKULoginManager& self) {
                               self.delegate_.callOptional("didRegisterError", &Delegate::didRegisterError);
                           }),
        requestFailed());
}

void ZKULoginManager::loginUser(const Text& email, const Text& password) {
    auto weak = weak_from_this();
    // The three callbacks are success, refusal by the service, and a request that failed on the
    // way.
    ZKULoginServices::loginUser(
        email, password,
        platform::bindWeak(weak,
                           [email](ZKULoginManager& self) {
                               // Stored before the delegate is told, so that currentUserName can
                               // already fall back on this e-mail inside didLoginWithOrbelin.
                               ZKUDefaults::setLoginUserEmail(email);
                               self.delegate_.callOptional("didLoginWithOrbelin",
                                                           &Delegate::didLoginWithOrbelin);
                               self.didSignIn();
                           }),
        platform::bindWeak(weak,
                           [](ZKULoginManager& self) {
                               self.delegate_.callOptional("didOrbelinLoginError",
                                                           &Delegate::didOrbelinLoginError);
                           }),
        requestFailed());
}

void ZKULoginManager::registerUserFacebook(const Text& facebookId, const Text& authToken,
                                           const Text& userName) {
    // Without a picture, the sign-in can be told apart as kFacebook; a stored picture would take
    // precedence over the token.
    registerUserFacebook(facebookId, authToken, userName, std::nullopt);
}

void ZKULoginManager::registerUserFacebook(const Text& facebookId, const Text& authToken,
                                           const Text& userName, const Text& userPicture) {
    // A failed Facebook sign-in is reported as a failed Google one, so that the screen can say so.
    ZKULoginServices::registerUserFacebook(
        facebookId, authToken, userName,
        socialSignInSucceeded(userName, userPicture, "didLoginWithFacebook", &Delegate::didLoginWithFacebook),
        requestFailed());
}

void ZKULoginManager::loginUserGoogle(const Text& accessToken, const Text& userName,
                                      const Text& userPicture) {
    ZKULoginServices::registerUserGmail(
        accessToken,
        socialSignInSucceeded(userName, userPicture, "didLoginWithGoogle", &Delegate::didLoginWithGoogle),
        requestFailed());
}

// Builds the success callback shared by Facebook and Google; only the selector and the matching
// delegate method differ. The lambda copies the texts but only the pointer of the selector, so the
// selector must outlive the request, as the string literals passed here do.
std::function<void()> ZKULoginManager::socialSignInSucceeded(const Text& userName, const Text& userPicture,
                                                             const char* selector,
                                                             void (Delegate::*operation)()) {
    return platform::bindWeak(weak_from_this(), [=](ZKULoginManager& self) {
        ZKUDefaults::setLoginUserName(userName);
        ZKUDefaults::setLoginUserPicture(userPicture);
        self.delegate_.callOptional(selector, operation);
        self.didSignIn();
    });
}

std::function<void()> ZKULoginManager::requestFailed() {
    return platform::bindWeak(weak_from_this(), [](ZKULoginManager& self) {
        self.delegate_.callOptional("didSomethingWrongHappenedError",
                                    &Delegate::didSomethingWrongHappenedError);
    });
}

void ZKULoginManager::didSignIn() {
    auto favorites = ZKUFavoritesManager::sharedManager();
    // Local favourites go out before the fetch because the service's answer replaces the local
    // list; fetching first could drop stations saved while signed out.
    favorites->sendAllFavorites();
    favorites->getFavoritesFromService();
    delegate_.callOptional("sendCompletedTasks", &Delegate::sendCompletedTasks);
    platform::NotificationCenter::defaultCenter().post(kLoginChangeNotification);
}

void ZKULoginManager::logoutUser() {
    // The delegate hears this before the flush, so the user's token is still stored at this point.
    delegate_.callOptional("didLogout", &Delegate::didLogout);
    // The flush goes out while the user's token is still stored; whatever it gives (a refusal or no
    // network included), the logout completes.
    auto finish = [weak = weak_from_this()] {
        ZKUOperationManager::sharedInstance()->cleanOperation();
        ZKULoginServices::logoutUser(nullptr, nullptr);
        ZKUFavoritesManager::sharedManager()->cleanFavorites();
        if (auto self = weak.lock())
            self->delegate_.callOptional("logoutAllNetworks", &Delegate::logoutAllNetworks);
        // Posted last, so that observers reading the login state or favourites find them already
        // cleared.
        platform::NotificationCenter::defaultCenter().post(kLoginChangeNotification);
    };
    ZKUOperationManager::sharedInstance()->sendQueuedThen(finish);
}

bool ZKULoginManager::isLogged() {
    return ZKULoginServices::isLogged();
}

int ZKULoginManager::currentLoginType() {
    // The outer optional tells whether the delegate answered, the inner one whether it has a
    // token; both empty cases become no token.
    auto token =
        sharedInstance()->delegate_.callOptional("facebookAccessToken", &Delegate::facebookAccessToken);
    return currentLoginTypeWithFacebookAccessToken(token ? *token : std::nullopt);
}

// The order of the tests decides: a stored picture wins over a Facebook token, so a Facebook user
// with a picture gives kWithPicture (3), and one without gives kFacebook (2).
int ZKULoginManager::currentLoginTypeWithFacebookAccessToken(const Text& facebookAccessToken) {
    if (!isLogged()) return kNotLogged;
    if (ZKUDefaults::loginUserPicture()) return kWithPicture;
    if (facebookAccessToken) return kFacebook;
    return kOwnAccount;
}

ZKULoginManager::Text ZKULoginManager::currentUserName() {
    auto name = ZKUDefaults::loginUserName();
    // Tests presence, not content: a stored empty name is returned as it is, without falling back
    // on the e-mail.
    return name ? name : ZKUDefaults::loginUserEmail();
}

ZKULoginManager::Text ZKULoginManager::currentUserPicture() {
    return ZKUDefaults::loginUserPicture();
}
