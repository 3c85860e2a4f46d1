#pragma once
// A GoogleTest fixture with a running IcecastServer, skipped with the reason
// when icecast2 or ffmpeg is missing:
//
//   TEST_F(IcecastTest, PlaysALiveMount) {
//       icecast().startSource("/live.mp3");
//       ...
//   }
//
// Fixtures of other shapes do the same in their SetUp():
//   if (auto why = zkxtest::IcecastServer::unavailableReason(); !why.empty()) GTEST_SKIP() << why;

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/IcecastServer.h"

namespace zkxtest {

class IcecastTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = IcecastServer::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
        icecast_ = std::make_unique<IcecastServer>();
    }
    void TearDown() override { icecast_.reset(); }

    IcecastServer& icecast() { return *icecast_; }

private:
    std::unique_ptr<IcecastServer> icecast_;
};

}  // namespace zkxtest
