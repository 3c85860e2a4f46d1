/*
 * Draws random bytes from the kernel, spells them six bits at a time, and compares two strings
 * without stopping at the first difference.
 */
#include "platform/web/Token.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <system_error>

namespace web {

std::string randomToken() {
    std::array<std::uint8_t, 32> bytes{};
    std::size_t filled = 0;
    // getrandom may give fewer bytes than asked for, so each turn asks for the rest.
    while (filled < bytes.size()) {
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        filled += static_cast<std::size_t>(got);
    }
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string token;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const std::uint8_t byte : bytes) {
        // Bits already written shift out at the top; until then the mask drops them.
        buffer = (buffer << 8) | byte;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            token += kAlphabet[(buffer >> bits) & 0x3F];
        }
    }
    // 256 bits make 42 characters and leave 4 bits, shifted left by 2 for the last.
    if (bits > 0) token += kAlphabet[(buffer << (6 - bits)) & 0x3F];
    return token;
}

bool sameSecret(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

}  // namespace web
