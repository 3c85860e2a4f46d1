// The parsers on short inline playlists of each format, through ParsePlaylist
// (what GetLinksFromPlaylist does after the download), compared as a dump of
// one "group address [title]" line per link.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZKXPlayer/Exception.h"
#include "ZKXPlayer/Playlists/ParserLifecycle.h"
#include "ZKXPlayer/Playlists/Parsers/ASXParser.h"
#include "ZKXPlayer/Playlists/Parsers/BaseParser.h"
#include "ZKXPlayer/Playlists/Parsers/RSSParser.h"
#include "ZKXPlayer/Playlists/PlaylistLinks.h"
#include "tests/support/ScopedConsoleCapture.h"

namespace ZKX::Player::Playlists {
namespace {

using Parsers::BaseParser;

// Checks what each parser makes of a body: which addresses it takes, how they are grouped and
// which titles they get. Most bodies go through ParsePlaylist, some tests build an ASX or RSS
// parser directly to see its error state or titles, and others call BaseParser::pushLink, which
// decides whether an address is accepted and which variants it gets. The links are turned into
// text, so one string comparison covers order, group numbers, addresses and titles together, and a
// failure shows the whole list. A link without a title has no brackets at the end of its line.
std::string dump(const std::vector<Link>& links) {
    std::string out;
    for (const Link& link : links) {
        out += std::to_string(link.replacedStreamID) + " " + link.url;
        if (!link.title.empty()) out += " [" + link.title + "]";
        out += "\n";
    }
    return out;
}

// The set-up is needed by the XML formats, which otherwise fail with code 16. It is repeated for
// each test, so that a test also works when it is run alone.
class PlaylistParsers : public testing::Test {
protected:
    void SetUp() override { InitializeParsers(); }
};

struct FormatCase {
    const char* name;
    int type;
    std::string body;
    // The lines stand in the order in which the parser returns the links, and that order is part
    // of what is tested.
    std::string expected;
};

// The group number ties the variants of one address together: a lower-case http address gives
// http, mmsh and mmst under one number, while https, rtsp and rtmp give a single link. Lines that
// are no address use up no number, so in the RAM case the address after --stop-- is group 2.
TEST_F(PlaylistParsers, EachFormatGivesItsLinksAndGroups) {
    const std::vector<FormatCase> cases = {
        {"extended M3U with CR line ends", PlaylistType_M3U,
         "#EXTM3U\r#EXTINF:-1,Radio One\rhttp://one.example/live\r",
         "1 http://one.example/live\n1 mmsh://one.example/live\n1 mmst://one.example/live\n"},
        {"M3U with CRLF, blanks, comments and text after the address", PlaylistType_M3U,
         "#EXTM3U\r\n\r\n   \r\n  # a comment\r\n\thttp://a.example/1\tRadio A\r\nrtsp://b.example/2 x\r\n",
         "1 http://a.example/1\n1 mmsh://a.example/1\n1 mmst://a.example/1\n2 rtsp://b.example/2\n"},
        {"M3U starting with a byte-order mark", PlaylistType_M3U, "\xEF\xBB\xBFhttps://bom.example/s\n",
         "1 https://bom.example/s\n"},
        {"M3U with an mms address and a relative one", PlaylistType_M3U, "stream.mp3\nmms://m.example/x\n",
         "1 mmsh://m.example/x\n1 mmst://m.example/x\n1 http://m.example/x\n"},
        {"RAM", PlaylistType_RAM, "rtsp://r.example/live.rm\n--stop--\nhttp://r.example/x.ra\n",
         "1 rtsp://r.example/live.rm\n2 http://r.example/x.ra\n2 mmsh://r.example/x.ra\n2 "
         "mmst://r.example/x.ra\n"},
        {"PLS with several entries", PlaylistType_PLS,
         "[playlist]\nNumberOfEntries=2\nFile1=http://a.example/1\nTitle1=One\nLength1=-1\n"
         "File2=http://b.example/2 \nTitle2=Two\nLength2=-1\nVersion=2\n",
         "1 http://a.example/1\n1 mmsh://a.example/1\n1 mmst://a.example/1\n"
         "2 http://b.example/2\n2 mmsh://b.example/2\n2 mmst://b.example/2\n"},
        {"PLS with a lower-case key, an mms address and CRLF", PlaylistType_PLS,
         "[playlist]\r\nfile1=mms://m.example/live\r\n",
         "1 mmsh://m.example/live\n1 mmst://m.example/live\n1 http://m.example/live\n"},
        {"upper-case ASX keeps the address's case", PlaylistType_ASX,
         "<ASX VERSION=\"3.0\">\n<ENTRY><TITLE>Live</TITLE>\n<REF HREF=\"http://Media.Example/Live?ID=AbC\" "
         "/>\n"
         "</ENTRY>\n<Entry><Ref href=\"MMS://Other.Example/X\"/></Entry></ASX>\n",
         "1 http://Media.Example/Live?ID=AbC\n1 mmsh://Media.Example/Live?ID=AbC\n"
         "1 mmst://Media.Example/Live?ID=AbC\n2 MMS://Other.Example/X\n"},
        {"ASX found by its fallback pattern", PlaylistType_ASX,
         "<asx><entry><reference href=\"https://f.example/a\"/></entry></asx>", "1 https://f.example/a\n"},
        {"ASX written as reference lines", PlaylistType_ASX,
         "[Reference]\r\nRef1=http://a.example/live?MSWMExt=.asf\r\nRef2=rtsp://b.example/live\r\n",
         "1 http://a.example/live?MSWMExt=.asf\n1 mmsh://a.example/live?MSWMExt=.asf\n"
         "1 mmst://a.example/live?MSWMExt=.asf\n2 rtsp://b.example/live\n"},
        {"ASX with only bare addresses, each to the end of its line", PlaylistType_ASX,
         "Moved to http://new.example/live now\nor rtmp://r.example/app\n",
         "1 http://new.example/live now\n1 mmsh://new.example/live now\n1 mmst://new.example/live now\n"
         "2 rtmp://r.example/app\n"},
        {"SMIL", PlaylistType_SMIL,
         "<smil><head/><body><seq><audio href=\"https://s.example/a\"/><AUDIO HREF=\"https://s.example/B\"/>"
         "</seq></body></smil>",
         "1 https://s.example/a\n2 https://s.example/B\n"},
        {"namespaced SMIL found by its fallback pattern", PlaylistType_SMIL,
         "<smil xmlns=\"http://www.w3.org/2001/SMIL20/Language\"><body><seq>\n"
         "<audio src=\"https://s.example/ns\"/>\n</seq></body></smil>",
         "1 https://s.example/ns\n"},
        {"XSPF", PlaylistType_XSPF,
         "<?xml version=\"1.0\"?><playlist version=\"1\"><trackList>"
         "<track><location>https://x.example/One.mp3</location></track>"
         "<track><location>\n  https://x.example/Two.mp3\n</location></track></trackList></playlist>",
         "1 https://x.example/One.mp3\n2 https://x.example/Two.mp3\n"},
        {"namespaced XSPF found by its fallback pattern, one a line", PlaylistType_XSPF,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<playlist xmlns=\"http://xspf.org/ns/0/\" "
         "version=\"1\">\n"
         "<trackList>\n<track><location>https://x.example/Stream</location><title>T</title></track>\n"
         "<track><location>rtsp://x.example/two</location></track>\n</trackList>\n</playlist>\n",
         "1 https://x.example/Stream\n2 rtsp://x.example/two\n"},
        {"truncated XSPF never gives its namespace address", PlaylistType_XSPF,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<playlist XMLNS = 'http://xspf.org/ns/0/' "
         "xmlns:ext=\"http://example.org/ext\" "
         "version=\"1\">\n<trackList>\n<track><location>https://x.example/s",
         "1 https://x.example/s\n"},
        {"RSS takes its first item's links with that item's title", PlaylistType_RSS,
         "<rss version=\"2.0\"><channel><title>Feed</title>"
         "<item><title>First</title><enclosure url=\"http://p.example/1.mp3\" type=\"audio/mpeg\"/></item>"
         "<item><title>Second</title><enclosure url=\"http://p.example/2.mp3\"/></item>"
         "<item><title>Third</title><enclosure url=\"http://p.example/3.mp3\"/></item></channel></rss>",
         "1 http://p.example/1.mp3 [First]\n1 mmsh://p.example/1.mp3 [First]\n1 mmst://p.example/1.mp3 "
         "[First]\n"},
        {"RSS with an item without enclosure gives no titles", PlaylistType_RSS,
         "<rss><channel>"
         "<item><title>First</title><enclosure url=\"https://p.example/1.mp3\"/></item>"
         "<item><title>Second</title><enclosure url=\"https://p.example/2.mp3\"/></item>"
         "<item><title>Third</title><enclosure url=\"https://p.example/3.mp3\"/></item>"
         "<item><title>Fourth</title></item></channel></rss>",
         "1 https://p.example/1.mp3\n"},
        {"RSS titles in CDATA come through in their own case", PlaylistType_RSS,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>\n"
         "<item><title><![CDATA[Morning Show: Part <1>]]></title>\n"
         "<enclosure url=\"https://p.example/Morning.mp3\" length=\"1\" type=\"audio/mpeg\"/></item>\n"
         "</channel></rss>",
         "1 https://p.example/Morning.mp3 [Morning Show: Part <1>]\n"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Entries that are no address, such as stream.mp3, make pushLink write a line to the
        // console. The capture keeps those lines out of the test output and ends with each case.
        zkxtest::ScopedConsoleCapture console;
        // The headers are empty because they appear only in the error for a type without a parser,
        // and each type here has one.
        EXPECT_EQ(dump(ParsePlaylist(c.type, c.body, "")), c.expected);
    }
}

TEST_F(PlaylistParsers, PushLinkAddsValidAddressesWithTheirVariants) {
    struct Case {
        std::string address;
        std::string expected;  // dump of the links after pushing onto an empty list
    };
    const std::vector<Case> cases = {
        {"http://a/b", "1 http://a/b\n1 mmsh://a/b\n1 mmst://a/b\n"},
        {"http://a/?u=http://b", "1 http://a/?u=http://b\n1 mmsh://a/?u=mmsh://b\n1 mmst://a/?u=mmst://b\n"},
        {"mms://a/b", "1 mmsh://a/b\n1 mmst://a/b\n1 http://a/b\n"},
        {"https://a/b", "1 https://a/b\n"},
        {"mmsh://a/b", "1 mmsh://a/b\n"},
        {"mmst://a/b", "1 mmst://a/b\n"},
        {"rtsp://a/b", "1 rtsp://a/b\n"},
        {"rtmp://a/b", "1 rtmp://a/b\n"},
        {"HTTP://A/B", "1 HTTP://A/B\n"},
        {" \t http://a/b \r\n", "1 http://a/b\n1 mmsh://a/b\n1 mmst://a/b\n"},
        {"ht\rtp://a/\rb", "1 http://a/b\n1 mmsh://a/b\n1 mmst://a/b\n"},
    };
    for (const Case& c : cases) {
        // A new list for each case, because pushLink appends to the list it is given and numbers
        // on from what is there. With a shared list the groups would not start at 1.
        std::vector<Link> links;
        BaseParser::pushLink(c.address, links);
        EXPECT_EQ(dump(links), c.expected) << "address: \"" << c.address << '"';
    }
}

TEST_F(PlaylistParsers, PushLinkDropsAnythingNotStartingWithAStreamScheme) {
    const std::vector<std::string> rejected = {
        "",
        "   ",
        "stream.mp3",
        "/live/stream",
        "file:///etc/passwd?x=http://a",
        "ftp://a/b",
        "xhttp://a",
        "http:/a",
        "javascript:alert(1)//http://a",
        "data:,http://a",
    };
    for (const std::string& address : rejected) {
        zkxtest::ScopedConsoleCapture console;
        std::vector<Link> links;
        BaseParser::pushLink(address, links);
        EXPECT_TRUE(links.empty()) << "address: \"" << address << '"';
        // Each rejected address leaves exactly one line, the empty one included. The line does not
        // quote the address, so the failure text has to name it.
        EXPECT_EQ(console.lines(), std::vector<std::string>{" >>> Invalid push"})
            << "address: \"" << address << '"';
    }
}

TEST_F(PlaylistParsers, PushLinkNumbersGroupsInTheOrderFound) {
    std::vector<Link> links;
    for (const char* address : {"rtsp://a", "bad", "http://b", "mms://c", "rtmp://d"}) {
        zkxtest::ScopedConsoleCapture console;
        BaseParser::pushLink(address, links);
    }
    // Eight links come from four accepted addresses, 1 + 3 + 3 + 1. The links of one address stand
    // together and share its number.
    EXPECT_EQ(
        dump(links),
        "1 rtsp://a\n2 http://b\n2 mmsh://b\n2 mmst://b\n3 mmsh://c\n3 mmst://c\n3 http://c\n4 rtmp://d\n");
}

TEST_F(PlaylistParsers, XmlParsersKeepEntitiesAndTheNetworkOut) {
    // External entities are neither loaded nor substituted, and an entity
    // bomb is neither expanded nor fatal: the expression finds no literal
    // address, and the fallback pattern takes the attributes as written.
    const std::string body =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE asx [\n<!ENTITY secret SYSTEM \"file:///etc/hostname\">\n"
        "<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">\n"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">\n"
        "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">\n"
        "]>\n<asx><entry><ref href=\"&secret;\"/></entry><entry><ref href=\"http://x/&f;\"/></entry></asx>\n";
    // The first entry's address is only an entity reference, which is no stream address, so a
    // message about it may be written while parsing.
    zkxtest::ScopedConsoleCapture console;
    // The parser is built directly, because ParsePlaylist returns only links or an exception, and
    // here its error state matters as well.
    Parsers::ASXParser parser(body);
    // The document has to count as readable despite its entities. From b to f there are five
    // levels of some twenty references each, so expanding f would give about 20 * 20 * 20 * 20 *
    // 20 = 3200000 copies of a.
    EXPECT_FALSE(parser.hasError());
    // The reference &f; is still there as text, which shows that it was not expanded. The entry
    // with &secret; gives no link and takes no number, so the second entry is group 1.
    EXPECT_EQ(dump(parser.parse()), "1 http://x/&f;\n1 mmsh://x/&f;\n1 mmst://x/&f;\n");
}

// Only titles inside an item count, so the channel's "Feed" is left out, and tags match in either
// case. The list can be shorter than the number of items: four items give two titles here, because
// the empty one is left out too. A title's position in the list is therefore not its item's
// position in the feed.
TEST_F(PlaylistParsers, RssParserCollectsEveryItemTitle) {
    Parsers::RSSParser parser(
        "<RSS><Channel><Title>Feed</Title><Item><Title>Alpha</Title></Item><item><title>Bo &amp; "
        "Co</title></item>"
        "<item><title></title></item><item><TITLE>Delta</TITLE></item></Channel></RSS>");
    // The text written with a reference does not occur as such and is skipped.
    EXPECT_EQ(parser.titles(), (std::vector<std::string>{"Alpha", "Delta"}));
}

TEST_F(PlaylistParsers, EmptyXmlBodyIsAParserErrorWithoutFallbacks) {
    // The constructor does not throw on a body it cannot read. It records the error, and the
    // caller has to ask for it.
    Parsers::ASXParser parser("");
    EXPECT_TRUE(parser.hasError());
    // The text names the libxml2 call that refused the body, which tells this failure apart from a
    // document that was read but holds no address.
    EXPECT_EQ(parser.errorText(), "xmlCtxtReadMemory failed");
    // After a failed read parse gives an empty list and does not throw. Through ParsePlaylist an
    // empty XML body ends in code 16 instead.
    EXPECT_TRUE(parser.parse().empty());
}

}  // namespace
}  // namespace ZKX::Player::Playlists
