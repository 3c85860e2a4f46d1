#include <gtest/gtest.h>

#include "platform/Error.h"
#include "platform/Utils.h"
#include "platform/device/Version.h"

namespace {

TEST(Utils, ErrorWithDomainCarriesDomainCodeAndDescription) {
    struct Case {
        const char* domain;
        long code;
        const char* description;
    };
    const Case cases[] = {
        {"Playlists", 0, "Unsupported contentType audio/x-unknown"},
        {"ZKXNetwork", -1009, "The Internet connection appears to be offline."},
        {"", 42, ""},  // a missing description stays an empty text
    };
    for (const auto& c : cases) {
        platform::Error error = Utils::errorWithDomain(c.domain, c.code, c.description);
        EXPECT_EQ(error.domain, c.domain);
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.localizedDescription(), c.description);
        EXPECT_EQ(error.userInfo, nlohmann::json({{"NSLocalizedDescription", c.description}}));
    }
}

TEST(Error, WithoutADescriptionSaysWhichErrorItIs) {
    platform::Error error{"Playlists", 3};
    EXPECT_EQ(error.localizedDescription(), "The operation couldn't be completed. (Playlists error 3.)");
}

TEST(Version, OnlyAFoundationVersionAbove1299IsOs10OrLater) {
    const std::pair<double, bool> cases[] = {
        {1349, true},      // OS 10.3
        {1300, true},      // the first of OS 10
        {1299.9, false},   // rounded down first
        {1299, false},     // OS 9
        {1047.25, false},  // OS 7
        {0, false},        // no version at all
    };
    for (const auto& [foundationVersion, os10] : cases)
        EXPECT_EQ(Version::isIOSVersionGreaterThanOrEqualiOS10(foundationVersion), os10) << foundationVersion;
    // This build answers as the device of its Foundation version, an OS 10 one.
    EXPECT_EQ(Version::kFoundationVersionNumber, 1349);
    EXPECT_TRUE(Version::isIOSVersionGreaterThanOrEqualiOS10());
}

}  // namespace
