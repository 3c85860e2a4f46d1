#pragma once
// Stream addresses are stored scrambled, in the catalogue and in the service's
// answers, and are unscrambled while a stream row is read. The scramble key
// (1024 one-byte characters) and five multipliers are a deployment setting:
// the object "stream_obfuscation" of platform::DeploymentSettings,
//   {"key": "<characters 1..127>", "multipliers": [m0, m1, m2, m3, m4]}
// with every multiplier in 1..65535. They are never written in code.
//
// With r and s the low 32 bits of the station and stream identifiers (signed)
// and L the key's length:
//   start = |r*m0 + s*m1| mod L,  step = |r*m2 + s*m3| mod L,
//   mask  = |s*m4| mod 256 (the stream identifier alone).
// Scrambling Base64-encodes the address, XORs each character with the mask
// and the key character at the walking position (which advances by step,
// wrapping at L), and Base64-encodes the bytes; unscrambling undoes the steps.
//
// Thread-safe: all functions are pure apart from reading the deployment
// settings. Nothing throws apart from allocation failure.

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ObfuscationKey {
    std::string key;
    std::array<std::int64_t, 5> multipliers{};

    // The key of a "stream_obfuscation" settings object; none when the object
    // is not of the form above.
    static std::optional<ObfuscationKey> fromSettings(const nlohmann::json& settings);
    // The deployment's key; none (reported once on the console) when the
    // deployment settings hold no valid one.
    static std::optional<ObfuscationKey> deploymentKey();
};

class Obfuscation {
public:
    // The plain address of a stored (scrambled) address text. The empty text
    // when the text is not Base64, when its unscrambled form is not Base64 or
    // not printable ASCII, or when the deployment has no key.
    static std::string deObfuscate(std::string_view text, std::int64_t radioId, std::int64_t streamId);
    static std::string deObfuscate(std::string_view text, std::int64_t radioId, std::int64_t streamId,
                                   const ObfuscationKey& key);

    // The stored form of a plain address; the inverse of deObfuscate.
    static std::string obfuscate(std::string_view address, std::int64_t radioId, std::int64_t streamId,
                                 const ObfuscationKey& key);

    // Standard Base64 (padded, no line breaks, no other characters); none
    // when the text is not of that form.
    static std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);
    static std::string base64Encode(std::string_view bytes);
};
