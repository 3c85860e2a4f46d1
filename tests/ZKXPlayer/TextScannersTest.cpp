// The hand-written scanners against a backtracking regular-expression engine
// running the patterns they stand for, on many short random texts made of the
// characters that matter to each pattern. (The engine is fine here: the
// texts are tiny and our own.)
#include <gtest/gtest.h>

#include <boost/regex.hpp>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ZKXPlayer/Playlists/Parsers/TextScanners.h"

namespace {

namespace Scan = ZKX::Player::Playlists::Parsers::TextScanners;

using Captures = std::vector<std::string>;

// ECMAScript-like: case ignored, "." stops at line ends, "^" only at the start.
boost::regex compile(const std::string& pattern) {
    return boost::regex(
        pattern, boost::regex::perl | boost::regex::icase | boost::regex::no_mod_s | boost::regex::no_mod_m);
}

// Gathers group 1 of the matches from left to right; a search goes on where the last match ended,
// so matches do not overlap. A group that matched nothing still adds an empty string: with the
// "Ref" pattern, "ref=" gives one empty capture, not none.
Captures regexFindAll(const boost::regex& re, const std::string& text) {
    Captures found;
    for (boost::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) {
        found.push_back((*it)[1].str());
    }
    return found;
}

// Searches anywhere in the text, so a pattern that must hold at the start needs its own "^".
// size() counts the whole match besides the groups; 1 therefore means a pattern without a group,
// as for comment lines, and the whole match is the answer.
std::optional<std::string> regexFirstCapture(const boost::regex& re, const std::string& text) {
    boost::smatch match;
    if (!boost::regex_search(text, match, re)) return std::nullopt;
    return match.size() > 1 ? match[1].str() : match[0].str();
}

// Copies the views so that they compare with the regex captures; the scanned text must still be
// alive here.
Captures strings(const std::vector<std::string_view>& views) {
    return Captures(views.begin(), views.end());
}

// Keeps "no match" apart from "matched an empty value": for the key "File", the line "File=" gives
// an empty string and "File" alone gives nullopt.
std::optional<std::string> string(std::optional<std::string_view> view) {
    if (!view) return std::nullopt;
    return std::string(*view);
}

std::string randomText(std::mt19937& random, const std::string& alphabet, std::size_t maxLength) {
    // Both ends of the range can come up, so empty texts are tried too. The alphabet must not be
    // empty, or size() - 1 below would wrap around.
    std::uniform_int_distribution<std::size_t> length(0, maxLength);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string text(length(random), ' ');
    for (char& c : text) c = alphabet[pick(random)];
    return text;
}

// Random texts built from whole pieces, so that the words of a pattern turn up often.
std::string randomPieces(std::mt19937& random, const std::vector<std::string>& pieces,
                         std::size_t maxPieces) {
    std::uniform_int_distribution<std::size_t> count(0, maxPieces);
    // A piece listed twice is picked twice as often, which is how the tables below make quotes and
    // "=" more frequent.
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::string text;
    for (std::size_t n = count(random); n > 0; --n) text += pieces[pick(random)];
    return text;
}

// Rounds for one pattern, not for one test: the seven find-all patterns together see 140,000
// texts.
constexpr int kRounds = 20000;

// Group 1 of the pattern must be what the scanner returns. The pieces mix whole words, near misses
// such as "udi" and the characters at which a part of the pattern has to stop.
struct FindAllCase {
    const char* pattern;
    std::function<std::vector<std::string_view>(std::string_view)> scanner;
    std::vector<std::string> pieces;
};

// ClosingQuote mirrors the end of the pattern. In <audio src="y with nothing after it, the audio
// pattern captures y; the ref and enclosure patterns want a quote after the value and would find
// nothing in such a text.
TEST(TextScanners, FindAllScannersAgreeWithTheirPatterns) {
    using Scan::ClosingQuote;
    const std::vector<FindAllCase> cases = {
        {R"re(<[^r]*ref[^"]+"([^"]+)")re",
         [](std::string_view t) { return Scan::findAllQuotedAfterWord(t, "ref", ClosingQuote::Required); },
         {"<", "r", "R", "ref", "REF", "e", "f", "\"", "\"", "x", " ", "\n", "\r", "href=", "<ref ",
          "<ref href=\"x\"/>"}},
        {R"re(<[^a]*audio[^"]+"([^"]+))re",
         [](std::string_view t) { return Scan::findAllQuotedAfterWord(t, "audio", ClosingQuote::Optional); },
         {"<", "a", "A", "audio", "AUDIO", "udi", "\"", "\"", "x", " ", "\n", "src=", "<audio src=\"y\""}},
        {R"re(<[^e]*enclosure[^"]+"([^"]+)")re",
         [](std::string_view t) {
             return Scan::findAllQuotedAfterWord(t, "enclosure", ClosingQuote::Required);
         },
         {"<", "e", "E", "enclosure", "Enclosure", "nclosure", "\"", "\"", "x", " ", "\n",
          "url=", "<enclosure url=\"z\"/>"}},
        {R"re(<[^l]*location[^>]*>([^<]+)<.*)re",
         [](std::string_view t) { return Scan::findAllElementText(t, "location"); },
         {"<", ">", "l", "L", "location", "LOCATION", "ocation", "x", "y", " ", "\n", "\r", "</",
          "<location>x</location>", "<Location a>"}},
        {R"re([\t ]*Ref[^=]*=(.*))re",
         [](std::string_view t) { return Scan::findAllValuesAfterKey(t, "Ref"); },
         {"ref", "REF", "Re", "f", "=", "=", "x", " ", "\t", "\n", "\r", "\r\n"}},
        {R"re((http://.*))re",
         [](std::string_view t) { return Scan::findAllFromPrefix(t, "http://"); },
         {"http://", "HTTP://", "http:/", "h", "x", " ", "\n", "\r"}},
        {R"re((mms://.*))re",
         [](std::string_view t) { return Scan::findAllFromPrefix(t, "mms://"); },
         {"mms://", "mmsh://", "MMS://", "m", "s", "://", "x", "\n"}},
    };
    for (const FindAllCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        boost::regex re = compile(c.pattern);
        // Seeded afresh for each pattern, so a failing text comes up again in the same round and
        // does not depend on the other cases.
        std::mt19937 random(20240521);
        for (int round = 0; round < kRounds; ++round) {
            std::string text = randomPieces(random, c.pieces, 14);
            // An ASSERT, so that one disagreement ends the test with its text instead of repeating
            // itself over thousands of rounds.
            ASSERT_EQ(strings(c.scanner(text)), regexFindAll(re, text)) << "text: \"" << text << '"';
        }
    }
}

