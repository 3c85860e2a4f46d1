#pragma once
// The cross-selling library's state, kept in "state.plist" (binary property list, 0600, written as a
// whole and atomically after every change):
//
//   "i"                          the install id the service gave (number, or text, as it was sent)
//   "tk"                         the push token, without blanks, "<" and ">"
//   "cwcs2_token_creation_time"  when the token was stored, seconds since 1970 (only when set)
//   "cwcs2_matrix_updated"       whether the matrix id must go out with the next ping (always written)
//   "cwcs2_reached_goals"        goal identifier -> true, for the goals already reported
//   "cookies"                    the service's cookie text, appended to later pings
//
// The file is read once per object, before its first use; a missing, truncated or corrupt file reads
// as nothing stored, and the next save replaces it. A failed write keeps the previous file; the
// values in memory carry on.
//
// Library queue only. Throws std::bad_alloc.

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

class CWCrossSelling2AttributesMatrix;

class CWCrossSelling2State {
public:
    // What a server answer calls for (receivedServerResponse).
    enum class ServerResponseAction { None = 0, SessionPing = 2, TokenPing = 3 };

    // A stored token is sent again after this many seconds, even unchanged.
    static constexpr double kTokenLifetimeSeconds = 86400;

    static std::filesystem::path statePath();

    void setAttributesMatrix(std::shared_ptr<CWCrossSelling2AttributesMatrix> matrix) {
        attributesMatrix_ = std::move(matrix);
    }
    const std::shared_ptr<CWCrossSelling2AttributesMatrix>& attributesMatrix() const noexcept {
        return attributesMatrix_;
    }

    void loadIfNeeded();
    void load();
    void save() const;

    // Whether the service has given this installation an id.
    bool areServerProvidedAttributesDefined();

    // A copy of `attributes` with "i" (the id, or null), "tk" (the token, or null) and, while the
    // matrix-updated flag is set, "mx" (the matrix's id; the flag is then cleared and saved).
    nlohmann::json attributesFromUserSettings(const nlohmann::json& attributes);

    // Applies a server answer: a new "i" is stored (SessionPing); a "tk" that is null or differs from
    // the stored token, while one is stored, calls for a TokenPing instead; "cookies" is stored. An
    // answer repeating the stored "i" calls for nothing, so that the session ping it answers does
    // not start another. Cookie text holding control characters is refused.
    ServerResponseAction receivedServerResponse(const nlohmann::json& answer);

    // Whether `token` should be stored and sent: it differs from the stored one, or that one is
    // older than kTokenLifetimeSeconds (or has no time).
    bool shouldReplaceTokenWith(std::string_view token);
    // Stores the cleaned token with the current time (process clock) and saves.
    void registerNotificationToken(std::string_view token);
    // `token` without blanks, "<" and ">".
    static std::string cleanTokenString(std::string_view token);

    bool wasGoalAlreadyReached(const std::string& goal);
    void markGoalAsReached(const std::string& goal);

    // The id (null when none), the token (empty when none) and the rest, as loaded or changed.
    const nlohmann::json& IDID() const noexcept { return IDID_; }
    const std::string& token() const noexcept { return token_; }
    double tokenCreationTime() const noexcept { return tokenCreationTime_; }
    const std::optional<std::string>& cookies() const noexcept { return cookies_; }
    bool wasMatrixDefinitionUpdated() const noexcept { return wasMatrixDefinitionUpdated_; }

private:
    bool isDifferentThanCurrentToken(const std::string& cleanToken) const;
    bool isCurrentTokenOutdated() const;

    nlohmann::json IDID_;
    std::string token_;
    double tokenCreationTime_ = 0;
    // Null until a goal is marked or a stored list is loaded.
    nlohmann::json goalsReached_;
    std::optional<std::string> cookies_;
    bool wasMatrixDefinitionUpdated_ = false;
    bool alreadyLoaded_ = false;
    std::shared_ptr<CWCrossSelling2AttributesMatrix> attributesMatrix_;
};
