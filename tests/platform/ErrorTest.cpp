/*
 * Checks that an error keeps its domain, code and description, and that one without a description
 * builds its text from the other two.
 */
#include <gtest/gtest.h>

#include "platform/Error.h"
#include "platform/Utils.h"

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
        // Comparing the whole object shows that the description is the only entry, present even
        // when empty.
        EXPECT_EQ(error.userInfo, nlohmann::json({{"NSLocalizedDescription", c.description}}));
    }
}

TEST(Error, WithoutADescriptionSaysWhichErrorItIs) {
    // No user info is given, so the text must be composed from the domain and the code.
    platform::Error error{"Playlists", 3};
    EXPECT_EQ(error.localizedDescription(), "The operation couldn't be completed. (Playlists error 3.)");
}

}  // namespace
