// FFmpeg's libraries are opened by the first playback, not mapped at the start
// of every program that links the player (this test program links it as zkx
// and the application do), and a failed load is reported, not a crash.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "ZKXPlayer/ZKXStreamPlayer.h"
#include "platform/media/ffmpeg/Loader.h"
#include "tests/support/FFmpegFixtures.h"

namespace {

const char* const kLibraries[] = {"/libavformat.so.", "/libavcodec.so.", "/libavutil.so.",
                                  "/libswresample.so."};

std::string ownMappings() {
    std::ifstream maps("/proc/self/maps");
    return std::string(std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>());
}

TEST(FFmpegLoading, NoLibraryIsMappedUntilAPlaybackOpens) {
    if (auto why = zkxtest::ffmpegUnavailableReason(); !why.empty()) GTEST_SKIP() << why;
    // ctest runs each test in a process of its own; a whole run of this
    // program has opened streams before. (Kept first in this file: the test
    // of a failure below leaves libraries mapped.)
    if (platform::ffmpeg::librariesLoaded()) GTEST_SKIP() << "an earlier test of this process loaded FFmpeg";
    const std::string before = ownMappings();
    for (const char* library : kLibraries) EXPECT_EQ(before.find(library), std::string::npos) << library;

    zkxtest::TempDir dir;
    const auto file = zkxtest::runFFmpeg(dir, zkxtest::sine(440, 1), "tone.mp3");
    ASSERT_FALSE(file.empty());
    ZKXStreamPlayer player;
    player.allowFileInputForTesting();
    player.open(file.string());
    player.selectAudioStream();

    EXPECT_TRUE(platform::ffmpeg::librariesLoaded());
    const std::string after = ownMappings();
    for (const char* library : kLibraries) EXPECT_NE(after.find(library), std::string::npos) << library;
}

TEST(FFmpegLoading, AMissingLibraryOrFunctionIsAFailureText) {
    struct Case {
        const char* formatLibrary;
        const char* expected;  // a part of the text; "" for a load that succeeds
    };
    const std::string realFormatLibrary = "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR);
    const std::string utilLibrary = "libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR);
    const Case cases[] = {
        {"libzkx-absent.so.1", "libzkx-absent.so.1: cannot open shared object file"},
        // Opens, but lacks libavformat's functions.
        {utilLibrary.c_str(), "undefined symbol: av_find_best_stream"},
        {realFormatLibrary.c_str(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formatLibrary);
        const std::string failure = platform::ffmpeg::loadFailureForTesting(c.formatLibrary);
        if (*c.expected == '\0') {
            EXPECT_EQ(failure, "");
        } else {
            EXPECT_EQ(failure.rfind("FFmpeg could not be loaded: ", 0), 0u) << failure;
            EXPECT_NE(failure.find(c.expected), std::string::npos) << failure;
        }
    }
}

}  // namespace
