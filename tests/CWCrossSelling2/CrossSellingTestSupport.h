#pragma once
// Helpers shared by the cross-selling tests: a home of the test's own (the library's folder lives in
// its caches), a chosen locale, time zone and screen, and a virtual clock on a summer day.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "CWCrossSelling2/CWCrossSelling2Files.h"
#include "platform/ScopedClock.h"
#include "platform/VirtualClock.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace cwcstest {

// 2024-07-03 09:46:40 UTC.
inline constexpr platform::Clock::WallTime kJulyDay{std::chrono::seconds(1720000000)};

class CrossSellingTest : public ::testing::Test {
protected:
    static std::filesystem::path libraryFile(const char* name) { return CWCrossSelling2Files::file(name); }

    zkxtest::TempDir home_;
    zkxtest::ScopedEnv homeEnv_{"ZKX_HOME", home_.path().c_str()};
    zkxtest::ScopedEnv messages_{"LC_MESSAGES", nullptr};
    zkxtest::ScopedEnv lang_{"LANG", nullptr};
    zkxtest::ScopedEnv all_{"LC_ALL", "en_GB.UTF-8"};
    zkxtest::ScopedEnv timeZone_{"TZ", "Europe/Paris"};
    zkxtest::ScopedEnv screen_{"ZKX_SCREEN_SIZE", "375x667"};
    std::shared_ptr<platform::VirtualClock> clock_ = std::make_shared<platform::VirtualClock>(kJulyDay);
    platform::ScopedClock useClock_{clock_};
};

}  // namespace cwcstest
