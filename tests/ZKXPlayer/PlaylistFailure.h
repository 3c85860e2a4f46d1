#pragma once
// What a playlist call threw, for tests that compare failures in tables.
// Whatever is thrown must be of the Playlists domain.

#include <gtest/gtest.h>

#include <string>

#include "ZKXPlayer/Exception.h"

namespace zkxtest {

struct PlaylistFailure {
    int code = -1;  // -1: nothing was thrown
    std::string domain;
    std::string message;
};

template <typename Call>
PlaylistFailure playlistFailureOf(Call call) {
    try {
        call();
    } catch (const ZKX::Exception& e) {
        EXPECT_STREQ(e.domainName(), "ExceptionDomainPlaylists");
        return {e.code(), e.domainName(), e.message()};
    }
    return {};
}

}  // namespace zkxtest
