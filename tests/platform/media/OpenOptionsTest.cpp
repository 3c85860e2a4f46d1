#include <gtest/gtest.h>

#include <string>

#include "platform/media/ffmpeg/Library.h"
#include "platform/media/ffmpeg/OpenOptions.h"

namespace {

using platform::ffmpeg::OpenOptions;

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

}  // namespace
