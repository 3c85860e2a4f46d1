/*
 * Turns C strings into texts, accepting only valid UTF-8, so that a malformed byte yields no text
 * instead of a damaged one.
 */
#include "ZKXDataProvider/entities/ENTBase.h"

#include <cstring>

namespace {

// Well-formed UTF-8 as the Unicode standard defines it (no overlong forms,
// no surrogates, nothing above U+10FFFF).
bool isValidUTF8(const unsigned char* s, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        std::size_t extra = 0;
        // These bounds apply to the first continuation byte only; the lead bytes E0, ED, F0 and F4
        // narrow them, while later bytes take the full 80 to BF.
        unsigned char low = 0x80, high = 0xBF;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // i + extra is the index of the sequence's last byte: a lone C3 at the end gives 0 + 1 >=
        // 1 and is refused before anything past the end is read.
        if (i + extra >= n) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            unsigned char b = s[i + k];
            if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return false;
        }
        i += extra + 1;
    }
    return true;
}

}  // namespace

std::optional<std::string> ENTBase::stringFromUTF8CString(const char* bytes) {
    if (!bytes) return std::nullopt;
    std::size_t n = std::strlen(bytes);
    if (!isValidUTF8(reinterpret_cast<const unsigned char*>(bytes), n)) return std::nullopt;
    return std::string(bytes, n);
}
