/*
 * Drives a location manager with positions from a fake provider and checks who hears of them: a
 * notification for the first position, and a home block that may be set before or after it.
 * Positions go in as latitude, longitude and accuracy but reach the block as longitude, latitude,
 * so the two orders must be kept apart. One test reads the shared manager from several threads
 * during updates. The last one checks that the constraint manager takes its code name from a
 * weakly held delegate.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ZKXDataProvider/ZKXConstraintManager.h"
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/ZKXLocationManager.h"
#include "platform/notifications/NotificationCenter.h"
#include "tests/support/FakeLocationProvider.h"
#include "tests/support/PlatformTestSupport.h"
#include "tests/support/QueryTestSupport.h"

namespace {

using Call = std::pair<double, double>;  // longitude, latitude

// Records what a manager announces. Both callbacks capture this, so a Watch has to stay where it
// was built: a copy would still count into the first object.
struct Watch {
    Watch() {
        token = platform::NotificationCenter::defaultCenter().addObserver(
            ZKXLocationManager::kLocationDidChangeNotification, [this](const auto&) { ++posted; });
        home = [this](double longitude, double latitude) { calls.emplace_back(longitude, latitude); };
    }
    int posted = 0;
    std::vector<Call> calls;
    ZKXLocationManager::HomeBlock home;
    platform::NotificationCenter::Token token;
};

TEST(ZKXLocationManager, FirstFixIsAnnouncedOnceAndCallsTheWaitingHomeBlock) {
    zkxtest::FakeLocationProviders providers;
    auto manager = ZKXLocationManager::create(providers.factory());
    Watch watch;
    EXPECT_FALSE(manager->locationInfoIsReady());
    EXPECT_EQ(manager->latitude(), 0.0f);
    manager->setHomeBlock(watch.home);  // before any position: waits
    EXPECT_TRUE(watch.calls.empty());

    manager->startUpdateLocation();
    EXPECT_EQ(providers.record().created, 1);
    EXPECT_EQ(providers.record().started, 1);
    EXPECT_EQ(providers.record().authorizationRequests, 1);
    EXPECT_EQ(providers.record().desiredAccuracy, 100);

    // One delivery does four things here: it stores the values as floats, makes the manager ready,
    // posts the notification and uses up the waiting block.
    ASSERT_TRUE(providers.deliver({{10, 20, 500}, {48.8566, 2.3522, 65}}));  // the last one counts
    EXPECT_TRUE(manager->locationInfoIsReady());
    EXPECT_TRUE(manager->hasLocationPermition());
    EXPECT_EQ(manager->latitude(), 48.8566f);
    EXPECT_EQ(manager->longitude(), 2.3522f);
    EXPECT_EQ(manager->horizontalAccuracy(), 65.0f);
    EXPECT_EQ(watch.posted, 1);
    EXPECT_EQ(watch.calls, (std::vector<Call>{{2.3522, 48.8566}}));  // longitude first, full precision

    // The block is still the one set at the start, but the first fix used it up, so its call count
    // stays at one.
    ASSERT_TRUE(providers.deliver({{40.4168, -3.7038, 30}}));  // later fixes only update the values
    EXPECT_EQ(manager->latitude(), 40.4168f);
    EXPECT_EQ(watch.posted, 1);
    EXPECT_EQ(watch.calls.size(), 1u);

    manager->startUpdateLocation();  // a position is known: nothing
    EXPECT_EQ(providers.record().created, 1);

    manager->setHomeBlock(watch.home);  // after the first fix: at once, with the stored values
    ASSERT_EQ(watch.calls.size(), 2u);
    // The block now gets the stored floats. -3.7038f widened to double differs from -3.7038, so
    // the expected pair needs the f suffix, unlike the earlier pair that came straight from the
    // fix.
    EXPECT_EQ(watch.calls[1], (Call{-3.7038f, 40.4168f}));
    manager->setHomeBlock(nullptr);
    EXPECT_EQ(watch.calls.size(), 2u);
}

// A late block is called at once with the stored {2, 1} and still waits for a fix, so the second
// delivery calls it with {5, 4}. That uses it up, and the third stays silent. Small whole numbers
// are exact as floats, so no suffix is needed.
TEST(ZKXLocationManager, AHomeBlockSetAfterTheFirstFixIsCalledByTheNextOneToo) {
    zkxtest::FakeLocationProviders providers;
    auto manager = ZKXLocationManager::create(providers.factory());
    Watch watch;
    manager->startUpdateLocation();
    ASSERT_TRUE(providers.deliver({{1, 2, 3}}));
    manager->setHomeBlock(watch.home);
    ASSERT_TRUE(providers.deliver({{4, 5, 6}}));
    ASSERT_TRUE(providers.deliver({{7, 8, 9}}));
    EXPECT_EQ(watch.calls, (std::vector<Call>{{2, 1}, {5, 4}}));
}

TEST(ZKXLocationManager, FixesAtZeroFailuresAndEmptyLists) {
    {
        zkxtest::FakeLocationProviders providers;
        auto manager = ZKXLocationManager::create(providers.factory());
        Watch watch;
        manager->startUpdateLocation();
        // A failure neither makes the manager ready nor posts, which is why the next start creates
        // a second provider.
        ASSERT_TRUE(providers.fail());
        EXPECT_FALSE(manager->locationInfoIsReady());
        EXPECT_EQ(watch.posted, 0);
        manager->startUpdateLocation();  // no position yet: a new provider
        EXPECT_EQ(providers.record().created, 2);
        // Readiness does not depend on the values: a fix at 0, 0 is announced like another, yet
        // hasLocationPermition answers false for it.
        ASSERT_TRUE(providers.deliver({{0, 0, 5}}));
        EXPECT_TRUE(manager->locationInfoIsReady());
        EXPECT_FALSE(manager->hasLocationPermition());
        EXPECT_EQ(watch.posted, 1);
    }
    {
        zkxtest::FakeLocationProviders providers;
        auto manager = ZKXLocationManager::create(providers.factory());
        Watch watch;
        manager->setHomeBlock(watch.home);
        manager->startUpdateLocation();
        ASSERT_TRUE(providers.deliver({{5, 6, 7}}));
        ASSERT_TRUE(providers.deliver({}));  // an empty list stores zeros
        EXPECT_EQ(manager->latitude(), 0.0f);
        EXPECT_EQ(manager->horizontalAccuracy(), 0.0f);
        EXPECT_TRUE(manager->locationInfoIsReady());
    }
}

// Run under ThreadSanitizer: catalogue readers on other threads while the
// main thread stores new positions.
TEST(ZKXLocationManager, ReadersOnOtherThreadsDuringUpdates) {
    zkxtest::QueryHome home;
    home.location().startUpdateLocation();
    std::atomic<bool> done{false};
    std::atomic<int> labels{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            while (!done) {
                auto& location = ZKXLocationManager::sharedManager();
                // Being ready does not rule out a latitude of 0, as the empty list above shows, so
                // both are tested before the lookup.
                if (location.locationInfoIsReady() && location.latitude() != 0) {
                    if (ZKXDataProvider::cityAndFrequencyById(2)) ++labels;
                }
                (void)location.hasLocationPermition();
                (void)location.horizontalAccuracy();
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        const bool glasgow = i % 2 == 0;
        // The loop index travels as the accuracy, so the value left at the end identifies the last
        // delivery, 199.
        ASSERT_TRUE(home.providers().deliver(
            {{glasgow ? 55.8642 : 51.5074, glasgow ? -4.2518 : -0.1278, static_cast<double>(i)}}));
    }
    // The 200 deliveries may be over before a reader has run, so wait for one successful lookup.
    // Only then set done, and before join, which would otherwise wait forever.
    EXPECT_TRUE(platformtest::waitFor([&] { return labels > 0; }));
    done = true;
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(home.location().horizontalAccuracy(), 199.0f);
}

class CodeNameDelegate : public ZKXConstraintDelegate {
public:
    std::string getAppCodeName() override { return "zirizorevu"; }
};

TEST(ZKXConstraintManager, AnswersTheDelegatesCodeName) {
    auto& manager = ZKXConstraintManager::sharedInstance();
    // A client of the service in name only: it has no session of its own.
    EXPECT_EQ(manager.sessionManager(), nullptr);
    manager.setDelegate({});
    EXPECT_EQ(manager.appCodeName(), "");
    {
        // This is the test's only strong reference. It ends with the block, so the checks after it
        // see an expired delegate.
        auto delegate = std::make_shared<CodeNameDelegate>();
        manager.setDelegate(delegate);
        EXPECT_EQ(manager.delegate(), delegate);
        EXPECT_EQ(manager.appCodeName(), "zirizorevu");
    }
    // Held weakly: once the delegate is gone there is no name.
    EXPECT_EQ(manager.delegate(), nullptr);
    EXPECT_EQ(manager.appCodeName(), "");
}

}  // namespace
