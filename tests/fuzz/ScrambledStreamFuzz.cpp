// The stored (scrambled) stream address column, with any key a deployment may
// set: the input gives the key, its multipliers, the station and stream
// identifiers and the stored text. Unscrambling gives either nothing or
// printable ASCII that scrambles back to a text giving it again, and any
// printable address comes back whole from its stored form.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "ZKXDataProvider/Obfuscation.h"

namespace {

// Takes `n` bytes from the front of the input (zeros past its end).
std::string_view take(std::string_view& input, std::size_t n) {
    n = std::min(n, input.size());
    std::string_view front = input.substr(0, n);
    input.remove_prefix(n);
    return front;
}

std::int64_t takeInteger(std::string_view& input) {
    std::uint64_t value = 0;
    const auto bytes = take(input, sizeof value);
    std::memcpy(&value, bytes.data(), bytes.size());
    return static_cast<std::int64_t>(value);
}

bool isPrintableAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    ObfuscationKey key;
    const auto keyLength = take(input, 1);
    for (char c : take(input, keyLength.empty() ? 1 : 1 + static_cast<unsigned char>(keyLength[0]) % 64))
        key.key.push_back(static_cast<char>(1 + static_cast<unsigned char>(c) % 127));
    if (key.key.empty()) key.key = "k";
    for (auto& multiplier : key.multipliers)
        multiplier = 1 + static_cast<std::uint64_t>(takeInteger(input)) % 65535;
    const std::int64_t radioId = takeInteger(input);
    const std::int64_t streamId = takeInteger(input);
    const std::string_view stored = input;

    const std::string plain = Obfuscation::deObfuscate(stored, radioId, streamId, key);
    if (!isPrintableAscii(plain)) std::abort();
    if (!plain.empty() && Obfuscation::deObfuscate(Obfuscation::obfuscate(plain, radioId, streamId, key),
                                                   radioId, streamId, key) != plain)
        std::abort();
    if (isPrintableAscii(stored) && !stored.empty() &&
        Obfuscation::deObfuscate(Obfuscation::obfuscate(stored, radioId, streamId, key), radioId, streamId,
                                 key) != stored)
        std::abort();
    if (Obfuscation::base64Decode(Obfuscation::base64Encode(stored)) !=
        std::vector<std::uint8_t>(stored.begin(), stored.end()))
        std::abort();
    return 0;
}
