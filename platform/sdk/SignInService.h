#pragma once
// The sign-in service (the second sign-in provider): a client identifier, the scopes asked for, sign
// in and out, address handling, and a delegate that learns the outcome of a sign-in: the user's
// access token, name and the address of a 100-pixel profile image, or an error. Answers come on the
// main queue.
//
// The stand-in records every call and opens no connection. By default a sign-in fails; tests script
// a user. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Protocol.h"
#include "platform/WeakDelegate.h"
#include "platform/sdk/Recorder.h"

namespace sdk {

struct SignInUser {
    std::string accessToken;
    std::string name;
    // The address of the profile image at 100 pixels.
    std::string imageUrl;
};

class SignInDelegate : public platform::Protocol {
public:
    // A user, or none with the error.
    virtual void didSignIn(const std::optional<SignInUser>& user, const std::string& error) = 0;
};

class SignInService {
public:
    virtual ~SignInService() = default;
    virtual void setClientId(const std::string& clientId) = 0;
    virtual const std::string& clientId() const = 0;
    virtual void setScopes(const std::vector<std::string>& scopes) = 0;
    virtual void setDelegate(std::weak_ptr<SignInDelegate> delegate) = 0;
    virtual bool handleUrl(const std::string& url, const std::string& sourceApplication,
                           const nlohmann::json& annotation) = 0;
    virtual void signIn() = 0;
    virtual void signOut() = 0;
};

class RecordingSignInService final : public SignInService {
public:
    explicit RecordingSignInService(std::shared_ptr<CallLog> log) : recorder_("sign_in", std::move(log)) {}

    // The user the next sign-ins give; none makes them fail.
    void scriptUser(std::optional<SignInUser> user) { user_ = std::move(user); }
    // Addresses starting with `prefix` are handled (answers to its own sign-in).
    void scriptHandledUrlPrefix(std::string prefix) { handledPrefix_ = std::move(prefix); }

    void setClientId(const std::string& clientId) override;
    const std::string& clientId() const override { return clientId_; }
    void setScopes(const std::vector<std::string>& scopes) override;
    void setDelegate(std::weak_ptr<SignInDelegate> delegate) override { delegate_ = std::move(delegate); }
    bool handleUrl(const std::string& url, const std::string& sourceApplication,
                   const nlohmann::json& annotation) override;
    void signIn() override;
    void signOut() override { recorder_.record("signOut"); }

private:
    Recorder recorder_;
    std::string clientId_;
    std::optional<SignInUser> user_;
    std::optional<std::string> handledPrefix_;
    platform::WeakDelegate<SignInDelegate> delegate_;
};

}  // namespace sdk
