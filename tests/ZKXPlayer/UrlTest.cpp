/*
 * Checks how a Url is taken apart, normalised, put together again and given another host. The
 * tests are mostly tables of strings: a Url is made from a text, its parts are flattened by dump()
 * or rebuilt by text(), and the result is compared with the row. An exception's message takes the
 * place of the result, so refusals sit in the same tables as successes. Making a Url does not
 * parse it; the first access to a part does, which is why the accesses, not the constructors,
 * stand inside the try blocks.
 */
#include <gtest/gtest.h>

#include <string>

#include "ZKXPlayer/Url.h"

namespace {

using ZKX::Player::Url;

// scheme|user|host|port|path|key=value&...|fragment|version
std::string dump(const Url& url) {
    // Joins the decoded entries without encoding them again, so "?a%3Db=1" shows as "a=b=1". An
    // entry with neither key nor value still adds "=", as in "a=1&=" for the query "a=1&".
    std::string query;
    for (const auto& [key, value] : url.query()) {
        if (!query.empty()) query += '&';
        query += key + "=" + value;
    }
    // The result has seven bars even when the parts are empty; the parse test relies on them to
    // tell a dump from an error message. The version is 4 or 6 for IP literals, the literal's own
    // digit for IPvFuture, 0 for a registered name or an empty host after "//", and 255 without an
    // authority.
    return url.scheme() + "|" + url.user_info() + "|" + url.host() + "|" + url.port() + "|" + url.path() +
           "|" + query + "|" + url.fragment() + "|" + std::to_string(url.host_version());
}

struct ParseCase {
    std::string text;
    std::string parsed;  // dump(), or the parse error's message
    std::string built;   // text(), or the build error's message; unused when parsing fails
};

// Rebuilding does not restore the original spelling. In "?a=1;b=x+y&c" both ";" and "&" separate
// entries and "+" becomes a space; the text comes back as "?a=1&b=x+y&c", without "=" after the
// empty value. In IPv6 hosts "::" replaces the longest run of zero groups, the first one on a tie:
// 1:0:0:2:0:0:3:4 becomes 1::2:0:0:3:4, while a single zero group, as in 1:0:2:3:4:5:6:7, stays.
TEST(Url, ParsesNormalisesAndRebuilds) {
    const ParseCase cases[] = {
        // Scheme and registered name in lower case, dot segments removed, the
        // default port left out for http but not for https.
        {"HTTP://Example.COM:80/a/./b/../c", "http||example.com|80|/a/c|||0", "http://example.com/a/c"},
        {"https://Example.COM:80/a/./b/../c", "https||example.com|80|/a/c|||0", "https://example.com:80/a/c"},
        {"https://h:443/", "https||h|443|/|||0", "https://h/"},
        {"http://h:0/", "http||h|0|/|||0", "http://h:0/"},
        {"http://h:65535/", "http||h|65535|/|||0", "http://h:65535/"},
        // IPv4 literals need 7 characters or more.
        {"http://1.2.3.4/", "http||1.2.3.4||/|||4", "http://1.2.3.4/"},
        {"http://1.2.3/", "http||1.2.3||/|||0", "http://1.2.3/"},
        {"http://999.1.1.1:8000", "http||999.1.1.1|8000||||4", "http://999.1.1.1:8000"},
        // IPv6 literals in canonical form.
        {"http://[2001:0DB8:0000:0000:0000:0000:0000:0001]:8000/x", "http||2001:db8::1|8000|/x|||6",
         "http://[2001:db8::1]:8000/x"},
        {"http://[::]/", "http||::||/|||6", "http://[::]/"},
        {"http://[0:0:1:0:0:0:1:0]/", "http||0:0:1::1:0||/|||6", "http://[0:0:1::1:0]/"},
        {"http://[1:0:0:2:0:0:3:4]/", "http||1::2:0:0:3:4||/|||6", "http://[1::2:0:0:3:4]/"},
        {"http://[1:0:2:3:4:5:6:7]/", "http||1:0:2:3:4:5:6:7||/|||6", "http://[1:0:2:3:4:5:6:7]/"},
        {"http://[::FFFF:1.2.3.4]/", "http||::ffff:1.2.3.4||/|||6", "http://[::ffff:1.2.3.4]/"},
        {"http://[::1]junk:12/", "http||::1||/|||6", "http://[::1]/"},
        // IPvFuture keeps its form, also with a version digit that another kind uses.
        {"http://[v7.Ab:c]/", "http||Ab:c||/|||7", "http://[v7.Ab:c]/"},
        {"http://[v6.abc]:81/", "http||abc|81|/|||6", "http://[v6.abc]:81/"},
        // User information, query and fragment decoding.
        {"http://us%3Aer@h/", "User info in 'http://us%3Aer@h/' is invalid", ""},
        {"http://a:b@h/", "http|a:b|h||/|||0", "http://a:b@h/"},
        {"http://h/p?a=1;b=x+y&c", "http||h||/p|a=1&b=x y&c=||0", "http://h/p?a=1&b=x+y&c"},
        {"http://h/p?=x", "http||h||/p|=x||0", "First query entry has no key"},
        {"http://h/p?a=1&", "http||h||/p|a=1&=||0", "A query entry has no key"},
        {"http://h/p?", "http||h||/p|||0", "http://h/p"},
        {"http://h/p?k=a=b", "http||h||/p|k=a=b||0", "http://h/p?k=a=b"},
        {"http://h/%C3%A9?q=%26%2B%3B%3D#f%3F", "http||h||/\xC3\xA9|q=&+;=|f?|0",
         "http://h/%C3%A9?q=%26%2B%3B=#f?"},
        {"http://h/?a%3Db=1", "http||h||/|a=b=1||0", "http://h/?a%3Db=1"},
        {"http://h/#x?y/z", "http||h||/||x?y/z|0", "http://h/#x?y/z"},
        // An encoded slash splits the segment before dot segments go.
        {"http://h/a%2Fb/../c", "http||h||/a/c|||0", "http://h/a/c"},
        {"http://h/a//b/", "http||h||/a/b/|||0", "http://h/a/b/"},
        {"http://h/a/b/..", "http||h||/a|||0", "http://h/a"},
        {"http://h/a/.", "http||h||/a/|||0", "http://h/a/"},
        {"http://h/..", "http||h||/|||0", "http://h/"},
        // Addresses without an authority or a scheme.
        {"", "|||||||255", ""},
        {"mailto:", "mailto|||||||255", "mailto:"},
        {"a:b", "a||||b|||255", "a:b"},
        {"relative/./x", "||||relative/x|||255", "relative/x"},
        {"//Host/x", "||host||/x|||0", "//host/x"},
        {"a%3Ab", "||||a:b|||255", "The first segment of the relative path can't contain ':'"},
        {"http://u@/x", "http|u|||/x|||0", "User info defined, but host is empty"},
        {"http://:80/x", "http|||80|/x|||0", "Port defined, but host is empty"},
        {"file:///x", "file||||/x|||0", "file:/x"},
        // Refused texts.
        {"1http://h/", "Scheme in '1http://h/' is invalid", ""},
        {":x", "Scheme in ':x' is invalid", ""},
        {"http://[::1/", "Missing ] in 'http://[::1/'", ""},
        {"http://[v.x]/", "Host address in 'http://[v.x]/' is invalid", ""},
        {"http://[vg.x]/", "Host address in 'http://[vg.x]/' is invalid", ""},
        {"http://[:]/", "Host address in 'http://[:]/' is invalid", ""},
        {"http://[1:2:3:4:5:6:7:8:9]/", "IPv6 [1:2:3:4:5:6:7:8:9] is invalid", ""},
        {"http://[1::2::3]/", "IPv6 [1::2::3] is invalid", ""},
        {"http://[12345::]/", "IPv6 [12345::] is invalid", ""},
        {"http://ho st/", "Host address in 'http://ho st/' is invalid", ""},
        {"http://h%41/", "Host address in 'http://h%41/' is invalid", ""},
        {"http://h:080/", "Port '080' in 'http://h:080/' is invalid", ""},
        {"http://h:65536/", "Port '65536' in 'http://h:65536/' is invalid", ""},
        {"http://h:/", "Port '' in 'http://h:/' is invalid", ""},
        {"http://h:8a/", "Port '8a' in 'http://h:8a/' is invalid", ""},
        {"http://h/a b", "Path '/a b' in 'http://h/a b' is invalid", ""},
        {"http://h/a#b#c", "Fragment 'b#c' in 'http://h/a#b#c' is invalid", ""},
        {"http://h/?a b=1", "Query key 'a b' in 'http://h/?a b=1' is invalid", ""},
        {"http://h/?a=<", "Query value '<' in 'http://h/?a=<' is invalid", ""},
        {"http://h/%zz", "Invalid percent encoding", ""},
        {"http://h/%4", "Invalid percent encoding", ""},
        {"http://h/?a=%", "Invalid percent encoding", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Outside the try because nothing is parsed yet; a malformed text throws from dump()
        // below.
        Url url(c.text);
        std::string parsed;
        try {
            parsed = dump(url);
        } catch (const Url::parse_error& e) {
            parsed = e.what();
        }
        EXPECT_EQ(parsed, c.parsed);
        // The expected messages contain no "|", so its absence marks a failed parse.
        const bool parseFailed = parsed.find('|') == std::string::npos;
        // text() would parse again and throw parse_error, which the handler for build_error below
        // does not catch.
        if (parseFailed) continue;
        std::string built;
        try {
            built = url.text();
        } catch (const Url::build_error& e) {
            built = e.what();
        }
        EXPECT_EQ(built, c.built);
    }
}

TEST(Url, LimitsTheTextTo8000Characters) {
    // The head has 9 characters, so 7,991 letters fill the text to exactly 8,000.
    const std::string head = "http://h/";
    Url longest(head + std::string(8000 - head.size(), 'a'));
    // One more than the letters, because the path includes the slash that ends the head: 7,992.
    EXPECT_EQ(longest.path().size(), 8000 - head.size() + 1);

    Url tooLong(head + std::string(8001 - head.size(), 'a'));
    try {
        // The length is refused when the text is parsed, not when the Url is made.
        tooLong.parse();
        FAIL() << "parsed";
    } catch (const Url::parse_error& e) {
        EXPECT_STREQ(e.what(), "URI is longer than 8000 characters");
    }
}

TEST(Url, ParsesLazilyAndAFailedParseChangesNothing) {
    // The port is above 65535, so the text is refused although its host is well formed.
    Url url("http://h:99999/");
    EXPECT_THROW(url.host(), Url::parse_error);
    // Still unparsed: the next access fails the same way.
    EXPECT_THROW(url.host_version(), Url::parse_error);
    // Building needs the parsed parts, so a malformed text gives parse_error here too, not
    // build_error.
    EXPECT_THROW(url.text(), Url::parse_error);
    EXPECT_THROW(url.build(), Url::parse_error);
    // Both exception types carry their message as the standard text.
    EXPECT_TRUE((std::is_base_of_v<std::invalid_argument, Url::parse_error>));
    // The two types have different standard bases: a handler for std::runtime_error takes a build
    // error but lets a parse error through.
    EXPECT_TRUE((std::is_base_of_v<std::runtime_error, Url::build_error>));
}

// The hint is an int for the table's sake and is narrowed to uint8_t for the call, so it must lie
// between 0 and 255.
struct HostCase {
    std::string address;
    std::string host;
    int hint;
    std::string expected;  // "<version> <text>", or the error's message
};

TEST(Url, ReplacesTheHost) {
    // One character over the limit of 253; the row needs it both as input and inside the expected
    // message.
    const std::string longHost(254, 'a');
    const HostCase cases[] = {
        {"http://1.2.3.4:8000/p?q=1", "64:ff9b::102:304", 0, "6 http://[64:ff9b::102:304]:8000/p?q=1"},
        {"http://1.2.3.4:8000/p?q=1", "2001:0DB8::0001", 0, "6 http://[2001:db8::1]:8000/p?q=1"},
        {"http://1.2.3.4/", "::ffff:10.0.0.1", 0, "6 http://[::ffff:10.0.0.1]/"},
        {"http://1.2.3.4/", "Example.ORG", 0, "0 http://example.org/"},
        {"http://h/", "10.0.0.1", 6, "4 http://10.0.0.1/"},
        {"http://h/", "10.0.0.1", 9, "4 http://10.0.0.1/"},
        {"http://h/", "1.2.3", 0, "0 http://1.2.3/"},
        // Hexadecimal digits and dots without a ":" make a registered name.
        {"http://h/", "cafe.de", 0, "0 http://cafe.de/"},
        {"http://h/", "abc:1", 7, "7 http://[v7.abc:1]/"},
        {"http://h/x", "", 0, "255 http:/x"},
        {"http://h:80/x", "", 0, "Port defined, but host is empty"},
        {"http://h/", "256.0.0.1", 0, "Invalid IPv4 address '256.0.0.1'"},
        {"http://h/", "01.2.3.4", 4, "Invalid IPv4 address '01.2.3.4'"},
        {"http://h/", "1.2.3.4.5", 0, "Invalid IPv4 address '1.2.3.4.5'"},
        {"http://h/", "1::2::3", 0, "Invalid IPv6 address '1::2::3'"},
        {"http://h/", "1:2:3:4:5:6:7:8:9", 6, "Invalid IPv6 address '1:2:3:4:5:6:7:8:9'"},
        {"http://h/", "12345::1", 0, "Invalid IPv6 address '12345::1'"},
        {"http://h/", "::ffff:256.1.1.1", 0, "Invalid IPv6 address '::ffff:256.1.1.1'"},
        {"http://h/", "1111:2222:3333:4444:5555:6666:7777:88889", 0,
         "Invalid IPv6 address '1111:2222:3333:4444:5555:6666:7777:88889'"},
        {"http://h/", "a b", 0, "Invalid host 'a b'"},
        {"http://h/", "x y", 7, "Invalid IPvFuture address 'x y'"},
        {"http://h/", longHost, 0, "Host is longer than 253 characters '" + longHost + "'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address + " <- " + c.host);
        // A new Url for each row, so that no replacement carries over into the next.
        Url url(c.address);
        std::string result;
        try {
            url.replace_host(c.host, static_cast<uint8_t>(c.hint));
            result = std::to_string(url.host_version()) + " " + url.text();
        } catch (const std::exception& e) {
            result = e.what();
        }
        EXPECT_EQ(result, c.expected);
    }
}

}  // namespace
