#pragma once
// Sets the process's time zone (a TZ text) for the life of the object, and the earlier one back
// afterwards. Create and destroy it on the test's thread while no other thread reads local times.

#include <ctime>

#include "tests/support/ScopedEnv.h"

namespace zkxtest {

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

}  // namespace zkxtest
