/*
 * Runs the XML parsers' set-up and release in a child process and checks that an ASX playlist
 * parses only after the set-up.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "ZKXPlayer/Playlists/ParserLifecycle.h"
#include "ZKXPlayer/Playlists/PlaylistLinks.h"
#include "services/player/ZKUPlaylistsParserManager.h"

namespace {

using namespace ZKX::Player::Playlists;

// A fresh process, so that nothing has set the parsers up yet.
TEST(ZKUPlaylistsParserManager, SetsTheXmlParsersUpAndReleasesThem) {
    // The threadsafe style re-executes the test binary for the child instead of only forking, so
    // state left by earlier tests is not inherited.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            auto check = [](bool ok, const char* what) {
                // A failed expectation inside the child would not reach the parent's result, so a
                // failure is turned into exit status 1, which ExitedWithCode(0) rejects.
                if (!ok) {
                    std::fprintf(stderr, "failed: %s\n", what);
                    std::exit(1);
                }
            };
            auto parsesAsx = [] {
                try {
                    return ParsePlaylist(PlaylistType_ASX,
                                         "<asx><entry><ref href=\"rtsp://a\"/></entry></asx>", "")
                               .size() == 1;
                } catch (const std::exception&) {
                    return false;
                }
            };
            check(!parsesAsx(), "no XML playlist before the set-up");
            ZKUPlaylistsParserManager::initializeParsers();
            check(AreParsersInitialized(), "set up");
            check(parsesAsx(), "XML playlist after the set-up");
            ZKUPlaylistsParserManager::terminateParsers();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
