#pragma once
// The social network's SDK: launch forwarding, address handling, app activation and app events, the
// current access token, log in with read permissions and log out, graph requests, and its profile
// picture view. Answers come on the main queue.
//
// The stand-in records every call and opens no connection. By default it is unavailable: a log in
// fails, a graph request fails, no address is handled. Tests (and a person trying the screens)
// script the answers. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/Recorder.h"
#include "platform/ui/views/View.h"

namespace sdk {

struct AccessToken {
    std::string userId;
    std::string token;
};

enum class Outcome { Success, Cancelled, Failed };

struct LoginResult {
    Outcome outcome = Outcome::Failed;
    // The token of a successful log in.
    std::optional<AccessToken> token;
    std::string error;
};

class SocialSdk {
public:
    using LoginCompletion = std::function<void(const LoginResult& result)>;
    // The answer of a graph request, or none with the error.
    using GraphCompletion =
        std::function<void(const std::optional<nlohmann::json>& answer, const std::string& error)>;

    virtual ~SocialSdk() = default;
    virtual bool applicationDidFinishLaunching(const nlohmann::json& launchOptions) = 0;
    virtual bool openUrl(const std::string& url, const std::string& sourceApplication,
                         const nlohmann::json& annotation) = 0;
    virtual void activateApp() = 0;
    virtual void logAppEvent(const std::string& name) = 0;
    virtual std::optional<AccessToken> currentAccessToken() const = 0;
    virtual void logIn(const std::vector<std::string>& permissions, LoginCompletion completion) = 0;
    virtual void logOut() = 0;
    virtual void graphRequest(const std::string& path, const nlohmann::json& parameters,
                              GraphCompletion completion) = 0;
    // A round view that shows the signed-in user's picture (the stand-in's is plain grey).
    virtual std::shared_ptr<ui::View> makeProfilePictureView() = 0;
};

class RecordingSocialSdk final : public SocialSdk {
public:
    explicit RecordingSocialSdk(std::shared_ptr<CallLog> log) : recorder_("social", std::move(log)) {}

    // The answer of the next log ins.
    void scriptLogin(Outcome outcome, AccessToken token = {});
    // The answer to graph requests for `path` ("me").
    void scriptGraph(const std::string& path, nlohmann::json answer);
    // Addresses starting with `prefix` are handled.
    void scriptHandledUrlPrefix(std::string prefix) { handledPrefix_ = std::move(prefix); }

    bool applicationDidFinishLaunching(const nlohmann::json& launchOptions) override;
    bool openUrl(const std::string& url, const std::string& sourceApplication,
                 const nlohmann::json& annotation) override;
    void activateApp() override { recorder_.record("activateApp"); }
    void logAppEvent(const std::string& name) override { recorder_.record("logAppEvent", {{"name", name}}); }
    std::optional<AccessToken> currentAccessToken() const override { return token_; }
    void logIn(const std::vector<std::string>& permissions, LoginCompletion completion) override;
    void logOut() override;
    void graphRequest(const std::string& path, const nlohmann::json& parameters,
                      GraphCompletion completion) override;
    std::shared_ptr<ui::View> makeProfilePictureView() override;

private:
    Recorder recorder_;
    LoginResult scriptedLogin_{Outcome::Failed, std::nullopt, "the social network is not available here"};
    std::map<std::string, nlohmann::json> graphAnswers_;
    std::optional<std::string> handledPrefix_;
    std::optional<AccessToken> token_;
};

}  // namespace sdk
