#pragma once
// What more than one screen test knows of the world outside: places and stations of the packaged
// catalogue, and the web service's paths they answer.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"

namespace screenstest {

// The United States (browsed by states) and its state California.
inline constexpr std::int64_t kUnitedStates = 2;
inline constexpr std::int64_t kCalifornia = 201;
inline constexpr std::int64_t kWnyc = 18;
inline constexpr std::int64_t kKexp = 21;
inline constexpr std::int64_t kGrooveSalad = 22;

inline constexpr const char* kEpisodesPath = "/api/v2/kestar/podcasts/podcast-episodes";

// A country of the test's own in the working catalogue, code "xt", with `stations` stations in
// order: "Station <n>" with n from 1, every tenth "Café <n>", and station 5 hidden. Answers the
// country's identifier; station n has the identifier kLongCountryFirstStation + n - 1.
inline constexpr std::int64_t kLongCountry = 9100;
inline constexpr std::int64_t kLongCountryFirstStation = 910000;
inline std::int64_t addLongCountry(int stations) {
    auto& catalogue = ZKXDatabaseWrapper::sharedInstance();
    EXPECT_TRUE(catalogue.executeUpdate("INSERT INTO country(id, name, code) VALUES (?, 'Longland', 'xt')",
                                        {kLongCountry}));
    catalogue.executeTransaction([stations](ZKXDatabase& db, bool& rollback) {
        for (int n = 1; n <= stations && !rollback; ++n) {
            const std::string name = (n % 10 == 0 ? "Café " : "Station ") + std::to_string(n);
            rollback =
                !db.executeUpdate("INSERT INTO radio(id, ord, country, name, hidden) VALUES (?, ?, ?, ?, ?)",
                                  {kLongCountryFirstStation + n - 1, std::int64_t{n}, kLongCountry, name,
                                   std::int64_t{n == 5 ? 1 : 0}});
        }
        EXPECT_FALSE(rollback) << db.lastErrorMessage();
    });
    return kLongCountry;
}

}  // namespace screenstest
