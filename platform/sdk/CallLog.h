#pragma once
// The record of every call the application makes into an outside SDK's stand-in: which SDK, which
// operation, its arguments and when (seconds on the process clock since the log began). With a file
// attached (`--sdk-log FILE`) every call is written there as one JSON line
// ({"t":..,"sdk":..,"call":..,"args":{..}}), the file made with mode 0600. Only a log made with
// Keep::Calls holds its calls for calls() and names(), as tests and the tools that print them ask: the
// application's log, with no file, makes nothing of a call, so a long run does not grow with them.
//
// Token-like values never reach the log: an argument whose name holds "token", "key", "secret" or
// "password" (at any depth) is recorded as "<redacted>".
//
// Thread-safe. Nothing throws but std::bad_alloc.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SharedInstance.h"
#include "platform/runloop/Clock.h"

namespace sdk {

struct Call {
    double time = 0;
    std::string sdk;
    std::string name;
    nlohmann::json arguments;
};

class CallLog {
public:
    enum class Keep { Nothing, Calls };

    explicit CallLog(Keep keep = Keep::Nothing);
    ~CallLog();
    CallLog(const CallLog&) = delete;
    CallLog& operator=(const CallLog&) = delete;

    static std::shared_ptr<CallLog> shared();
    using ScopedSharedForTesting = platform::SharedInstance<CallLog>::ScopedReplacement;

    void record(std::string_view sdk, std::string_view name,
                nlohmann::json arguments = nlohmann::json::object());

    // The calls recorded, in order; none unless the log keeps its calls.
    std::vector<Call> calls() const;
    // The names of the calls made to `sdk`, in order.
    std::vector<std::string> names(std::string_view sdk) const;
    void clear();

    // Writes every later call to `file` too (created or emptied, mode 0600); answers the error text
    // when it cannot be opened.
    std::optional<std::string> writeTo(const std::filesystem::path& file);

    // `arguments` with every token-like value replaced.
    static nlohmann::json redacted(const nlohmann::json& arguments);
    // The JSON line of a call (without the line end).
    static std::string line(const Call& call);

private:
    const platform::Clock::TimePoint start_;
    const Keep keep_;
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    std::FILE* file_ = nullptr;
};

}  // namespace sdk