// These scanners give at most one result for a line, so the pieces hold no "\n" or "\r". The
// "File" pattern has no "^" and its key part ends at the first "=": "xFile1==a" gives "=a".
TEST(TextScanners, LineScannersAgreeWithTheirPatterns) {
    struct LineCase {
        const char* pattern;
        std::function<std::optional<std::string>(std::string_view)> scanner;
        std::vector<std::string> pieces;
    };
    const std::vector<LineCase> cases = {
        {R"re(^[\t ]*#.*)re",
         [](std::string_view l) {
             // isComment() only says yes or no. A yes becomes the whole line, which is what its
             // pattern, having no group, matches.
             return Scan::isComment(l) ? std::optional<std::string>(std::string(l)) : std::nullopt;
         },
         {"#", " ", "\t", "x", "#EXTM3U"}},
        {R"re([\t ]*([^\t ]+).*)re",
         [](std::string_view l) { return string(Scan::firstToken(l)); },
         {" ", "\t", "x", "http://a", "#", "\v"}},
        {R"re([\t ]*File[^=]*=(.*))re",
         [](std::string_view l) { return string(Scan::valueAfterKey(l, "File")); },
         {"File", "file", "FILE", "Fil", "e", "=", "1", " ", "\t", "x", "Title1="}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        boost::regex re = compile(c.pattern);
        std::mt19937 random(7);
        for (int round = 0; round < kRounds; ++round) {
            std::string line = randomPieces(random, c.pieces, 10);
            ASSERT_EQ(c.scanner(line), regexFirstCapture(re, line)) << "line: \"" << line << '"';
        }
    }
}

TEST(TextScanners, StreamSchemeTestAgreesWithAnchoredPattern) {
    boost::regex re = compile(R"re(^\s*(http|https|mms|mmsh|mmst|rtsp|rtmp)://.*)re");
    const std::vector<std::string> pieces = {"http", "HTTPS", "mms", "mmsh", "MmSt", "rtsp", "rtmp",    "://",
                                             ":/",   "h",     " ",   "\t",   "\n",   "x",    "file:///"};
    std::mt19937 random(11);
    for (int round = 0; round < kRounds; ++round) {
        std::string text = randomPieces(random, pieces, 5);
        ASSERT_EQ(Scan::startsWithStreamScheme(text), boost::regex_search(text, re))
            << "text: \"" << text << '"';
    }
}

TEST(TextScanners, ContentTypePatternsAgreeWithEscapedPatterns) {
    const std::vector<std::string> patterns = {"audio/x-mpegurl", "video/vnd.mpegurl", "application/pls+xml",
                                               "application/vnd.ms-wpl"};
    std::mt19937 random(3);
    for (const std::string& pattern : patterns) {
        SCOPED_TRACE(pattern);
        std::string escaped;
        // Only "+" is escaped. The "." stays a wildcard, so containsPattern() must also accept
        // "video/vndxmpegurl" for "video/vnd.mpegurl", yet refuse a newline in that place.
        for (char c : pattern) escaped += c == '+' ? std::string("\\+") : std::string(1, c);
        boost::regex re = compile(escaped);
        // The capitals test that case is ignored.
        const std::string alphabet = pattern + "ABCDEFGHIJKLMNOPQRSTUVWXYZ;= \n";
        std::uniform_int_distribution<std::size_t> spot(0, pattern.size() - 1);
        for (int round = 0; round < kRounds; ++round) {
            // The pattern with a few characters changed, between random text.
            std::string middle = pattern;
            // Changes no, one or two characters by turns, so a third of the rounds keep the
            // pattern intact. The appended "x" guarantees a character at [0] when randomText()
            // returns an empty string.
            for (int n = round % 3; n > 0; --n)
                middle[spot(random)] = randomText(random, alphabet, 1).append("x")[0];
            std::string text = randomText(random, alphabet, 4) + middle + randomText(random, alphabet, 4);
            ASSERT_EQ(Scan::containsPattern(text, pattern), boost::regex_search(text, re))
                << "text: \"" << text << '"';
        }
    }
}

// "\r\n" is one line end but "\n\r" is two, hence the empty line in "a\n\rb". A line end at the
// very end opens no further line, and an empty text has no lines at all.
TEST(TextScanners, LinesEndAtCarriageReturnLineFeedOrBoth) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"\n\nx", {"", "", "x"}},
        {"x\n ", {"x", " "}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(strings(Scan::splitLines(c.text)), c.lines) << "text: \"" << c.text << '"';
    }
}

}  // namespace
