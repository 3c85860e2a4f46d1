/*
 * Keeps what the service and the application told the library, in memory and in one property list.
 * Methods that depend on stored values call loadIfNeeded first, and each change is followed by
 * save, which writes everything anew. Outgoing pings get their id and token from
 * attributesFromUserSettings; the answers come back through receivedServerResponse, which stores
 * what is new and tells the caller which ping to send next. The token and goal methods follow the
 * same pattern of load, change, save.
 */
#include "CWCrossSelling2/CWCrossSelling2State.h"

#include <algorithm>

#include "CWCrossSelling2/CWCrossSelling2AttributesMatrix.h"
#include "CWCrossSelling2/CWCrossSelling2Files.h"
#include "platform/runloop/Clock.h"
#include "platform/storage/PropertyListFile.h"

namespace {

// "i", "tk" and "cookies" name the same values in the file and in server answers, and "i" and "tk"
// in pings as well, so changing one alters both the stored format and the exchange with the
// service.
constexpr const char* kInstallIdKey = "i";
constexpr const char* kTokenKey = "tk";
constexpr const char* kTokenCreationTimeKey = "cwcs2_token_creation_time";
constexpr const char* kMatrixUpdatedKey = "cwcs2_matrix_updated";
constexpr const char* kReachedGoalsKey = "cwcs2_reached_goals";
constexpr const char* kCookiesKey = "cookies";
constexpr const char* kMatrixIdKey = "mx";

// An install id is whatever identifies the installation as the service wrote it: a number or a text.
bool isInstallId(const nlohmann::json& value) {
    // Empty text is refused, since any stored id makes areServerProvidedAttributesDefined true.
    return value.is_number() || (value.is_string() && !value.get_ref<const std::string&>().empty());
}

// Text that could end a request line or hide a header has no place in an address.
bool isCookieText(const nlohmann::json& value) {
    if (!value.is_string()) return false;
    const auto& text = value.get_ref<const std::string&>();
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

// Takes numbers as well as booleans: 1 is true, 0 is false, and text or null counts as false.
bool flagValue(const nlohmann::json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0;
    return false;
}

}  // namespace

std::filesystem::path CWCrossSelling2State::statePath() {
    return CWCrossSelling2Files::file(CWCrossSelling2Files::kState);
}

void CWCrossSelling2State::loadIfNeeded() {
    if (!alreadyLoaded_) load();
}

void CWCrossSelling2State::load() {
    // Set before reading, so a missing file is not looked for again on every call.
    alreadyLoaded_ = true;
    auto stored = platform::PropertyListFile::read(statePath());
    if (!stored) return;
    auto value = [&stored](const char* key) {
        auto found = stored->find(key);
        return found == stored->end() ? nlohmann::json() : *found;
    };
    // An id, token or token time already in memory wins over the file; the flag, goals and cookies
    // are overwritten by stored ones of a fitting type.
    if (auto id = value(kInstallIdKey); IDID_.is_null() && isInstallId(id)) IDID_ = id;
    if (auto token = value(kTokenKey); token_.empty() && token.is_string()) token_ = token.get<std::string>();
    if (auto time = value(kTokenCreationTimeKey); tokenCreationTime_ == 0 && time.is_number())
        tokenCreationTime_ = time.get<double>();
    if (auto flag = value(kMatrixUpdatedKey); !flag.is_null()) wasMatrixDefinitionUpdated_ = flagValue(flag);
    if (auto goals = value(kReachedGoalsKey); goals.is_object()) goalsReached_ = goals;
    if (auto cookies = value(kCookiesKey); cookies.is_string()) cookies_ = cookies.get<std::string>();
}

// Builds the file from memory alone, so the state must be loaded first: a stored id or token not
// yet read would be lost. Unset values are left out, not written as null.
void CWCrossSelling2State::save() const {
    nlohmann::json state = nlohmann::json::object();
    if (!IDID_.is_null()) state[kInstallIdKey] = IDID_;
    if (!token_.empty()) state[kTokenKey] = token_;
    if (tokenCreationTime_ != 0) state[kTokenCreationTimeKey] = tokenCreationTime_;
    state[kMatrixUpdatedKey] = wasMatrixDefinitionUpdated_;
    if (goalsReached_.is_object()) state[kReachedGoalsKey] = goalsReached_;
    if (cookies_) state[kCookiesKey] = *cookies_;
    platform::PropertyListFile::write(statePath(), state);
}

bool CWCrossSelling2State::areServerProvidedAttributesDefined() {
    loadIfNeeded();
    return !IDID_.is_null();
}

nlohmann::json CWCrossSelling2State::attributesFromUserSettings(const nlohmann::json& attributes) {
    loadIfNeeded();
    nlohmann::json result = attributes.is_object() ? attributes : nlohmann::json::object();
    // Replaces any "i" or "tk" the caller passed in.
    result[kInstallIdKey] = IDID_;
    result[kTokenKey] = token_.empty() ? nlohmann::json() : nlohmann::json(token_);
    if (wasMatrixDefinitionUpdated_ && attributesMatrix_) {
        result[kMatrixIdKey] = attributesMatrix_->identifier();
        // Cleared before save(), which writes the flag as it stands; otherwise the matrix id would
        // go out again after a restart.
        wasMatrixDefinitionUpdated_ = false;
        save();
    }
    return result;
}

// Looks at id, token and cookies independently, so one answer can change several, but returns a
// single action. With id 12 and token "ab" stored, {"i": 12} gives None, {"i": 15} gives
// SessionPing, and {"i": 15, "tk": null} stores 15 yet gives TokenPing.
CWCrossSelling2State::ServerResponseAction CWCrossSelling2State::receivedServerResponse(
    const nlohmann::json& answer) {
    loadIfNeeded();
    auto action = ServerResponseAction::None;
    if (!answer.is_object()) return action;
    if (auto id = answer.find(kInstallIdKey); id != answer.end() && isInstallId(*id) && *id != IDID_) {
        IDID_ = *id;
        save();
        action = ServerResponseAction::SessionPing;
    }
    // An answer without "tk" says nothing about the token; only a "tk" that is present, null
    // included, is compared.
    if (auto token = answer.find(kTokenKey); token != answer.end() && !token_.empty()) {
        const bool sameToken = token->is_string() && token->get_ref<const std::string&>() == token_;
        if (!sameToken) action = ServerResponseAction::TokenPing;
    }
    if (auto cookies = answer.find(kCookiesKey); cookies != answer.end() && isCookieText(*cookies)) {
        cookies_ = cookies->get<std::string>();
        save();
    }
    return action;
}

// Turns "<ab cd>" into "abcd".
std::string CWCrossSelling2State::cleanTokenString(std::string_view token) {
    std::string clean;
    for (char c : token) {
        if (c != ' ' && c != '<' && c != '>') clean += c;
    }
    return clean;
}

// With no token stored, any token counts as different, even an empty one.
bool CWCrossSelling2State::isDifferentThanCurrentToken(const std::string& cleanToken) const {
    return token_.empty() || cleanToken != token_;
}

// The limit itself is still fresh: a token stored at 1000 is current at 87400 (86400 seconds old)
// and outdated at 87401.
bool CWCrossSelling2State::isCurrentTokenOutdated() const {
    return tokenCreationTime_ == 0 ||
           platform::Clock::current()->wallSecondsSince1970() - tokenCreationTime_ > kTokenLifetimeSeconds;
}

// Cleans the token before comparing, because the stored one was cleaned too; the raw form would
// differ each time.
bool CWCrossSelling2State::shouldReplaceTokenWith(std::string_view token) {
    loadIfNeeded();
    return isDifferentThanCurrentToken(cleanTokenString(token)) || isCurrentTokenOutdated();
}

// Loads first so that the save keeps the stored id, goals and cookies, and so that a later load
// cannot bring the old values back.
void CWCrossSelling2State::registerNotificationToken(std::string_view token) {
    loadIfNeeded();
    token_ = cleanTokenString(token);
    tokenCreationTime_ = platform::Clock::current()->wallSecondsSince1970();
    save();
}

bool CWCrossSelling2State::wasGoalAlreadyReached(const std::string& goal) {
    loadIfNeeded();
    if (!goalsReached_.is_object()) return false;
    auto entry = goalsReached_.find(goal);
    return entry != goalsReached_.end() && flagValue(*entry);
}

void CWCrossSelling2State::markGoalAsReached(const std::string& goal) {
    loadIfNeeded();
    // The list is null until the first goal, and only an object can take the goal as a key.
    if (!goalsReached_.is_object()) goalsReached_ = nlohmann::json::object();
    goalsReached_[goal] = true;
    save();
}
