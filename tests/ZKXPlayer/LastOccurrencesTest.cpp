/*
 * Checks a search for the last position of many needles at once against std::string_view::rfind.
 * One test compares thousands of random texts, the other uses fixed bytes including zero and 0xff.
 * Results come in the order of the needles, with npos for a needle that is not found.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ZKXPlayer/Playlists/Parsers/LastOccurrences.h"

namespace {

using ZKX::Player::Playlists::Parsers::LastOccurrences;

TEST(LastOccurrences, AgreesWithReverseFind) {
    std::mt19937 random(5);
    // Three letters and short needles make repeated and overlapping matches frequent. A needle may
    // be empty, where rfind gives the text's length.
    std::uniform_int_distribution<int> letter(0, 2);
    auto randomText = [&](std::size_t length) {
        std::string s(length, 'a');
        for (char& c : s) c = static_cast<char>('a' + letter(random));
        return s;
    };
    std::uniform_int_distribution<std::size_t> textLength(0, 60);
    std::uniform_int_distribution<std::size_t> needleLength(0, 6);
    for (int round = 0; round < 3000; ++round) {
        std::string text = randomText(textLength(random));
        std::vector<std::string> owned;
        for (int n = 0; n < 8; ++n) owned.push_back(randomText(needleLength(random)));
        owned.push_back(text);
        // One letter longer than the text, so it can never be found.
        owned.push_back(text + "a");
        // The views point into `owned`, which must not change from here on.
        std::vector<std::string_view> needles(owned.begin(), owned.end());
        std::vector<std::size_t> positions = LastOccurrences(text, needles);
        ASSERT_EQ(positions.size(), needles.size());
        for (std::size_t i = 0; i < needles.size(); ++i) {
            ASSERT_EQ(positions[i], std::string_view(text).rfind(needles[i]))
                << "text \"" << text << "\", needle \"" << needles[i] << '"';
        }
    }
}

TEST(LastOccurrences, BytesOfEveryValueCount) {
    // The explicit length keeps the zero bytes, which would otherwise end the literal.
    const std::string text("\x00\xff\x01\x00\xff", 5);
    std::vector<std::string_view> needles = {std::string_view("\x00\xff", 2), std::string_view("\xff\x01", 2),
                                             std::string_view("\x01\x01", 2)};
    EXPECT_EQ(LastOccurrences(text, needles), (std::vector<std::size_t>{3, 1, std::string_view::npos}));
}

}  // namespace
