/*
 * Runs the web server's request rules on tables of input and expected verdict: which Host values
 * are its own, and which content type and origin a POST must have. It then checks the response
 * headers and the random tokens. The functions are called directly with plain strings and a port,
 * so no server runs and the tests share no state.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/web/RequestRules.h"
#include "platform/web/Token.h"

namespace {

TEST(WebRequestRules, OnlyTheServerItselfIsAnAcceptedHost) {
    const struct {
        const char* host;
        bool accepted;
    } cases[] = {
        {"127.0.0.1:8123", true},
        {"localhost:8123", true},
        {"127.0.0.1:8124", false},
        {"127.0.0.1", false},
        {"localhost", false},
        {"evil.test", false},
        {"evil.test:8123", false},
        {"127.0.0.1.evil.test:8123", false},
        {"[::1]:8123", false},
        {"127.0.0.1:8123:8123", false},
        {"", false},
        {"LOCALHOST:8123", false},
    };
    // With 8123 as the server's port, the same address with port 8124, with no port or with a
    // second port is refused. The name is compared case by case, so LOCALHOST fails where
    // localhost passes.
    for (const auto& c : cases) EXPECT_EQ(web::isOwnHost(c.host, 8123), c.accepted) << c.host;
}

TEST(WebRequestRules, APostNeedsJsonAndThePagesOwnOrigin) {
    const std::string host = "127.0.0.1:8123";
    const struct {
        const char* type;
        const char* origin;
        bool accepted;
    } cases[] = {
        {"application/json", "http://127.0.0.1:8123", true},
        {"Application/JSON; charset=utf-8", "http://127.0.0.1:8123", true},
        {"text/plain", "http://127.0.0.1:8123", false},
        {"application/jsonp", "http://127.0.0.1:8123", false},
        {"", "http://127.0.0.1:8123", false},
        {"application/json", "", false},
        {"application/json", "null", false},
        {"application/json", "http://evil.test", false},
        {"application/json", "https://127.0.0.1:8123", false},
        {"application/json", "http://localhost:8123", false},
        {"application/json", "http://127.0.0.1:8123/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(web::isOwnPost(c.type, c.origin, host), c.accepted) << c.type << " " << c.origin;
}

TEST(WebRequestRules, TheSecurityHeadersForbidEveryOtherOrigin) {
    // Looking up a missing name in this copy gives an empty string, which fails the comparisons
    // below.
    std::map<std::string, std::string> headers(web::securityHeaders().begin(), web::securityHeaders().end());
    EXPECT_EQ(headers["X-Content-Type-Options"], "nosniff");
    EXPECT_EQ(headers["Referrer-Policy"], "no-referrer");
    EXPECT_EQ(headers["Cache-Control"], "no-store");
    EXPECT_EQ(headers["Cross-Origin-Resource-Policy"], "same-origin");
    const std::string& policy = headers["Content-Security-Policy"];
    EXPECT_EQ(policy.find("unsafe"), std::string::npos);
    EXPECT_NE(policy.find("default-src 'none'"), std::string::npos);
    EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos);
}

TEST(WebToken, IsFortyThreeBase64UrlCharactersAndNeverRepeats) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string token = web::randomToken();
        ASSERT_EQ(token.size(), 43u);
        EXPECT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos)
            << token;
        seen.insert(token);
    }
    // The set drops duplicates, so a single repeat would leave 99.
    EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
