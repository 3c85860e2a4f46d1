#pragma once
// A home of the test's own for the query tests: the packaged catalogue in a
// temporary home and resource folder, settings stores of its own, a fresh
// shared database wrapper, and a shared location manager whose positions the
// test delivers. Create it first in a test, on the test's thread.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "ZKXDataProvider/ZKXLocationManager.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "platform/runloop/RunLoop.h"
#include "platform/testing/ScopedSettingsForTesting.h"
#include "tests/support/DatabaseTestSupport.h"
#include "tests/support/FakeLocationProvider.h"
#include "tests/support/ScopedEnv.h"

namespace zkxtest {

class QueryHome {
public:
    QueryHome() { location_ = std::make_unique<ZKXLocationManager::ScopedSharedManagerForTesting>(manager_); }

    const CatalogueHome& catalogue() const { return catalogue_; }
    std::filesystem::path workingFile() const { return catalogue_.workingFile(); }
    ZKXLocationManager& location() { return *manager_; }
    FakeLocationProviders& providers() { return providers_; }

    // Starts the shared location manager and hands it one position.
    void locateAt(double latitude, double longitude) {
        manager_->startUpdateLocation();
        ASSERT_TRUE(providers_.deliver({{latitude, longitude, 10}}));
    }

private:
    CatalogueHome catalogue_;
    // The device's region is the United States unless a test says otherwise.
    ScopedEnv lcAll_{"LC_ALL", nullptr};
    ScopedEnv lcMessages_{"LC_MESSAGES", nullptr};
    ScopedEnv lang_{"LANG", "en_US.UTF-8"};
    platform::ScopedSettingsForTesting settings_;
    ZKXDatabaseWrapper::ScopedSharedInstanceForTesting database_;
    FakeLocationProviders providers_;
    std::shared_ptr<ZKXLocationManager> manager_ = ZKXLocationManager::create(providers_.factory());
    std::unique_ptr<ZKXLocationManager::ScopedSharedManagerForTesting> location_;
};

template <class Entity>
std::vector<std::int64_t> idsOf(const std::vector<std::shared_ptr<Entity>>& entities) {
    std::vector<std::int64_t> ids;
    for (const auto& entity : entities) ids.push_back(entity->objectID().value_or(-1));
    return ids;
}

// Runs the main queue until `received` holds a value (at most ten seconds).
template <class T>
bool waitForMain(const std::optional<T>& received) {
    return platform::RunLoop::runUntil([&] { return received.has_value(); }, std::chrono::seconds(10));
}

}  // namespace zkxtest
