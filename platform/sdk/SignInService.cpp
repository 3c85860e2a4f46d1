/*
 * Plays the sign-in provider from scripted state: handleUrl compares an address with the scripted
 * prefix, and signIn reports the scripted user, or an error when there is none, to the delegate
 * through the main queue.
 */
#include "platform/sdk/SignInService.h"

#include "platform/runloop/Queue.h"

namespace sdk {

void RecordingSignInService::setClientId(const std::string& clientId) {
    clientId_ = clientId;
    recorder_.record("setClientId", {{"client_id", clientId}});
}

void RecordingSignInService::setScopes(const std::vector<std::string>& scopes) {
    recorder_.record("setScopes", {{"scopes", scopes}});
}

bool RecordingSignInService::handleUrl(const std::string& url, const std::string& sourceApplication,
                                       const nlohmann::json& annotation) {
    // Only the answers to its own sign-in come back to it; the stand-in takes those a test scripts.
    const bool handled = handledPrefix_ && url.rfind(*handledPrefix_, 0) == 0;
    // The annotation takes no part in the decision and is left out of the record.
    recorder_.record("handleUrl",
                     {{"url", url}, {"source_application", sourceApplication}, {"handled", handled}});
    return handled;
}

void RecordingSignInService::signIn() {
    recorder_.record("signIn", {{"access_token", user_ ? user_->accessToken : ""}});
    // The outcome is settled here: the task carries copies of the user, the error and the delegate
    // reference, so a scriptUser call made before it runs affects only later sign-ins. It does not
    // capture `this` and so does not depend on the service still existing.
    auto user = user_;
    const std::string error = user ? "" : "the sign-in service is not available here";
    platform::Queue::main().async(
        [delegate = delegate_, user, error] { delegate.call(&SignInDelegate::didSignIn, user, error); });
}

}  // namespace sdk
