// The sign-in and registration forms' check: its five steps at their boundaries and in their order,
// and the alert a failure shows.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "screens/account/LoginFormCheck.h"
#include "tests/support/app/AppEnvironment.h"

namespace {

const std::string kFillIn = "Please fill in all fields";
const std::string kShort = "The password must have at least 5 characters";
const std::string kInvalid = "Invalid email";
const std::string kOffline = "Something wrong happened!!! Please try again";

TEST(LoginFormCheckTest, TheFirstFailingStepDecides) {
    app::test::AppEnvironment env;
    const struct {
        std::vector<std::string> extra;  // required fields besides the e-mail and the password
        std::string email;
        std::string password;
        std::optional<std::string> failure;
    } cases[] = {
        {{}, "ada@example.org", "12345", std::nullopt},
        {{}, "ada@example.org", "1234", kShort},
        // Characters, not bytes: four two-byte letters are still four.
        {{}, "ada@example.org", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", kShort},
        {{}, "ada@example.org", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", std::nullopt},
        {{}, "ada@example", "12345", kInvalid},
        {{}, "ada.example.org", "12345", kInvalid},
        {{}, "@.", "12345", std::nullopt},
        {{}, "", "12345", kFillIn},
        {{}, "ada@example.org", "", kFillIn},
        // A short password is named before a bad e-mail, an empty field before both.
        {{}, "ada", "1", kShort},
        {{""}, "ada", "1", kFillIn},
        {{"Ada"}, "ada@example.org", "12345", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.email + " / " + c.password);
        auto required = c.extra;
        required.push_back(c.email);
        required.push_back(c.password);
        EXPECT_EQ(LoginFormCheck::failure(required, c.email, c.password), c.failure);
    }

    // Without a network a well-formed input is not sent: the service would never see it. A bad one
    // is still named first.
    env.network().set(platform::NetworkStatus::NotReachable);
    EXPECT_EQ(LoginFormCheck::failure({"ada@example.org", "12345"}, "ada@example.org", "12345"), kOffline);
    EXPECT_EQ(LoginFormCheck::failure({"ada@example.org", "1234"}, "ada@example.org", "1234"), kShort);
}

TEST(LoginFormCheckTest, AFailureShowsAnErrorAlertAndAPassShowsNothing) {
    app::test::AppEnvironment env;
    EXPECT_TRUE(LoginFormCheck::passes({"ada@example.org", "12345"}, "ada@example.org", "12345"));
    EXPECT_THROW(env.harness().alert(), std::out_of_range);

    EXPECT_FALSE(LoginFormCheck::passes({"ada@example.org", "1234"}, "ada@example.org", "1234"));
    auto& alert = env.harness().alert().view();
    EXPECT_EQ(alert.title(), "Error");
    EXPECT_EQ(alert.message(), kShort);
    EXPECT_EQ(alert.buttonTitle(0), "Ok");
    EXPECT_EQ(alert.numberOfButtons(), 1);
}

}  // namespace
