#pragma once
// The rating prompt's stored values in the standard settings store: where the prompt stands and the
// session of the last prompt. Writes are stored at once (ZKUDefaults::setUserDefaultWithObject).
//
// Class operations only. Any thread, as the settings store. Nothing throws but std::bad_alloc.

#include <cstdint>

class AppRater {
public:
    static constexpr const char* kAppRaterStateKey = "k_ad_App_Rater_State";
    static constexpr const char* kLastAppRaterSessionKey = "k_ad_Last_App_Rater_Session";

    // The prompt moves only forward: from asking whether the user enjoys the application to asking
    // for a rating, and to done (straight from the first when the user does not enjoy it).
    enum State : std::int64_t { AskEnjoy = 0, AskRate = 1, Done = 2 };

    AppRater() = delete;

    // AskEnjoy when nothing is stored; a stored value outside the three states is answered as it is.
    static std::int64_t appRaterState();
    static void setAppRaterState(std::int64_t state);
    // 1 when nothing is stored.
    static std::int64_t lastAppRaterSession();
    static void setLastAppRaterSession(std::int64_t session);
};
