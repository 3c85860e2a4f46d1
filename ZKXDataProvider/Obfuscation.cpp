#include "ZKXDataProvider/Obfuscation.h"

#include <cstdlib>
#include <mutex>

#include "platform/Log.h"
#include "platform/config/DeploymentSettings.h"

namespace {

constexpr const char* kSettingsKey = "stream_obfuscation";
// Holds a product with a 32-bit identifier below 2^47 and the sum of two below 2^48, so llabs() in
// walkFor() cannot meet the one value that has no positive form.
constexpr std::int64_t kMaxMultiplier = 65535;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Where the walk over the key starts, how far it moves per character, and
// the byte every character is XORed with besides the key.
struct Walk {
    std::size_t position;
    std::size_t step;
    std::uint8_t mask;
};

// The key must not be empty, as its length is the divisor; fromSettings() refuses such a key.
// Start and step both end up below the length, which applyKey() relies on. With r = 2, s = 3,
// multipliers 5, 7, 11, 14, 17 and a key of 10 characters, the start is 31 mod 10 = 1, the step 64
// mod 10 = 4 and the mask 51.
Walk walkFor(std::int64_t radioId, std::int64_t streamId, const ObfuscationKey& key) {
    // The low 32 bits take part, as signed values; with multipliers below
    // 2^16 every product and sum stays far inside 64 bits.
    auto r = static_cast<std::int64_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(radioId)));
    auto s = static_cast<std::int64_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(streamId)));
    const auto& m = key.multipliers;
    auto length = static_cast<std::int64_t>(key.key.size());
    return Walk{
        static_cast<std::size_t>(std::llabs(r * m[0] + s * m[1]) % length),
        static_cast<std::size_t>(std::llabs(r * m[2] + s * m[3]) % length),
        static_cast<std::uint8_t>(std::llabs(s * m[4]) % 256),
    };
}

// XORs every byte with the mask and the walking key character; its own inverse.
std::string applyKey(std::string_view input, Walk walk, const ObfuscationKey& key) {
    std::string output;
    output.reserve(input.size());
    const std::size_t length = key.key.size();
    std::size_t position = walk.position;
    for (char c : input) {
        auto byte = static_cast<std::uint8_t>(c) ^ walk.mask ^ static_cast<std::uint8_t>(key.key[position]);
        output.push_back(static_cast<char>(byte));
        position += walk.step;
        // One subtraction is enough, since position and step are each below the length: with
        // length 10, start 1 and step 4 the positions run 1, 5, 9, 3, 7, 1.
        if (position >= length) position -= length;
    }
    return output;
}

bool isPrintableAscii(const std::vector<std::uint8_t>& bytes) {
    for (auto b : bytes) {
        if (b < 0x20 || b > 0x7e) return false;
    }
    return true;
}

}  // namespace

std::optional<ObfuscationKey> ObfuscationKey::fromSettings(const nlohmann::json& settings) {
    if (!settings.is_object()) return std::nullopt;
    auto key = settings.find("key");
    auto multipliers = settings.find("multipliers");
    if (key == settings.end() || !key->is_string() || multipliers == settings.end() ||
        !multipliers->is_array() || multipliers->size() != 5) {
        return std::nullopt;
    }
    ObfuscationKey result;
    result.key = key->get<std::string>();
    if (result.key.empty()) return std::nullopt;
    for (char c : result.key) {
        // The range keeps each character to one byte, so the byte count used as the key's length
        // is also its character count.
        if (static_cast<unsigned char>(c) < 1 || static_cast<unsigned char>(c) > 127) return std::nullopt;
    }
    for (std::size_t i = 0; i < 5; ++i) {
        const auto& m = (*multipliers)[i];
        if (!m.is_number_integer()) return std::nullopt;
        auto value = m.get<std::int64_t>();
        if (value < 1 || value > kMaxMultiplier) return std::nullopt;
        result.multipliers[i] = value;
    }
    return result;
}

std::optional<ObfuscationKey> ObfuscationKey::deploymentKey() {
    auto key = fromSettings(platform::DeploymentSettings::value(kSettingsKey));
    if (!key) {
        static std::once_flag reported;
        std::call_once(reported, [] {
            platform::log("Obfuscation: the deployment settings hold no valid \"%s\"", kSettingsKey);
        });
    }
    return key;
}

std::string Obfuscation::deObfuscate(std::string_view text, std::int64_t radioId, std::int64_t streamId) {
    auto key = ObfuscationKey::deploymentKey();
    return key ? deObfuscate(text, radioId, streamId, *key) : std::string();
}

std::string Obfuscation::deObfuscate(std::string_view text, std::int64_t radioId, std::int64_t streamId,
                                     const ObfuscationKey& key) {
    auto scrambled = base64Decode(text);
    if (!scrambled) return {};
    std::string encoded =
        applyKey(std::string_view(reinterpret_cast<const char*>(scrambled->data()), scrambled->size()),
                 walkFor(radioId, streamId, key), key);
    auto plain = base64Decode(encoded);
    // An empty input passes all checks and also gives the empty text, so the result alone does not
    // tell it from a failure.
    if (!plain || !isPrintableAscii(*plain)) return {};
    return std::string(plain->begin(), plain->end());
}

std::string Obfuscation::obfuscate(std::string_view address, std::int64_t radioId, std::int64_t streamId,
                                   const ObfuscationKey& key) {
    return base64Encode(applyKey(base64Encode(address), walkFor(radioId, streamId, key), key));
}

std::optional<std::vector<std::uint8_t>> Obfuscation::base64Decode(std::string_view text) {
    // The empty text passes and gives an empty list, not none.
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            char c = text[i + j];
            int v = 0;
            if (last && j >= 4 - padding) {
                // Only the trailing one or two characters may be padding.
            } else if ((v = sextet(c)) < 0) {
                return std::nullopt;
            }
            group = (group << 6) | static_cast<std::uint32_t>(v);
        }
        // Each padding sign takes one byte off the last group: "QUI=" builds 0x414200, of which
        // the two bytes 0x41 and 0x42 are kept.
        std::size_t count = last ? 3 - padding : 3;
        for (std::size_t j = 0; j < count; ++j)
            bytes.push_back(static_cast<std::uint8_t>(group >> (16 - 8 * j)));
    }
    return bytes;
}

std::string Obfuscation::base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 3; ++j) {
            group = (group << 8) | (j < count ? static_cast<std::uint8_t>(bytes[i + j]) : 0u);
        }
        for (std::size_t j = 0; j < 4; ++j) {
            // A group of count bytes fills count + 1 characters and the rest is padding: the two
            // bytes "AB" give "QUI=", the single byte "A" gives "QQ==".
            out.push_back(j <= count ? kAlphabet[(group >> (18 - 6 * j)) & 0x3f] : '=');
        }
    }
    return out;
}
