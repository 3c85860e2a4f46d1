// The stream-player wrapper's conversions: player errors to error objects,
// paths to file addresses, directories made for recordings. The ZKXPlayer
// class helpers must answer the same.

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "ZKXPlayer/Exception.h"
#include "ZKXPlayer/ZKXENTStreamPlayer.h"
#include "ZKXPlayer/ZKXPlayerFacade.h"
#include "platform/media/ffmpeg/Library.h"
#include "tests/support/TempDir.h"

extern "C" {
#include <libavutil/error.h>
}

namespace {

using ZKX::ExceptionDomain;

// Runs the static helpers of ZKXENTStreamPlayer on fixed inputs and, for errors, addresses and
// directories, puts the same input through ZKXPlayer as well. The tests share no state: each
// builds its own cases and loops over them with a trace that names the failing one. Addresses made
// by urlFromSTDString feed the directory test, so a wrong conversion would show there too. Only
// the FFmpeg test needs a library loaded before its checks.
TEST(ENTStreamPlayer, ExceptionsBecomeErrorsOfTheirDomainAndCode) {
    struct Case {
        ExceptionDomain domain;
        int code;
        std::string message;
        const char* expectedDomain;
        std::string expectedDescription;
    };
    const Case cases[] = {
        {ExceptionDomain::AVFormat, 1, "Connection refused", "ExceptionDomainAVFormat", "Connection refused"},
        {ExceptionDomain::AVFormat, 2, "", "ExceptionDomainAVFormat", ""},
        {ExceptionDomain::AudioStreamReader, 5, "Caf\u00e9", "ExceptionDomainAudioStreamReader", "Caf\u00e9"},
        {ExceptionDomain::AudioStreamRecorder, 1, "Unable to open mp3 file!\n",
         "ExceptionDomainAudioStreamRecorder", "Unable to open mp3 file!\n"},
        // A message that is not UTF-8 (Latin-1 "Café") gives an empty description.
        {ExceptionDomain::Playlists, 3, "Caf\xe9", "ExceptionDomainPlaylists", ""},
    };
    for (const auto& c : cases) {
        // The parentheses make the right side a std::string first; two bare C strings can't be
        // added. The first case traces as "ExceptionDomainAVFormat 1".
        SCOPED_TRACE(c.expectedDomain + (" " + std::to_string(c.code)));
        const ZKX::Exception exception(c.domain, c.code, c.message);
        const platform::Error error = ZKXENTStreamPlayer::errorFromZKXException(exception);
        EXPECT_EQ(error.domain, c.expectedDomain);
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.localizedDescription(), c.expectedDescription);
        EXPECT_EQ(ZKXPlayer::errorFromZKXException(exception), error);
    }
}

TEST(ENTStreamPlayer, FFmpegCodesBecomePlaybackErrorsAndZeroNone) {
    // Must come first, because the test itself calls av_strerror below; an empty text means the
    // load succeeded.
    ASSERT_EQ(platform::ffmpeg::Library::load(), "");
    // AVERROR(EIO) is a negated errno, the others are FFmpeg's own codes. All are negative and
    // must come through unchanged.
    for (const int code : {AVERROR(EIO), AVERROR_EOF, AVERROR_EXIT, AVERROR_EXTERNAL}) {
        SCOPED_TRACE(code);
        const auto error = ZKXENTStreamPlayer::errorFromFFmpeg(code);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->domain, "Playback");
        EXPECT_EQ(error->code, code);
        // The expected text comes from FFmpeg itself, so the test doesn't depend on its wording.
        char text[64];
        av_strerror(code, text, sizeof text);
        EXPECT_EQ(error->localizedDescription(), text);
        EXPECT_EQ(ZKXPlayer::errorFromFFmpeg(code), error);
    }
    EXPECT_FALSE(ZKXENTStreamPlayer::errorFromFFmpeg(0).has_value());
    EXPECT_FALSE(ZKXPlayer::errorFromFFmpeg(0).has_value());
}

TEST(ENTStreamPlayer, PathsBecomeFileAddresses) {
    // The directory flag adds the final slash to the address but not to path(). The space becomes
    // %20, and U+00E4 becomes its two UTF-8 bytes, %C3%A4.
    const platform::URL directory = ZKXENTStreamPlayer::urlFromSTDString("/tmp/Recordings \u00e4", true);
    EXPECT_TRUE(directory.isFileURL());
    EXPECT_TRUE(directory.hasDirectoryPath());
    EXPECT_EQ(directory.path(), "/tmp/Recordings \u00e4");
    EXPECT_EQ(directory.absoluteString(), "file:///tmp/Recordings%20%C3%A4/");
    const platform::URL file = ZKXENTStreamPlayer::urlFromSTDString("/tmp/a.mp3", false);
    EXPECT_FALSE(file.hasDirectoryPath());
    EXPECT_EQ(file.absoluteString(), "file:///tmp/a.mp3");
    EXPECT_EQ(ZKXPlayer::urlFromSTDString("/tmp/a.mp3", false), file);
}

TEST(ENTStreamPlayer, CreatesMissingDirectoriesAndReportsWhatIsInTheWay) {
    zkxtest::TempDir dir;
    // The temporary stream closes at the end of this statement, so the file is on disk before any
    // case runs.
    std::ofstream(dir / "file") << "x";
    struct Case {
        std::filesystem::path path;
        bool created;
        int errorCode;
    };
    const Case cases[] = {
        {dir.path(), true, 0},                   // exists already
        {dir / "a" / "b" / "c", true, 0},        // made with the folders above it
        {dir / "file", false, ENOTDIR},          // a file is in the way
        {dir / "file" / "sub", false, ENOTDIR},  // a file is in the way above it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const platform::URL url = ZKXENTStreamPlayer::urlFromSTDString(c.path.string(), true);
        // The wrapper goes first: for a/b/c it makes the folders, and the player then meets a
        // directory that exists. Both must return true.
        for (const bool viaPlayer : {false, true}) {
            // Fresh for each call, so an error left by the wrapper can't pass for the player's.
            std::optional<platform::Error> error;
            const bool created = viaPlayer ? ZKXPlayer::createDirectory(url, &error)
                                           : ZKXENTStreamPlayer::createDirectory(url, &error);
            EXPECT_EQ(created, c.created);
            // For file/sub the lookup fails with ENOTDIR, which is_directory treats as not found:
            // it returns false and doesn't throw.
            EXPECT_EQ(std::filesystem::is_directory(c.path), c.created);
            if (c.created) {
                EXPECT_FALSE(error.has_value());
            } else {
                // Stops the whole test if no error was set, since the next lines dereference it.
                ASSERT_TRUE(error.has_value());
                EXPECT_EQ(error->domain, "NSPOSIXErrorDomain");
                EXPECT_EQ(error->code, c.errorCode);
                EXPECT_NE(error->localizedDescription().find(c.path.string()), std::string::npos);
            }
        }
    }
    // Without an out-location a failure is only answered.
    EXPECT_FALSE(ZKXENTStreamPlayer::createDirectory(
        ZKXENTStreamPlayer::urlFromSTDString((dir / "file").string(), true), nullptr));
}

// The null first argument must give a null result, not a wrapper around nothing.
TEST(ENTStreamPlayer, WithoutACoreThereIsNoWrapper) {
    EXPECT_EQ(ZKXENTStreamPlayer::initWithStreamPlayer(
                  nullptr, ZKXENTStreamPlayer::urlFromSTDString("/x", false), std::nullopt),
              nullptr);
}

}  // namespace
