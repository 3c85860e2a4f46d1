#include "platform/text/URL.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/text/Text.h"

namespace platform {

namespace {

constexpr std::string_view kFileScheme = "file:";

bool isHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

int hexValue(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : asciiUpper(c) - 'A' + 10;
}

// Characters a path keeps as they are in a file address.
bool isPathCharacter(unsigned char c) {
    return std::isalnum(c) || (c != 0 && std::strchr("-._~/!$&'()*+,;=:@", c) != nullptr);
}

// Bytes an address holds as they are ('%' only where it starts an escape).
bool isAddressByte(unsigned char c) {
    return c > 0x20 && c < 0x7f && std::strchr("\"<>\\^`{|}", c) == nullptr;
}

bool startsEscape(std::string_view text, size_t i) {
    return i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2]);
}

bool startsWithFileScheme(std::string_view text) {
    return startsWithIgnoringAsciiCase(text, kFileScheme);
}

}  // namespace

std::string percentDecoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string percentEscapedForAddress(std::string_view text) {
    size_t i = 0;
    // percentEncoded asks about each byte in order, so the index follows it.
    return percentEncoded(text, [&](unsigned char c) {
        const bool keep = isAddressByte(c) && (c != '%' || startsEscape(text, i));
        ++i;
        return keep;
    });
}

URL::URL(std::string text, bool isFile, bool isDirectory)
    : text_(std::move(text)), isFile_(isFile), isDirectory_(isDirectory) {}

std::optional<URL> URL::URLWithString(const std::string& text) {
    if (text.empty()) return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!isAddressByte(c) || (c == '%' && !startsEscape(text, i))) return std::nullopt;
    }
    return URL(text, startsWithFileScheme(text), text.back() == '/');
}

std::string URL::urlencode(std::string_view text) {
    auto encoded = percentEncoded(text, [](unsigned char c) { return isUnreservedCharacter(c) || c == ' '; });
    std::replace(encoded.begin(), encoded.end(), ' ', '+');
    return encoded;
}

URL URL::fileURLWithPath(const std::string& path, bool isDirectory) {
    std::string absolute = path;
    // A relative path names a place below the current directory; written as it
    // stands, its first element would read as the address's host.
    if (!path.empty() && path.front() != '/') {
        std::error_code error;
        const std::filesystem::path current = std::filesystem::current_path(error);
        if (!error) absolute = (current / path).string();
    }
    std::string text = "file://" + percentEncoded(absolute, isPathCharacter);
    if (isDirectory && (text.empty() || text.back() != '/')) text += '/';
    return URL(std::move(text), true, isDirectory);
}

std::string URL::path() const {
    if (!isFile_) return "";
    std::string_view rest = std::string_view(text_).substr(kFileScheme.size());
    // "file://host/path": the host (normally empty or "localhost") is not part of the path.
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string path = percentDecoded(rest);
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace platform
