/*
 * Converts raw metadata bytes to UTF-8 and cuts the song title out of such text by searching for
 * its ASCII markers. The title is copied as found, so bytes of unknown encoding need to go through
 * textFromBytes before streamTitle.
 */
#include "ZKXPlayer/IcyMetadata.h"

#include <cstdint>

#include "platform/text/Utf8.h"

namespace ZKX::Player {
namespace {

// The characters of Windows-1252 at 0x80 to 0x9F; the five places it leaves
// undefined keep their Latin-1 (C1 control) code points.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Writes at most three bytes, enough for code points up to 0xFFFF: 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string IcyMetadata::textFromBytes(std::string_view bytes) {
    if (platform::isValidUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        // Plain char may be signed, in which case bytes from 0x80 up would be negative and miss
        // the range test.
        const auto b = static_cast<uint8_t>(ch);
        // Byte 0x92 takes entry 18, the apostrophe 0x2019, while 0xE9 lies outside this range and
        // is its own code point.
        if (b >= 0x80 && b < 0xA0) {
            appendUtf8(out, kWindows1252High[b - 0x80]);
        } else {
            appendUtf8(out, b);
        }
    }
    return out;
}

std::optional<std::string> IcyMetadata::streamTitle(std::string_view text) {
    constexpr std::string_view kKey = "StreamTitle='";
    const size_t key = text.find(kKey);
    if (key == std::string_view::npos) return std::nullopt;
    const size_t start = key + kKey.size();
    // "StreamTitle='Don't Stop';" gives Don't Stop. An empty title gives an empty string, not
    // nullopt.
    const size_t end = text.find("';", start);
    if (end != std::string_view::npos) return std::string(text.substr(start, end - start));
    std::string_view rest = text.substr(start);
    if (!rest.empty() && rest.back() == '\'') rest.remove_suffix(1);
    return std::string(rest);
}

}  // namespace ZKX::Player
