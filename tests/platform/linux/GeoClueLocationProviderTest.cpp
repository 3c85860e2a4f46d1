#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/device/FixedLocationProvider.h"
#include "platform/linux/GeoClueLocationProvider.h"
#include "platform/runloop/RunLoop.h"
#include "platform/testing/ScopedSettingsForTesting.h"
#include "tests/platform/linux/TestGeoClue.h"
#include "tests/support/PlatformTestSupport.h"
#include "tests/support/ScopedEnv.h"

// These tests run on a bus of their own (dbus-run-session, see tests/CMakeLists.txt), which stands
// for the system bus too.
namespace {

using namespace std::chrono_literals;
using platform::GeoClueLocationProvider;
using platform::Location;
using zkxtest::TestGeoClue;

// What a provider told its delegate.
class Recorder : public platform::LocationProviderDelegate {
public:
    void locationManager(platform::LocationProvider&,
                         const std::vector<Location>& didUpdateLocations) override {
        // Appends, so the list holds every position told so far and its size counts them across
        // updates.
        for (const auto& location : didUpdateLocations) locations.push_back(location);
    }
    void locationManager(platform::LocationProvider&, const platform::Error& didFailWithError) override {
        failures.push_back(didFailWithError);
    }
    // Claims every optional operation, so nothing is held back from the recorder for lack of an
    // answer.
    bool respondsToSelector(std::string_view) const override { return true; }

    std::vector<Location> locations;
    std::vector<platform::Error> failures;
};

class GeoClueLocationProviderTest : public ::testing::Test {
protected:
    // A provider asking for 100 m, as the location manager does, started.
    void start() {
        // The delegate and the accuracy are set before the start, so the first position has a
        // receiver and the service is asked for the right level.
        provider_->setDelegate(recorder_);
        provider_->setDesiredAccuracy(100);
        provider_->requestWhenInUseAuthorization();
        provider_->startUpdatingLocation();
    }
    bool waitFor(const std::function<bool()>& condition) {
        return platform::RunLoop::runUntil(condition, platform::RunLoop::scaledTimeout(10s));
    }

