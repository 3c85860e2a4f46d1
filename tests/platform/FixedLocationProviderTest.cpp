/*
 * Checks a location source that reports one configured position instead of measuring it. The text
 * comes from an environment variable or, failing that, from a stored setting, and is parsed as
 * latitude and longitude. Starting the provider only queues the answer; the delegate hears of a
 * position or a failure once the main queue runs. The tests therefore start, check that nothing
 * has come, run the loop until idle and then look at what was recorded.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/device/FixedLocationProvider.h"
#include "platform/runloop/RunLoop.h"
#include "platform/storage/SettingsStore.h"
#include "platform/testing/ScopedSettingsForTesting.h"
#include "tests/support/PlatformTestSupport.h"
#include "tests/support/ScopedEnv.h"

namespace {

using platform::FixedLocationProvider;
using platform::Location;

struct Recorder : platform::LocationProviderDelegate {
    // Claims every optional method, so that a provider that asks first gets a yes for both
    // callbacks.
    bool respondsToSelector(std::string_view) const override { return true; }
    void locationManager(platform::LocationProvider&, const std::vector<Location>& locations) override {
        updates.push_back(locations);
    }
    void locationManager(platform::LocationProvider&, const platform::Error& error) override {
        failures.push_back(error);
    }
    std::vector<std::vector<Location>> updates;
    std::vector<platform::Error> failures;
};

TEST(FixedLocationProvider, ParsesLatitudeCommaLongitude) {
    struct Case {
        const char* text;
        std::optional<std::pair<double, double>> position;
    };
    // The limits themselves are allowed: 90 and -180 pass, 90.1 and 180.5 do not. Spaces around a
    // number and a plus sign are accepted, a third number is not. Texts for not-a-number and for
    // values too large for a double are refused as well.
    const Case cases[] = {
        {"48.8566,2.3522", std::pair{48.8566, 2.3522}},
        {" -33.9 , +151.2 ", std::pair{-33.9, 151.2}},
        {"90,-180", std::pair{90.0, -180.0}},
        {"0,0", std::pair{0.0, 0.0}},
        {"90.1,0", std::nullopt},
        {"0,180.5", std::nullopt},
        {"48.8566", std::nullopt},
        {"48.8566,2.3522,7", std::nullopt},
        {"north,east", std::nullopt},
        {"nan,0", std::nullopt},
        {"1e999,0", std::nullopt},
        {",", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = FixedLocationProvider::parse(c.text);
        // Must stop the test on a mismatch, since the expected position is dereferenced below
        // whenever parsing succeeded.
        ASSERT_EQ(parsed.has_value(), c.position.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->latitude, c.position->first);
            EXPECT_EQ(parsed->longitude, c.position->second);
        }
    }
}

TEST(FixedLocationProvider, DeliversTheConfiguredPositionOnTheMainQueue) {
    platform::ScopedSettingsForTesting settings;
    // Captures the log across all rows; the row with the bad text is looked for at the end.
    platformtest::CapturedLog log;
    struct Case {
        const char* environment;
        const char* setting;
        std::optional<double> latitude;
    };
    const Case cases[] = {
        {"1.5,2.5", "3.5,4.5", 1.5},       // the environment first
        {nullptr, "3.5,4.5", 3.5},         // then the setting
        {"bad", "3.5,4.5", 3.5},           // an invalid text is skipped
        {nullptr, nullptr, std::nullopt},  // none: a failure
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment ? c.environment : "(unset)");
        zkxtest::ScopedEnv env(FixedLocationProvider::kEnvironmentVariable, c.environment);
        if (c.setting) {
            platform::SettingsStore::standard().setObject(FixedLocationProvider::kLocationSettingKey,
                                                          c.setting);
        } else {
            // The store outlives a row, so the setting of the row before would otherwise still be
            // found.
            platform::SettingsStore::standard().removeObject(FixedLocationProvider::kLocationSettingKey);
        }
        auto recorder = std::make_shared<Recorder>();
        FixedLocationProvider provider;
        provider.setDelegate(recorder);
        // The accuracy asked for comes back as the position's horizontal accuracy, checked below.
        provider.setDesiredAccuracy(100);
        provider.requestWhenInUseAuthorization();
        provider.startUpdatingLocation();
        EXPECT_TRUE(recorder->updates.empty() &&
                    recorder->failures.empty());  // not before the main queue runs
        EXPECT_TRUE(platform::RunLoop::runUntilIdle());
        if (c.latitude) {
            // One start gives one update with one position. The sizes are asserted before
            // indexing, as an empty list would be read out of bounds.
            ASSERT_EQ(recorder->updates.size(), 1u);
            ASSERT_EQ(recorder->updates[0].size(), 1u);
            EXPECT_EQ(recorder->updates[0][0].latitude, *c.latitude);
            EXPECT_EQ(recorder->updates[0][0].horizontalAccuracy, 100);
            EXPECT_TRUE(recorder->failures.empty());
        } else {
            EXPECT_TRUE(recorder->updates.empty());
            ASSERT_EQ(recorder->failures.size(), 1u);
            EXPECT_EQ(recorder->failures[0].domain, FixedLocationProvider::kErrorDomain);
        }
    }
    // A refused text is not passed over in silence: the log names the variable and repeats the
    // text.
    EXPECT_NE(log.text().find("ZKX_LOCATION is not \"LAT,LON\": bad"), std::string::npos) << log.text();
}

TEST(FixedLocationProvider, ADestroyedProviderDeliversNothing) {
    platform::ScopedSettingsForTesting settings;
    zkxtest::ScopedEnv env(FixedLocationProvider::kEnvironmentVariable, "1,2");
    // The test keeps the recorder alive past the provider, so an empty record means that the
    // queued delivery was dropped, not that its receiver was gone.
    auto recorder = std::make_shared<Recorder>();
    {
        FixedLocationProvider provider;
        provider.setDelegate(recorder);
        provider.startUpdatingLocation();
    }
    // The provider was destroyed after it started but before the queue ran, so work still waiting
    // there must not reach back into it.
    EXPECT_TRUE(platform::RunLoop::runUntilIdle());
    EXPECT_TRUE(recorder->updates.empty());
}

}  // namespace
