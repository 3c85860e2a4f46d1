#pragma once
// Small helpers for the entity tests: a scoped device time zone and the test
// scramble key.

#include <ctime>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/ScopedEnv.h"

namespace zkxtest {

// Sets the process's time zone (a TZ text) for the life of the object.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) : env_("TZ", tz) { tzset(); }

private:
    // Members end in reverse order: env_ restores TZ first, then the old
    // zone is read again.
    struct Retzset {
        ~Retzset() { tzset(); }
    } retzset_;
    ScopedEnv env_;
};

// A scramble key for tests only: 1024 characters and five multipliers.
inline nlohmann::json testObfuscationSettings() {
    std::string key;
    for (int i = 0; i < 1024; ++i) key.push_back(static_cast<char>(33 + (i * 37 + i / 7) % 94));
    return {{"key", key}, {"multipliers", {40503, 2654, 977, 31337, 1103}}};
}

}  // namespace zkxtest
