#pragma once
// Signing in and out: own account (e-mail and password), registration, Facebook and Google sign-in
// (the screens talk to those services and hand over their tokens), and logout.
//
// After every sign-in or registration that succeeds: every local favourite is sent to the service,
// the service's list is fetched, the delegate sends the completed tasks, and
// "K_LOGIN_CHANGE_NOTIFICATION" is posted once. Logout tells the delegate, flushes the pending
// favourites operations while the user's token is still stored, then, whatever the flush gave (a
// refusal or no network included), drops the queue, removes the stored user and the local
// favourites, signs out of the social networks through the delegate and posts the notification.
//
// An own-account login or registration that the service refuses tells the delegate
// didOrbelinLoginError or didRegisterError; one that failed on the way (no answer, an error status,
// a body that is not JSON) tells it didSomethingWrongHappenedError: the password or the address was
// never checked.
//
// Threads: main thread only. The shared instance lives for the process; tests replace it with
// ScopedSharedInstanceForTesting. Throws std::bad_alloc and what the web-service client throws when
// a request cannot be started.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Protocol.h"
#include "platform/SharedInstance.h"
#include "platform/WeakDelegate.h"

// The main content controller. Every operation is called only when the receiver says it implements
// it (respondsToSelector with the selector named beside it).
class ZKULoginManagerDelegate : public platform::Protocol {
public:
    virtual void logoutAllNetworks() {}       // "logoutAllNetworks"
    virtual void didLoginWithFacebook() {}    // "didLoginWithFacebook"
    virtual void didLoginWithOrbelin() {}     // "didLoginWithOrbelin"
    virtual void didLoginWithGoogle() {}      // "didLoginWithGoogle"
    virtual void didRegisterWithOrbelin() {}  // "didRegisterWithOrbelin"
    virtual void didLogout() {}               // "didLogout"
    // "facebookAccessToken": the social network's current token, none when signed out there.
    virtual std::optional<std::string> facebookAccessToken() { return std::nullopt; }
    virtual void didSomethingWrongHappenedError() {}  // "didSomethingWrongHappenedError"
    virtual void didRegisterError() {}                // "didRegisterError"
    virtual void didOrbelinLoginError() {}            // "didOrbelinLoginError"
    virtual void sendCompletedTasks() {}              // "sendCompletedTasks"
};

class ZKULoginManager : public std::enable_shared_from_this<ZKULoginManager> {
public:
    using Text = std::optional<std::string>;

    static constexpr const char* kLoginChangeNotification = "K_LOGIN_CHANGE_NOTIFICATION";

    // Not signed in; own account; Facebook (a token, no picture); a picture stored (Google).
    enum LoginType { kNotLogged = 0, kOwnAccount = 1, kFacebook = 2, kWithPicture = 3 };

    static std::shared_ptr<ZKULoginManager> sharedInstance();

    void setDelegate(std::weak_ptr<ZKULoginManagerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ZKULoginManagerDelegate> delegate() const { return delegate_.lock(); }

    void registerUser(const Text& email, const Text& password, const Text& userName);
    void loginUser(const Text& email, const Text& password);
    void registerUserFacebook(const Text& facebookId, const Text& authToken, const Text& userName);
    void registerUserFacebook(const Text& facebookId, const Text& authToken, const Text& userName,
                              const Text& userPicture);
    void loginUserGoogle(const Text& accessToken, const Text& userName, const Text& userPicture);
    void logoutUser();

    // Whether a non-empty user token is stored.
    static bool isLogged();
    static int currentLoginType();
    static int currentLoginTypeWithFacebookAccessToken(const Text& facebookAccessToken);
    // The stored name, else the stored e-mail.
    static Text currentUserName();
    static Text currentUserPicture();

    using ScopedSharedInstanceForTesting = platform::SharedInstance<ZKULoginManager>::ScopedReplacement;

private:
    // What every successful sign-in does after its own steps.
    void didSignIn();
    // The blocks of a Facebook or Google sign-in: the name and picture stored, the delegate told.
    using Delegate = ZKULoginManagerDelegate;
    std::function<void()> socialSignInSucceeded(const Text& userName, const Text& userPicture,
                                                const char* selector, void (Delegate::*operation)());
    // A failed Facebook or Google sign-in, and an own-account request that failed on the way (no
    // answer, an error status): the delegate hears didSomethingWrongHappenedError.
    std::function<void()> requestFailed();

    platform::WeakDelegate<ZKULoginManagerDelegate> delegate_;
};
