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

#include "platform/text/Text.h"

namespace platform {

// `text` with every byte an address cannot hold percent-escaped (blanks,
// controls, non-ASCII, quotes, angle brackets, a '%' that starts no escape);
// escapes already in it are kept, so an address is never escaped twice.
std::string percentEscapedForAddress(std::string_view text);
// `text` with every escape ('%' and two hex digits) turned back into its byte; the rest as it is.
std::string percentDecoded(std::string_view text);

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
    // The form-style encoding of `text`'s UTF-8 bytes, as query values and form bodies carry them:
    // letters, digits and "-._~" stay, a blank becomes '+', every other byte '%' and two upper-case
    // hex digits.
    static std::string urlencode(std::string_view text);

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
