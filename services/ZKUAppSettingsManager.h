#pragma once
// The app settings from the web service ("app-settings"): asked for at launch when the last answer
// is eight hours old or more (or none ever came), and then every eight hours while the process
// runs. The rating prompt's settings of the answer's "settings" ("rater.enabled",
// "rater.minimum_sessions", "rater.zapping_count") are stored in the settings store, where the
// rating prompt reads them; a key the answer lacks, holds as null or with a value of the wrong
// type leaves the stored value as it was. Every answer records its time; a failed request changes
// nothing.
//
// Threads: main queue only; the timer and the answers run on the main queue. The shared instance
// lives for the process. Throws std::bad_alloc and what the web-service client throws when a
// request cannot be started.

#include <chrono>
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "platform/SharedInstance.h"
#include "platform/runloop/Timer.h"

class ZKUAppSettingsManager : public std::enable_shared_from_this<ZKUAppSettingsManager> {
public:
    static constexpr std::chrono::seconds kRequestInterval{28800};

    static std::shared_ptr<ZKUAppSettingsManager> sharedInstance();
    using ScopedSharedInstanceForTesting = platform::SharedInstance<ZKUAppSettingsManager>::ScopedReplacement;

    // Asks now when due, and starts the repeating request timer.
    void requestAppSettings();
    // Sends the request.
    void makeRequest();

private:
    // Stores the rating prompt's values of an answer and the time of the answer.
    static void storeAnswer(const nlohmann::json& answer);

    platform::Timer timer_;
};
