#pragma once
// Stations whose streams have the addresses a test gives, stored scrambled as
// the packaged catalogue stores them. Create a StationCatalogue first in a
// test, on the test's thread.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZKXDataProvider/Obfuscation.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "platform/testing/ScopedSettingsForTesting.h"
#include "tests/support/DatabaseTestSupport.h"

namespace zkxtest {

struct TestStation {
    std::int64_t id;
    // In rank order; stream i gets the identifier id * 100 + i, or streamIDs[i] when given.
    std::vector<std::string> addresses;
    std::vector<std::int64_t> streamIDs = {};
};

// Adds `stations` to the catalogue file `file` (the packaged one, before the
// working copy is made from it).
inline void addStations(const std::filesystem::path& file, const std::vector<TestStation>& stations) {
    const auto key = ObfuscationKey::deploymentKey();
    ASSERT_TRUE(key.has_value());
    for (const auto& station : stations) {
        execute(file, "INSERT INTO radio(id, ord, name, hidden) VALUES (?, 1, 'Test FM', 0)", {station.id});
        for (size_t i = 0; i < station.addresses.size(); ++i) {
            const std::int64_t stream = i < station.streamIDs.size()
                                            ? station.streamIDs[i]
                                            : station.id * 100 + static_cast<std::int64_t>(i);
            execute(
                file, "INSERT INTO stream(id, radio, quality, url, rank) VALUES (?, ?, 128, ?, ?)",
                {stream, station.id, Obfuscation::obfuscate(station.addresses[i], station.id, stream, *key),
                 static_cast<std::int64_t>(i + 1)});
        }
    }
}

// The stations in a home of the test's own, with its settings store and
// database wrapper.
class StationCatalogue {
public:
    explicit StationCatalogue(const std::vector<TestStation>& stations) {
        addStations(home_.packagedFile(), stations);
        database_ = std::make_unique<ZKXDatabaseWrapper::ScopedSharedInstanceForTesting>();
    }

    std::filesystem::path workingFile() const { return home_.workingFile(); }

private:
    CatalogueHome home_;
    platform::ScopedSettingsForTesting settings_;
    std::unique_ptr<ZKXDatabaseWrapper::ScopedSharedInstanceForTesting> database_;
};

}  // namespace zkxtest
