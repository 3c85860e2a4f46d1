/*
 * Finds the last position of many needles by walking the text backwards once per distinct needle
 * length. LastOccurrences settles empty and overlong needles itself and groups the rest by size;
 * findGroup then slides a window of that size from the end to the start, looking up its rolling
 * hash and comparing bytes on a hit.
 */
#include "ZKXPlayer/Playlists/Parsers/LastOccurrences.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <unordered_map>

namespace ZKX::Player::Playlists::Parsers {
namespace {

constexpr std::size_t npos = std::string_view::npos;

// Arithmetic modulo the prime 2^61 - 1 with a base drawn once per process, so
// that no body can be written to make every window collide.
constexpr std::uint64_t kModulus = (std::uint64_t{1} << 61) - 1;

// With both factors below the modulus the product is under 2^122. As 2^61 leaves remainder 1, the
// high bits can be added to the low 61, and one subtraction brings the sum back into range.
std::uint64_t multiply(std::uint64_t a, std::uint64_t b) {
    unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    std::uint64_t folded =
        static_cast<std::uint64_t>(product & kModulus) + static_cast<std::uint64_t>(product >> 61);
    return folded >= kModulus ? folded - kModulus : folded;
}

std::uint64_t add(std::uint64_t a, std::uint64_t b) {
    std::uint64_t sum = a + b;
    return sum >= kModulus ? sum - kModulus : sum;
}

std::uint64_t subtract(std::uint64_t a, std::uint64_t b) {
    return a >= b ? a - b : a + kModulus - b;
}

std::uint64_t base() {
    static const std::uint64_t value = [] {
        std::random_device device;
        std::uniform_int_distribution<std::uint64_t> pick(1 << 20, kModulus - 1);
        return pick(device);
    }();
    return value;
}

std::uint64_t byteValue(char c) {
    return static_cast<unsigned char>(c) + 1;
}

// h = s[0] + s[1]·B + ... + s[m-1]·B^(m-1): a window's hash follows from the
// next window's by multiplications alone, walking backwards.
std::uint64_t hashOf(std::string_view s) {
    std::uint64_t h = 0;
    for (std::size_t i = s.size(); i-- > 0;) h = add(multiply(h, base()), byteValue(s[i]));
    return h;
}

void findGroup(std::string_view text, std::size_t length, const std::vector<std::size_t>& members,
               const std::vector<std::string_view>& needles, std::vector<std::size_t>& positions) {
    // Equal needles share a hash, so one key may hold several indexes, and each gets its own
    // position.
    std::unordered_multimap<std::uint64_t, std::size_t> byHash;
    for (std::size_t index : members) byHash.emplace(hashOf(needles[index]), index);
    std::size_t unresolved = members.size();

    std::uint64_t highest = 1;  // B^(m-1)
    for (std::size_t i = 1; i < length; ++i) highest = multiply(highest, base());
    // The caller groups needles of 1 to text.size() bytes, so this cannot wrap.
    std::size_t start = text.size() - length;
    std::uint64_t h = hashOf(text.substr(start, length));
    while (true) {
        auto [first, last] = byHash.equal_range(h);
        for (auto it = first; it != last; ++it) {
            std::size_t index = it->second;
            // The walk goes backwards, so the first hit is the last occurrence; the npos test
            // stops earlier ones from overwriting it.
            if (positions[index] == npos && text.substr(start, length) == needles[index]) {
                positions[index] = start;
                if (--unresolved == 0) return;
            }
        }
        if (start == 0) return;
        --start;
        // Moving from "bc" to "ab" in "abc": b + c·B loses c·B, is multiplied to b·B and gains a,
        // giving a + b·B.
        h = add(byteValue(text[start]),
                multiply(subtract(h, multiply(byteValue(text[start + length]), highest)), base()));
    }
}

}  // namespace

std::vector<std::size_t> LastOccurrences(std::string_view text,
                                         const std::vector<std::string_view>& needles) {
    std::vector<std::size_t> positions(needles.size(), npos);
    std::map<std::size_t, std::vector<std::size_t>> byLength;
    for (std::size_t i = 0; i < needles.size(); ++i) {
        if (needles[i].empty()) {
            positions[i] = text.size();
        } else if (needles[i].size() <= text.size()) {
            byLength[needles[i].size()].push_back(i);
        }
    }
    for (const auto& [length, members] : byLength) findGroup(text, length, members, needles, positions);
    return positions;
}

}  // namespace ZKX::Player::Playlists::Parsers
