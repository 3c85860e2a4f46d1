#include "services/ZKULoginServices.h"

#include <openssl/evp.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "ZKXDataProvider/ZKXConstraintManager.h"
#include "ZKXDataProvider/api/ZKXAPIorbelinAPIManager.h"
#include "platform/runloop/Queue.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUDeviceServicesManager.h"
#include "services/ZKUServiceAnswer.h"

namespace {

using nlohmann::json;
using Text = ZKULoginServices::Text;

constexpr auto kLoginRequestDelay = std::chrono::milliseconds(100);

// What a successful answer stores besides its token.
struct Profile {
    Text email;
    Text name;
};

// The token of a successful answer: "error_code" 0 or absent and a non-empty text "user_token".
std::optional<std::string> userTokenOf(const std::optional<json>& answer) {
    if (!answer || !ZKUServiceAnswer::succeeded(*answer)) return std::nullopt;
    auto token = answer->find("user_token");
    if (token == answer->end() || !token->is_string() || token->get_ref<const std::string&>().empty())
        return std::nullopt;
    return token->get<std::string>();
}

// Whether an answer counts; what it stores is the caller's.
using AnswerBlock = std::function<bool(const std::optional<json>& answer)>;

// The blocks of a request: success, a refusal, and a request that failed on the way (none: the
// refusal's).
struct Outcomes {
    ZKULoginServices::Block onSuccess;
    ZKULoginServices::Block onError;
    ZKULoginServices::Block onFailure;
};

// POSTs `fields` with the code name (and the device token, when given); none of them missing, the
// answer decides between the blocks. No `fields` means an input is missing: the error block runs
// and nothing is sent.
void postAccountRequest(const char* path, const std::optional<json>& fields,
                        const std::optional<std::string>& deviceToken, AnswerBlock accept,
                        Outcomes outcomes) {
    const auto appCodeName = ZKXConstraintManager::sharedInstance().appCodeName();
    if (appCodeName.empty() || !fields) {
        if (outcomes.onError) outcomes.onError();
        return;
    }
    json body = *fields;
    body["app_codename"] = appCodeName;
    if (deviceToken) body["device_token"] = *deviceToken;
    ZKXAPIorbelinAPIManager::sharedInstance()->engineWithPath(
        path, ZKXorbelinAPIManager::PostData{std::move(body)},
        [accept, outcomes](const std::optional<json>& answer) {
            auto done = accept(answer) ? outcomes.onSuccess : outcomes.onError;
            if (done) done();
        },
        [outcomes](const platform::Error&) {
            if (auto failed = outcomes.onFailure ? outcomes.onFailure : outcomes.onError) failed();
        });
}

// The sign-in requests: 0.1 s on the main queue, the device token (the empty text when none can be
// had, which counts as present), then the POST; a success stores the user.
void sendAccountRequest(const char* path, std::optional<json> fields, Profile profile, Outcomes outcomes) {
    platform::Queue::main().after(kLoginRequestDelay, [=] {
        ZKUDeviceServicesManager::sharedInstance()->requestDeviceTokenIfNeeded(
            [=](const std::string& deviceToken) {
                auto storeUser = [profile](const std::optional<json>& answer) {
                    auto token = userTokenOf(answer);
                    if (token)
                        ZKULoginServices::setUserDefault(token, profile.email, profile.name, std::nullopt);
                    return token.has_value();
                };
                postAccountRequest(path, fields, deviceToken, storeUser, outcomes);
            });
    });
}

// The password-reset requests: no device token, and nothing stored.
void sendResetRequest(const char* path, std::optional<json> fields, Outcomes outcomes) {
    platform::Queue::main().after(kLoginRequestDelay, [=] {
        auto succeeded = [](const std::optional<json>& answer) {
            return answer && ZKUServiceAnswer::succeeded(*answer);
        };
        postAccountRequest(path, fields, std::nullopt, succeeded, outcomes);
    });
}

// The e-mail and the password's digest; only the digest leaves this function.
void sendPasswordRequest(const char* path, const Text& email, const Text& password, Profile profile,
                         Outcomes outcomes) {
    std::optional<json> fields;
    if (email && password) {
        fields = json{{"email", *email}, {"password", ZKULoginServices::encryptString_sha256(*password)}};
    }
    sendAccountRequest(path, std::move(fields), std::move(profile), std::move(outcomes));
}

}  // namespace

void ZKULoginServices::registerUser(const Text& email, const Text& password, const Text& userName,
                                    Block onSuccess, Block onError, Block onFailure) {
    sendPasswordRequest(kRegisterPath, email, password, Profile{email, userName},
                        {std::move(onSuccess), std::move(onError), std::move(onFailure)});
}

void ZKULoginServices::loginUser(const Text& email, const Text& password, Block onSuccess, Block onError,
                                 Block onFailure) {
    sendPasswordRequest(kLoginPath, email, password, Profile{email, std::nullopt},
                        {std::move(onSuccess), std::move(onError), std::move(onFailure)});
}

void ZKULoginServices::registerUserFacebook(const Text& facebookId, const Text& authToken, const Text&,
                                            Block onSuccess, Block onError) {
    // The user name is not sent; the login manager stores it after the answer.
    std::optional<json> fields;
    if (facebookId && authToken) fields = json{{"facebook_id", *facebookId}, {"authtoken", *authToken}};
    sendAccountRequest(kRegisterPath, std::move(fields), Profile{},
                       {std::move(onSuccess), std::move(onError), nullptr});
}

void ZKULoginServices::registerUserGmail(const Text& accessToken, Block onSuccess, Block onError) {
    std::optional<json> fields;
    if (accessToken) fields = json{{"googleplus_accesstoken", *accessToken}};
    sendAccountRequest(kRegisterPath, std::move(fields), Profile{},
                       {std::move(onSuccess), std::move(onError), nullptr});
}

void ZKULoginServices::requestPasswordReset(const Text& email, Block onSuccess, Block onError) {
    std::optional<json> fields;
    if (email) fields = json{{"email", *email}};
    sendResetRequest(kRequestPasswordResetPath, std::move(fields),
                     {std::move(onSuccess), std::move(onError), nullptr});
}

void ZKULoginServices::resetPassword(const Text& email, const Text& resetCode, const Text& password,
                                     Block onSuccess, Block onError) {
    std::optional<json> fields;
    if (email && resetCode && password) {
        fields = json{{"email", *email},
                      {"pwd_reset_code", *resetCode},
                      {"new_password", encryptString_sha256(*password)}};
    }
    sendResetRequest(kResetPasswordPath, std::move(fields),
                     {std::move(onSuccess), std::move(onError), nullptr});
}

std::string ZKULoginServices::encryptString_sha256(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 is not available");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0x0f];
    }
    return hex;
}

void ZKULoginServices::setUserDefault(const Text& token, const Text& userEmail, const Text& userName,
                                      const Text& userPicture) {
    ZKUDefaults::setLoginUserToken(token);
    ZKUDefaults::setLoginUserEmail(userEmail);
    ZKUDefaults::setLoginUserName(userName);
    ZKUDefaults::setLoginUserPicture(userPicture);
}

void ZKULoginServices::logoutUser(const Block& onSuccess, const Block&) {
    setUserDefault(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    if (onSuccess) onSuccess();
}

bool ZKULoginServices::isLogged() {
    return !ZKUDefaults::loginUserToken().empty();
}
