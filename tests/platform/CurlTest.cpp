// The libcurl layer's own promises, without a server: set-up refusals,
// protocol limits, ownership.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/curl/CurlEasy.h"
#include "platform/curl/CurlError.h"
#include "platform/curl/CurlReceived.h"
#include "platform/curl/CurlSetup.h"
#include "platform/curl/CurlSlist.h"

namespace {

using platform::curl::CurlEasy;
using platform::curl::CurlError;
using platform::curl::CurlReceived;
using platform::curl::CurlSetup;
using platform::curl::CurlSlist;

// No server is needed: the default set-up lets apply succeed for each address, and perform then
// refuses the scheme with its own code, before a byte of body can arrive.
TEST(Curl, OnlyHttpAndHttpsAreFetched) {
    for (const char* url :
         {"file:///etc/hostname", "ftp://127.0.0.1/x", "dict://127.0.0.1/x", "gopher://127.0.0.1/"}) {
        CurlEasy easy;
        CurlReceived received;
        CurlSetup{}.apply(easy, url, received);
        EXPECT_EQ(easy.perform(), CURLE_UNSUPPORTED_PROTOCOL) << url;
        EXPECT_NE(std::string(easy.errorBuffer()), "") << url;
        EXPECT_EQ(received.body(), "") << url;
    }
}

TEST(Curl, RefusedOptionsNameTheOption) {
    CurlEasy easy;
    try {
        // libcurl checks the protocol names when the option is set, so an unknown one fails here
        // and not at perform.
        easy.setOption(CURLOPT_PROTOCOLS_STR, "nosuchprotocol");
        FAIL() << "no error";
    } catch (const CurlError& e) {
        EXPECT_NE(e.code(), CURLE_OK);
        EXPECT_EQ(e.call(), "curl_easy_setopt(CURLOPT_PROTOCOLS_STR)");
        // rfind with position 0 matches only at the start, so this is a prefix check. libcurl's
        // own words after the colon are left open.
        EXPECT_EQ(std::string(e.what()).rfind("curl_easy_setopt(CURLOPT_PROTOCOLS_STR) failed: ", 0), 0u)
            << e.what();
    }
}

TEST(Curl, BodyPolicyAndCapAreKeptByTheWriteCallback) {
    char chunk[] = "abcdef";
    struct Case {
        CurlReceived::Body policy;
        std::size_t cap;
        std::size_t chunks;        // of 6 bytes each, offered in turn
        std::size_t lastAccepted;  // what the callback answered to the last one
        std::string body;
        bool tooLarge;
        bool refused;
    };
    // A cap of 0 means no limit. With cap 12, two chunks fill it exactly and are kept; a third
    // would make 18 bytes, so it is answered with 0 and the body stays at 12. With cap 5 the first
    // chunk is dropped whole, not cut to 5 bytes.
    const Case cases[] = {
        {CurlReceived::Body::Keep, 0, 3, 6, "abcdefabcdefabcdef", false, false},
        {CurlReceived::Body::Keep, 12, 2, 6, "abcdefabcdef", false, false},
        {CurlReceived::Body::Keep, 12, 3, 0, "abcdefabcdef", true, false},
        {CurlReceived::Body::Keep, 5, 1, 0, "", true, false},
        {CurlReceived::Body::Refuse, 0, 1, 0, "", false, true},
    };
    for (const Case& c : cases) {
        CurlReceived received(c.policy);
        received.setMaximumBodySize(c.cap);
        std::size_t answer = 0;
        // Size 1 times count 6 leaves out the array's closing NUL. libcurl takes an answer other
        // than the 6 bytes offered as a write error, so 0 ends a transfer.
        for (std::size_t i = 0; i < c.chunks; ++i) answer = CurlReceived::onBody(chunk, 1, 6, &received);
        EXPECT_EQ(answer, c.lastAccepted) << "cap " << c.cap;
        EXPECT_EQ(received.body(), c.body) << "cap " << c.cap;
        EXPECT_EQ(received.bodyTooLarge(), c.tooLarge) << "cap " << c.cap;
        EXPECT_EQ(received.bodyRefused(), c.refused) << "cap " << c.cap;
    }
}

TEST(Curl, TheReceivedCapAndCancellationEndTheTransfer) {
    CurlReceived received;
    received.setMaximumReceivedSize(100);
    // The arguments after the object are download total, downloaded so far, upload total and
    // uploaded so far. The second counts: 100 bytes still fit a cap of 100, and 101 do not. An
    // answer other than 0 makes libcurl abort.
    EXPECT_EQ(CurlReceived::onProgress(&received, 0, 100, 0, 0), 0);
    EXPECT_FALSE(received.receivedTooLarge());
    EXPECT_EQ(CurlReceived::onProgress(&received, 5000, 101, 0, 0), 1);
    EXPECT_TRUE(received.receivedTooLarge());

    bool cancelled = false;
    CurlReceived cancellable;
    // The lambda holds the flag by reference, so setting it later is seen by the next progress
    // call.
    cancellable.setCancelled([&cancelled] { return cancelled; });
    EXPECT_EQ(CurlReceived::onProgress(&cancellable, 0, 1 << 30, 0, 0), 0);  // no cap
    cancelled = true;
    EXPECT_EQ(CurlReceived::onProgress(&cancellable, 0, 0, 0, 0), 1);
    // Cancellation and the cap give libcurl the same answer, 1; this flag tells them apart.
    EXPECT_FALSE(cancellable.receivedTooLarge());
}

TEST(Curl, OwnersMoveTheirHandles) {
    CurlEasy first;
    CURL* handle = first.get();
    const char* buffer = first.errorBuffer();
    CurlEasy second(std::move(first));
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_EQ(second.get(), handle);
    // libcurl keeps the address it was given for error texts, so the buffer must stay in place
    // when its owner moves.
    EXPECT_EQ(second.errorBuffer(), buffer);
    CurlEasy third;
    third = std::move(second);
    EXPECT_EQ(third.get(), handle);

    CurlSlist list;
    // An empty list is a null pointer, which libcurl reads as no list.
    EXPECT_EQ(list.get(), nullptr);
    list.append("Accept: */*");
    list.append("X-Two: 2");
    CurlSlist moved(std::move(list));
    EXPECT_EQ(list.get(), nullptr);
    ASSERT_NE(moved.get(), nullptr);
    EXPECT_STREQ(moved.get()->data, "Accept: */*");
    EXPECT_STREQ(moved.get()->next->data, "X-Two: 2");
}

}  // namespace
