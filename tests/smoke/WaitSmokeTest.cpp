// The tests' one wait: a probe that throws or answers "no" is asked again until the deadline, whose
// error says what was waited for and what the last probe saw; GiveUp ends the wait at once.

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "tests/support/Wait.h"

namespace {

using namespace std::chrono_literals;

TEST(Wait, AFailedProbeIsNotYetAndTheDeadlineSaysWhatTheLastProbeSaw) {
    int asked = 0;
    zkxtest::waitUntil(
        "the third answer", 10s,
        [&](std::string&) {
            if (++asked < 3) throw std::runtime_error("no answer");
            return true;
        },
        1ms);
    EXPECT_EQ(asked, 3);

    try {
        zkxtest::waitUntil("a status", 100ms, [&](std::string& seen) {
            seen = "HTTP 503";
            return false;
        });
        ADD_FAILURE() << "the wait held";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("for a status;"), std::string::npos) << message;
        EXPECT_NE(message.find("the last probe saw: HTTP 503"), std::string::npos) << message;
    }

    asked = 0;
    EXPECT_THROW(zkxtest::waitUntil("an exited program", 10s,
                                    [&]() -> bool {
                                        ++asked;
                                        throw zkxtest::GiveUp("it exited");
                                    }),
                 zkxtest::GiveUp);
    EXPECT_EQ(asked, 1);
}

}  // namespace
