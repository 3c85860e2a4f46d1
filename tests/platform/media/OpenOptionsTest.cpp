/*
 * Checks which FFmpeg input format OpenOptions picks for a content type or an address, and how its
 * liveStream flag bounds the index libavformat builds while reading. The first test needs the
 * FFmpeg libraries loaded and nothing else. The second encodes a sine tone to MP3, then opens it
 * through the platform wrappers and reads it to the end, once as a live stream and once as a file.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/media/ffmpeg/InputFormatContext.h"
#include "platform/media/ffmpeg/Library.h"
#include "platform/media/ffmpeg/OpenOptions.h"
#include "platform/media/ffmpeg/Packet.h"
#include "tests/support/FFmpegFixtures.h"

namespace {

using platform::ffmpeg::OpenOptions;

// A null format means that nothing matched; it becomes "" because a std::string cannot be built
// from a null pointer, and so that the tables can state "none" as text.
std::string nameOf(const AVInputFormat* format) {
    return format ? format->name : "";
}

TEST(OpenOptions, ContentTypesAndAddressesNameTheFormatsStationsUse) {
    ASSERT_EQ(platform::ffmpeg::Library::load(), "");
    struct Case {
        const char* text;
        const char* format;  // "" for none
    };
    const Case contentTypes[] = {
        {"audio/mpeg", "mp3"},
        {"Audio/MPEG; charset=x", "mp3"},
        {" audio/aacp ", "aac"},
        {"application/ogg", "ogg"},
        {"audio/x-mpegurl", ""},
        {"text/html", ""},
        {"", ""},
    };
    for (const auto& c : contentTypes)
        EXPECT_EQ(nameOf(OpenOptions::formatForContentType(c.text)), c.format) << c.text;

    // What counts is the extension of the path's last segment, in either case: "stream.AAC?sid=1"
    // gives aac, while "host.mp3", "dir.mp3/live" and "?format=.mp3" give none.
    const Case addresses[] = {
        {"http://host/live.mp3", "mp3"},    {"https://host:8000/a/b/stream.AAC?sid=1", "aac"},
        {"http://host/radio.ogg#x", "ogg"}, {"http://host/radio.oga", "ogg"},
        {"http://host/live", ""},           {"http://host.mp3", ""},
        {"http://host/dir.mp3/live", ""},   {"http://host/live?format=.mp3", ""},
        {"http://host/list.m3u", ""},       {"", ""},
    };
    for (const auto& c : addresses)
        EXPECT_EQ(nameOf(OpenOptions::formatForAddress(c.text)), c.format) << c.text;
}

// FFmpeg indexes each key frame it reads, for seeking back: a live stream, which cannot seek, keeps
// only a small index however long it plays, while a file, read through, has one for every frame.
TEST(OpenOptions, ALiveStreamKeepsASmallIndexOfItsFramesWhereAFileIndexesThemAll) {
    if (const auto reason = zkxtest::ffmpegUnavailableReason(); !reason.empty()) GTEST_SKIP() << reason;
    zkxtest::loadFFmpeg();
    zkxtest::TempDir dir;
    // Some 4,600 MP3 frames, 110 KB of index entries.
    auto arguments = zkxtest::sine(440, 120);
    arguments.insert(arguments.end(), {"-c:a", "libmp3lame", "-b:a", "32k"});
    const auto file = zkxtest::runFFmpeg(dir, arguments, "two-minutes.mp3");
    ASSERT_FALSE(file.empty());

    for (const bool live : {true, false}) {
        OpenOptions openOptions;
        openOptions.allowFileForTesting = true;
        openOptions.liveStream = live;
        auto options = openOptions.build();
        auto context = platform::ffmpeg::InputFormatContext::allocate();
        ASSERT_GE(context.openInput(file.string(), nullptr, options), 0);
        ASSERT_GE(context.findStreamInfo(), 0);
        auto packet = platform::ffmpeg::Packet::allocate();
        int packets = 0;
        // The loop ends on any negative result, so an error looks like the end of the file; the
        // count checked next tells an early stop from a full read.
        for (; av_read_frame(context.get(), packet.get()) >= 0; ++packets) packet.unref();
        ASSERT_GT(packets, 4000);
        const int entries = avformat_index_get_entries_count(context->streams[0]);
        if (live) {
            EXPECT_LE(entries * sizeof(AVIndexEntry), OpenOptions::kLiveIndexBytes);
        } else {
            // One packet may go without an entry.
            EXPECT_GE(entries, packets - 1);
        }
    }
}

}  // namespace
