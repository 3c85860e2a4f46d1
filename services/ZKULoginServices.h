#pragma once
// The account requests of the main API (POST, ZKXAPIorbelinAPIManager.h) and the stored user.
//
//   request            path                      body
//   registerUser       "accounts/register-user"  "email", "password", "app_codename", "device_token"
//   Facebook sign-in   "accounts/register-user"  "facebook_id", "authtoken", "app_codename", "device_token"
//   Google sign-in     "accounts/register-user"  "googleplus_accesstoken", "app_codename", "device_token"
//   loginUser          "accounts/login"          "email", "password", "app_codename", "device_token"
//
// Each request leaves 0.1 s after the call from the main queue, once the device token is known
// (ZKUDeviceServicesManager.h; the empty text when none can be had). A missing input calls the error
// block and sends nothing. The password travels only as its SHA-256 digest in lower-case hex.
// Success is an answer whose "error_code" is 0 or absent and that holds a non-empty text
// "user_token": the user is stored (token, e-mail, name, picture; a value not given is removed) and
// the success block runs. Anything else runs the error block and leaves the stored user as it was;
// a request that failed on the way (no answer, an error status, a body that is not JSON) runs the
// failure block instead when one is given. A cancelled request reports nothing.
//
// Passwords, digests and tokens are never logged; the user's token is stored only in the standard
// settings store (owner-only file) under "kUserToken".
//
// Threads: main thread only; blocks run on the main queue. Throws std::bad_alloc and what the
// web-service client throws when a request cannot be started.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class ZKULoginServices {
public:
    using Block = std::function<void()>;
    using Text = std::optional<std::string>;

    static constexpr const char* kRegisterPath = "accounts/register-user";
    static constexpr const char* kLoginPath = "accounts/login";
    static constexpr const char* kRequestPasswordResetPath = "accounts/request-password-reset";
    static constexpr const char* kResetPasswordPath = "accounts/reset-password";

    ZKULoginServices() = delete;

    static void registerUser(const Text& email, const Text& password, const Text& userName, Block onSuccess,
                             Block onError, Block onFailure = nullptr);
    static void registerUserFacebook(const Text& facebookId, const Text& authToken, const Text& userName,
                                     Block onSuccess, Block onError);
    static void registerUserGmail(const Text& accessToken, Block onSuccess, Block onError);
    static void loginUser(const Text& email, const Text& password, Block onSuccess, Block onError,
                          Block onFailure = nullptr);

    // "accounts/request-password-reset" with "email" and "app_codename", and "accounts/reset-password"
    // with "email", "app_codename", "pwd_reset_code" and the new password's digest as "new_password":
    // 0.1 s after the call, success for an answer whose "error_code" is 0 or absent; nothing is
    // stored. A missing input calls the error block and sends nothing.
    static void requestPasswordReset(const Text& email, Block onSuccess, Block onError);
    static void resetPassword(const Text& email, const Text& resetCode, const Text& password, Block onSuccess,
                              Block onError);

    // SHA-256 of the text's UTF-8 bytes as 64 lower-case hexadecimal characters.
    static std::string encryptString_sha256(const std::string& text);
    static bool errorCode(std::int64_t code) { return code == 0; }

    static void setUserDefault(const Text& token, const Text& userEmail, const Text& userName,
                               const Text& userPicture);
    // Removes the stored user, then calls `onSuccess`; `onError` is never called.
    static void logoutUser(const Block& onSuccess, const Block& onError);
    static bool isLogged();
};
