/*
 * Answers the social network's calls from scripted state: logIn uses scriptedLogin_, graphRequest
 * looks in graphAnswers_ and openUrl compares with the scripted prefix. logIn and logOut maintain
 * token_, which currentAccessToken reads. Completions are queued with copies of their result, so
 * scripting or logging out afterwards does not change an answer already on its way.
 */
#include "platform/sdk/SocialSdk.h"

#include "platform/runloop/Queue.h"

namespace sdk {
namespace {

const char* outcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Success:
            return "success";
        case Outcome::Cancelled:
            return "cancelled";
        case Outcome::Failed:
            return "failed";
    }
    // Reached only by a value that is none of the enumerators, such as one made by a cast. As the
    // switch has no default label, a compiler can warn when a new enumerator is not handled.
    return "failed";
}

}  // namespace

void RecordingSocialSdk::scriptLogin(Outcome outcome, AccessToken token) {
    // Keeps the three fields consistent: the token is stored only for Success and the error text
    // only for Failed. Cancelled with a token passed in therefore gives no token and an empty
    // error.
    scriptedLogin_ = {outcome, outcome == Outcome::Success ? std::optional(std::move(token)) : std::nullopt,
                      outcome == Outcome::Failed ? "scripted failure" : ""};
}

void RecordingSocialSdk::scriptGraph(const std::string& path, nlohmann::json answer) {
    graphAnswers_[path] = std::move(answer);
}

bool RecordingSocialSdk::applicationDidFinishLaunching(const nlohmann::json& launchOptions) {
    recorder_.record("applicationDidFinishLaunching", {{"options", launchOptions}});
    return true;
}

bool RecordingSocialSdk::openUrl(const std::string& url, const std::string& sourceApplication,
                                 const nlohmann::json& annotation) {
    // Without a scripted prefix the test stops before the optional is dereferenced, and the answer
    // is false. rfind from position 0 can match only at the start, so an address that holds the
    // prefix further on is not handled.
    const bool handled = handledPrefix_ && url.rfind(*handledPrefix_, 0) == 0;
    recorder_.record("openUrl",
                     {{"url", url}, {"source_application", sourceApplication}, {"handled", handled}});
    return handled;
}

void RecordingSocialSdk::logIn(const std::vector<std::string>& permissions, LoginCompletion completion) {
    recorder_.record("logIn", {{"permissions", permissions}});
    LoginResult result = scriptedLogin_;
    // Only a success replaces the token; a cancelled or failed log in leaves an earlier one in
    // place. It is set before the completion is queued, so currentAccessToken gives it as soon as
    // logIn returns.
    if (result.outcome == Outcome::Success) token_ = result.token;
    recorder_.record("logIn.result", {{"outcome", outcomeName(result.outcome)},
                                      {"user_id", result.token ? result.token->userId : ""},
                                      {"access_token", result.token ? result.token->token : ""}});
    if (completion) platform::Queue::main().async([completion, result] { completion(result); });
}

void RecordingSocialSdk::logOut() {
    recorder_.record("logOut");
    token_.reset();
}

void RecordingSocialSdk::graphRequest(const std::string& path, const nlohmann::json& parameters,
                                      GraphCompletion completion) {
    recorder_.record("graphRequest", {{"path", path}, {"parameters", parameters}});
    std::optional<nlohmann::json> answer;
    // The path must equal the scripted one exactly; the parameters are recorded but do not affect
    // the lookup. operator[] would insert a null answer for an unknown path, which would then
    // count as found.
    if (auto found = graphAnswers_.find(path); found != graphAnswers_.end()) answer = found->second;
    const std::string error = answer ? "" : "the social network is not available here";
    if (completion) platform::Queue::main().async([completion, answer, error] { completion(answer, error); });
}

std::shared_ptr<ui::View> RecordingSocialSdk::makeProfilePictureView() {
    recorder_.record("makeProfilePictureView");
    auto view = std::make_shared<ui::View>(ui::Rect{0, 0, 50, 50});
    view->setBackgroundColor(ui::Color::rgb255(200, 200, 200));
    // Half the side of 50, which rounds the square into a circle.
    view->layer().setCornerRadius(25);
    return view;
}

}  // namespace sdk
