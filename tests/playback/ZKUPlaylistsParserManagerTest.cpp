/*
 * Runs an ASX parse before and after the manager's setup call in a child process, whose exit code
 * is 0 when the first parse fails and the second succeeds.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>

#include "ZKXPlayer/Playlists/ParserLifecycle.h"
#include "ZKXPlayer/Playlists/PlaylistLinks.h"
#include "playback/ZKUPlaylistsParserManager.h"

namespace ZKX::Player::Playlists {
namespace {

bool parsesAsx() {
    try {
        return ParsePlaylist(PlaylistType_ASX, "<asx><entry><ref href=\"rtsp://a\"/></entry></asx>", "")
                   .size() == 1;
    } catch (const std::exception&) {
        // A throw counts as not parsed, the outcome expected before the setup.
        return false;
    }
}

// A fresh process, so that nothing has set the parsers up yet.
TEST(ZKUPlaylistsParserManager, SetsTheXmlParsersUpAndReleasesThem) {
    // This style runs the test binary anew for the child, so parsers set up by earlier tests don't
    // carry over.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            const bool before = parsesAsx();
            ZKUPlaylistsParserManager::initializeParsers();
            const bool after = AreParsersInitialized() && parsesAsx();
            ZKUPlaylistsParserManager::terminateParsers();
            std::exit(!before && after ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ZKX::Player::Playlists
