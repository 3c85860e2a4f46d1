#pragma once
// An address as the platform hands it around: either a file address made from
// a local path (marked as a directory or not) or any other address kept as its
// text. Only what its users need: whether it names a file, the file's path and
// the absolute text. Deeper parsing of stream addresses is the player's own
// (ZKX::Player::Url).
//
// A plain value: thread-safe to copy and read; nothing throws but std::bad_alloc.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// `text` with every byte that `keep` refuses written as '%' and two upper-case hex digits.
template <class Keep>
std::string percentEncoded(std::string_view text, Keep keep) {
    constexpr std::string_view kHexDigits = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (keep(byte)) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHexDigits[byte >> 4];
            encoded += kHexDigits[byte & 0xf];
        }
    }
    return encoded;
}

// `text` with every byte an address cannot hold percent-escaped (blanks,
// controls, non-ASCII, quotes, angle brackets, a '%' that starts no escape);
// escapes already in it are kept, so an address is never escaped twice.
std::string percentEscapedForAddress(std::string_view text);

// RFC 3986's unreserved characters (ASCII letters, digits and "-._~"): the only ones that need no
// escaping anywhere in an address.
constexpr bool isUnreservedCharacter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

class URL {
public:
    // The address written as `text`; none when it is empty or holds characters
    // an address cannot hold (blanks, controls, non-ASCII, quotes, angle
    // brackets, a '%' not followed by two hex digits). Relative texts are kept.
    static std::optional<URL> URLWithString(const std::string& text);
    // The file address of `path` (UTF-8), percent-encoded, with a final '/'
    // when it names a directory. A relative path is taken from the current
    // directory (read now).
    static URL fileURLWithPath(const std::string& path, bool isDirectory);

    bool isFileURL() const noexcept { return isFile_; }
    bool hasDirectoryPath() const noexcept { return isDirectory_; }
    // The file path of a file address (decoded, without a final '/' unless it
    // is the root); empty for other addresses.
    std::string path() const;
    const std::string& absoluteString() const noexcept { return text_; }

    bool operator==(const URL&) const = default;

private:
    URL(std::string text, bool isFile, bool isDirectory);

    std::string text_;
    bool isFile_ = false;
    bool isDirectory_ = false;
};

}  // namespace platform