    // The test's bus is the system bus too.
    zkxtest::ScopedEnv systemBus_{"DBUS_SYSTEM_BUS_ADDRESS", std::getenv("DBUS_SESSION_BUS_ADDRESS")};
    std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
    // Members are built in order and destroyed in reverse: the provider is created once the bus
    // address is in place, and goes before the recorder and the address do.
    std::unique_ptr<GeoClueLocationProvider> provider_ = std::make_unique<GeoClueLocationProvider>();
};

TEST_F(GeoClueLocationProviderTest, TheServicesPositionsReachTheDelegateUntilTheProviderGoes) {
    // The service must be on the bus before start(); without one the provider reports a failure,
    // as the "no service" case below shows.
    TestGeoClue geoclue(Location{48.8566, 2.3522, 25});
    start();
    ASSERT_TRUE(waitFor([&] { return recorder_->locations.size() == 1; })) << "no position arrived";
    EXPECT_EQ(recorder_->locations[0].latitude, 48.8566);
    EXPECT_EQ(recorder_->locations[0].longitude, 2.3522);
    EXPECT_EQ(recorder_->locations[0].horizontalAccuracy, 25);
    ASSERT_EQ(geoclue.clients().size(), 1u);
    EXPECT_EQ(geoclue.clients()[0].desktopId, "orbelin");
    // The 100 m set in start() becomes level 6, the same pair as in the table of the last test.
    EXPECT_EQ(geoclue.clients()[0].accuracyLevel, 6u) << "street level for 100 m";
    EXPECT_TRUE(geoclue.clients()[0].started);

    // The same client gets the new position without another start().
    geoclue.moveTo({45.764, 4.8357, 40});
    ASSERT_TRUE(waitFor([&] { return recorder_->locations.size() == 2; })) << "the move did not arrive";
    EXPECT_EQ(recorder_->locations[1].latitude, 45.764);
    EXPECT_TRUE(recorder_->failures.empty());

    // Gone, it tells nothing more: its bus thread has ended with it.
    provider_.reset();
    geoclue.moveTo({43.2965, 5.3698, 40});
    // Runs anything still queued, so that a late position would be counted. The test holds the
    // recorder itself, so it can be read after the provider is gone.
    ASSERT_TRUE(platform::RunLoop::runUntilIdle());
    EXPECT_EQ(recorder_->locations.size(), 2u);
}

TEST_F(GeoClueLocationProviderTest, ARefusalANoServiceAndNoBusAreFailuresWithTheirReason) {
    struct Case {
        const char* name;
        bool refusingService;
        std::optional<std::string> systemBus;  // none: the test's bus
        // Only a part of the description, looked up with find(), so the provider may word the rest
        // as it likes.
        const char* reason;
    };
    const Case cases[] = {
        {"refused", true, std::nullopt, "org.freedesktop.DBus.Error.AccessDenied: 'orbelin' disallowed"},
        {"no service", false, std::nullopt, "GetClient: org.freedesktop.DBus.Error.ServiceUnknown"},
        {"no bus", false, "unix:path=/nonexistent/bus", "no system bus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before geoclue and therefore destroyed after it; an empty optional leaves the
        // fixture's address in force.
        std::optional<zkxtest::ScopedEnv> bus;
        if (c.systemBus) bus.emplace("DBUS_SYSTEM_BUS_ADDRESS", c.systemBus->c_str());
        std::optional<TestGeoClue> geoclue;
        // The nullopt goes to TestGeoClue's constructor, giving a service that is present but has
        // no position and refuses. Without the emplace there is no service on the bus at all.
        if (c.refusingService) geoclue.emplace(std::nullopt);
        // A fresh recorder for each case, so that the count of one failure below belongs to this
        // case alone.
        recorder_ = std::make_shared<Recorder>();
        provider_ = std::make_unique<GeoClueLocationProvider>();
        start();
        ASSERT_TRUE(waitFor([&] { return !recorder_->failures.empty(); })) << "no failure was told";
        // Lets a second report of the same failure arrive before the exact count is taken.
        ASSERT_TRUE(platform::RunLoop::runUntilIdle());
        ASSERT_EQ(recorder_->failures.size(), 1u);
        EXPECT_EQ(recorder_->failures[0].domain, platform::FixedLocationProvider::kErrorDomain);
        EXPECT_NE(recorder_->failures[0].localizedDescription().find(c.reason), std::string::npos)
            << recorder_->failures[0].localizedDescription();
        EXPECT_TRUE(recorder_->locations.empty());
        // provider_ is a member and would outlive this round; it is ended here, while the round's
        // bus address and service still exist.
        provider_.reset();
    }
}

TEST(GeoClueLocationProvider, TheDesktopsProviderIsAPositionSetByHandWhenThereIsOne) {
    platform::ScopedSettingsForTesting settings;
    {
        zkxtest::ScopedEnv location("ZKX_LOCATION", "48.8566,2.3522");
        auto provider = GeoClueLocationProvider::makeDesktopProvider();
        // The cast gives null for any other kind of provider, so this checks the type that was
        // chosen.
        EXPECT_TRUE(dynamic_cast<platform::FixedLocationProvider*>(provider.get()));
    }
    // The address set by hand ended with the block above; the variable is cleared here as well, in
    // case the environment running the tests has one.
    zkxtest::ScopedEnv none("ZKX_LOCATION", nullptr);
    auto provider = GeoClueLocationProvider::makeDesktopProvider();
    EXPECT_TRUE(dynamic_cast<GeoClueLocationProvider*>(provider.get()));

    // The pairs sit on the edges of the ranges, whose upper bounds are inclusive: 100 m still
    // gives 6 and 101 m gives 5, 15000 m gives 4 and 15001 m gives 1. Zero metres asks for the
    // finest level, 8, just as 5 m does.
    const std::pair<double, std::uint32_t> levels[] = {{5, 8},    {10, 8},    {100, 6},   {101, 5},
                                                       {1000, 5}, {15000, 4}, {15001, 1}, {0, 8}};
    for (const auto& [metres, level] : levels)
        EXPECT_EQ(GeoClueLocationProvider::accuracyLevel(metres), level) << metres;
}

}  // namespace
