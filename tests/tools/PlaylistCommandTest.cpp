// zkx detect and zkx playlist against the loopback test server: one JSON
// object a line, errors with domain and code, non-zero exit on failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestServer.h"
#include "tests/tools/ToolTestSupport.h"

namespace {

using zkxtest::Answer;
using zkxtest::TestServer;

using zkxtest::runZkx;
using zkxtest::ToolRun;
using Arguments = std::vector<std::string>;

// Joins the arguments with a blank after each, for failure messages: the rows share the same two
// checks, so only this text tells which command line failed.
std::string shown(const Arguments& arguments) {
    std::string text;
    for (const auto& argument : arguments) text += argument + " ";
    return text;
}

TEST(PlaylistCommand, PrintsTypesLinksAndErrorsAsJsonLines) {
    TestServer server;
    // One http entry makes three expected links: the address itself, then the same host and path
    // under mmsh and mmst, all in group 1. The rtsp address of /plain stays a single link.
    server.on("GET", "/list",
              Answer{.contentType = "audio/x-scpls", .body = "[playlist]\nFile1=http://s/1\n"});
    server.on(
        "GET", "/feed",
        Answer{.contentType = "application/rss+xml",
               .body = "<rss><channel><item><title>Show</title><enclosure url=\"https://p/1.mp3\"/></item>"
                       "</channel></rss>"});
    server.on("GET", "/live.mp3", Answer{.contentType = "audio/mpeg", .body = "ID3"});
    server.on("GET", "/video", Answer{.contentType = "text/plain", .body = "http://v/1"});
    server.on("GET", "/plain", Answer{.contentType = "text/plain", .body = "rtsp://s/2\n"});

    // The output is compared whole, so key order, escapes and the final newline all count.
    struct Case {
        Arguments arguments;
        std::string output;
        int exitCode;
    };
    // No answer is registered for /missing, which gives the 404 row. In the two code 17 rows the
    // message differs: without --type it names the type the server sent, with --type 14 it says
    // <null>, although /list is served as audio/x-scpls.
    const std::vector<Case> cases = {
        {{"detect", server.url("/list")}, "{\"type\":2}\n", 0},
        {{"detect", server.url("/live.mp3")}, "{\"type\":14}\n", 0},
        {{"detect", server.url("/missing")},
         "{\"code\":14,\"domain\":\"ExceptionDomainPlaylists\",\"error\":\"Invalid network response code: "
         "404\"}\n",
         1},
        {{"playlist", server.url("/list")},
         "{\"group\":1,\"title\":\"\",\"url\":\"http://s/1\"}\n{\"group\":1,\"title\":\"\",\"url\":\"mmsh://"
         "s/1\"}\n"
         "{\"group\":1,\"title\":\"\",\"url\":\"mmst://s/1\"}\n",
         0},
        {{"playlist", server.url("/feed")},
         "{\"group\":1,\"title\":\"Show\",\"url\":\"https://p/1.mp3\"}\n",
         0},
        {{"playlist", server.url("/plain"), "--type", "0"},
         "{\"group\":1,\"title\":\"\",\"url\":\"rtsp://s/2\"}\n",
         0},
        {{"playlist", server.url("/live.mp3")},
         "{\"code\":17,\"domain\":\"ExceptionDomainPlaylists\",\"error\":\"Unsupported playlist with content "
         "type: "
         "audio/mpeg\"}\n",
         1},
        {{"playlist", server.url("/list"), "--type", "14"},
         "{\"code\":17,\"domain\":\"ExceptionDomainPlaylists\",\"error\":\"Unsupported playlist with content "
         "type: "
         "<null>\"}\n",
         1},
    };
    for (const Case& c : cases) {
        ToolRun run = runZkx(c.arguments);
        EXPECT_EQ(run.output, c.output) << shown(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << shown(c.arguments);
    }

    // Type 7 passes the argument check but has no parser, so the run ends with 1 and not 2.
    ToolRun missingParser = runZkx({"playlist", server.url("/video"), "--type", "7"});
    EXPECT_EQ(missingParser.exitCode, 1);
    // rfind with position 0 matches at the very start or not at all, which makes it a prefix test.
    // The response headers that follow vary and are left open.
    EXPECT_EQ(
        missingParser.output.rfind("{\"code\":15,\"domain\":\"ExceptionDomainPlaylists\",\"error\":\"Missing "
                                   "parser for playlist type: PlaylistType_GVP\\n >>> Response Headers: ",
                                   0),
        0u)
        << missingParser.output;
    // Usage errors end with 2, failures while working with 1. Type 14 got as far as an error
    // object above, so 15 is the first number refused here; a type's name is refused too.
    for (const Arguments& arguments : std::vector<Arguments>{{"detect"},
                                                             {"playlist"},
                                                             {"playlist", "x", "--type", "15"},
                                                             {"playlist", "x", "--type", "M3U"}}) {
        EXPECT_EQ(runZkx(arguments).exitCode, 2) << shown(arguments);
    }
}

}  // namespace
