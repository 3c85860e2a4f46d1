/*
 * Keeps a URL both as text and as decoded components, and converts between the two on demand. The
 * getters go through ensureParsed, which runs parseText when the components are not ready;
 * replace_host changes the components and marks the text as stale, and text() or build() writes it
 * again through buildText. The flags parsed_ and text_current_ record which side is up to date,
 * and const methods update them too. Because the components are decoded, writing them encodes them
 * afresh, so the text that comes out is a normal form and can differ from the input.
 */
#include "ZKXPlayer/Url.h"

#include <array>
#include <optional>

#include "platform/text/Text.h"

namespace ZKX::Player {

namespace {

// Every check and every encoding uses this one table of byte classes.
enum CharClass : uint8_t {
    // One bit for each class, so that a set of allowed classes is a single mask and a byte is
    // tested with one AND.
    kNone = 0,
    kPlain = 1 << 0,  // unreserved and sub-delims
    kAt = 1 << 1,
    kColon = 1 << 2,
    kSlash = 1 << 3,
    kQuestion = 1 << 4,
    kPercent = 1 << 5,
};

constexpr std::array<uint8_t, 256> makeClassTable() {
    // Bytes not set below stay 0 and fail every check, among them space, control characters, "#",
    // "[", "]" and all bytes from 0x80 up.
    std::array<uint8_t, 256> table{};
    for (int c = 'a'; c <= 'z'; ++c) table[c] = kPlain;
    for (int c = 'A'; c <= 'Z'; ++c) table[c] = kPlain;
    for (int c = '0'; c <= '9'; ++c) table[c] = kPlain;
    for (char c : std::string_view("-._~!$&'()*+,;=")) table[static_cast<uint8_t>(c)] = kPlain;
    table['@'] = kAt;
    table[':'] = kColon;
    table['/'] = kSlash;
    table['?'] = kQuestion;
    table['%'] = kPercent;
    return table;
}

constexpr std::array<uint8_t, 256> kClasses = makeClassTable();

// Used for query and fragment, where "/", "?", ":" and "@" are ordinary data.
constexpr uint8_t kAnyClass = kPlain | kAt | kColon | kSlash | kQuestion | kPercent;

// Empty text passes, so callers that need something there must test for it themselves. Allowing
// kPercent lets the "%" sign through, but only percentDecode checks the two digits after it.
bool allIn(std::string_view text, uint8_t classes) {
    for (unsigned char c : text) {
        if ((kClasses[c] & classes) == 0) return false;
    }
    return true;
}

// Range tests do not depend on the locale and are defined for negative chars, unlike the functions
// of <cctype>.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Gives -1 for anything that is not a hexadecimal digit; callers test the sign before they
// calculate with the result.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isHexDigit(char c) {
    return hexValue(c) >= 0;
}

std::string singleQuoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// Decodes once, from left to right, and does not look at its own output again: "%2541" gives
// "%41", not "A". plusIsSpace is set for query keys and values only, since "+" is a literal
// character in the other components.
std::string percentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Both digits must lie inside the text: in "a%4", i is 1 and 1 + 2 reaches the size of
            // 3, so it is refused, while "%41" passes with 2 below 3.
            if (i + 2 >= text.size()) throw Url::parse_error("Invalid percent encoding");
            int hi = hexValue(text[i + 1]);
            int lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0) throw Url::parse_error("Invalid percent encoding");
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (plusIsSpace && c == '+') {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// The text is already decoded, so a "%" in it is data. No caller allows kPercent, because a bare
// "%" would be read as the start of an escape the next time.
void appendEncoded(std::string& out, std::string_view text, uint8_t allowed) {
    out +=
        platform::percentEncoded(text, [allowed](unsigned char c) { return (kClasses[c] & allowed) != 0; });
}

// Undoes what parseText does to a key or value. "&", ";", "+" and "=" belong to kPlain, so without
// their own cases they would stay bare and be read back as separators or a space. "=" may stay in
// a value because parsing cuts at the first one: key "a=b" with value "c=d" becomes "a%3Db=c=d".
void appendQueryPart(std::string& out, std::string_view text, bool isKey) {
    for (char c : text) {
        switch (c) {
            case ' ':
                out += '+';
                break;
            case '&':
                out += "%26";
                break;
            case '+':
                out += "%2B";
                break;
            case ';':
                out += "%3B";
                break;
            case '=':
                if (isKey) {
                    out += "%3D";
                } else {
                    out += '=';
                }
                break;
            default:
                appendEncoded(out, std::string_view(&c, 1), kPlain | kAt | kColon | kSlash | kQuestion);
        }
    }
}

// Dot segments: empty segments and "." are dropped, ".." drops the segment
// before it; a final "." or empty segment keeps a trailing "/".
std::string removeDotSegments(std::string_view path) {
    const bool leading = !path.empty() && path.front() == '/';
    // These are views into `path`; the result is copied from them before returning, so the
    // argument may be a temporary. "/a/./b/../c/" keeps "a" and "c", ends on an empty segment and
    // gives "/a/c/".
    std::vector<std::string_view> kept;
    bool trailing = false;
    size_t start = leading ? 1 : 0;
    if (path.empty()) return {};
    while (true) {
        size_t slash = path.find('/', start);
        std::string_view segment =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        const bool last = slash == std::string_view::npos;
        if (segment.empty() || segment == ".") {
            trailing = last;
        } else if (segment == "..") {
            // A ".." with nothing before it is dropped, so "/../a" gives "/a".
            if (!kept.empty()) kept.pop_back();
            trailing = false;
        } else {
            kept.push_back(segment);
            trailing = false;
        }
        if (last) break;
        start = slash + 1;
    }
    std::string out = leading ? "/" : "";
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) out += '/';
        out += kept[i];
    }
    // With nothing kept, "/" is already complete, and "." has to stay an empty relative path
    // instead of turning into "/".
    if (trailing && !kept.empty()) out += '/';
    return out;
}

bool isIPv4Literal(std::string_view host) {
    // 7 to 254 characters of digits and dots; the numbers are not checked.
    if (host.size() < 7 || host.size() > 254) return false;
    for (char c : host) {
        if (!isDigit(c) && c != '.') return false;
    }
    return true;
}

bool isValidIPv4(std::string_view text) {
    int numbers = 0;
    size_t start = 0;
    while (true) {
        size_t dot = text.find('.', start);
        std::string_view part =
            text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // Refuses "1..2.3" and a final dot, and the limit of three digits keeps the sum below
        // small.
        if (part.empty() || part.size() > 3) return false;
        // A leading zero is refused because some address readers take "010" as octal 8.
        if (part.size() > 1 && part[0] == '0') return false;
        int value = 0;
        for (char c : part) {
            if (!isDigit(c)) return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255) return false;
        ++numbers;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return numbers == 4;
}

// An IPv6 address between reading and writing. A dotted tail holds the last 32 bits, which is why
// it takes the place of two groups.
struct IPv6Groups {
    std::vector<uint16_t> groups;  // eight, or six before a dotted tail
    std::string tail;              // the dotted IPv4 tail, written unchanged
};

// Reads an IPv6 literal as its 16-bit groups. `strict` also checks the dotted
// tail's numbers (a replacement host must be a valid address). Nothing when
// the literal is not well formed.
std::optional<IPv6Groups> readIPv6(std::string_view text, bool strict) {
    std::string_view left = text;
    std::string_view right;
    bool compressed = false;
    if (size_t gap = text.find("::"); gap != std::string_view::npos) {
        // Searching from gap + 1 also catches ":::", where the second "::" overlaps the first.
        if (text.find("::", gap + 1) != std::string_view::npos) return std::nullopt;
        compressed = true;
        left = text.substr(0, gap);
        right = text.substr(gap + 2);
    }
    auto split = [](std::string_view part, std::vector<std::string_view>& out) {
        // An empty side of "::" gives no parts at all, so "::1" has an empty head. A stray colon,
        // as in ":1:2", does give an empty part, which toGroups refuses.
        if (part.empty()) return;
        size_t start = 0;
        while (true) {
            size_t colon = part.find(':', start);
            out.push_back(
                part.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
            if (colon == std::string_view::npos) break;
            start = colon + 1;
        }
    };
    std::vector<std::string_view> head;
    std::vector<std::string_view> rest;
    split(left, head);
    split(right, rest);

    IPv6Groups result;
    std::vector<std::string_view>& lastPart = compressed ? rest : head;
    // A group has at most four digits, so a last part this long can only be a dotted tail. With
    // "::" present the end of the literal lies in `rest`, otherwise in `head`.
    if (!lastPart.empty() && lastPart.back().size() >= 6) {
        result.tail = std::string(lastPart.back());
        lastPart.pop_back();
        if (result.tail.find('.') == std::string::npos) return std::nullopt;
        if (strict && !isValidIPv4(result.tail)) return std::nullopt;
    }
    auto toGroups = [](const std::vector<std::string_view>& parts, std::vector<uint16_t>& out) {
        for (std::string_view part : parts) {
            // At most four digits keep the value within 0xFFFF, so the cast to 16 bits loses
            // nothing.
            if (part.empty() || part.size() > 4) return false;
            unsigned value = 0;
            for (char c : part) {
                int digit = hexValue(c);
                if (digit < 0) return false;
                value = value * 16 + static_cast<unsigned>(digit);
            }
            out.push_back(static_cast<uint16_t>(value));
        }
        return true;
    };
    std::vector<uint16_t> headGroups;
    std::vector<uint16_t> restGroups;
    if (!toGroups(head, headGroups) || !toGroups(rest, restGroups)) return std::nullopt;
    const size_t wanted = result.tail.empty() ? 8 : 6;
    const size_t explicitGroups = headGroups.size() + restGroups.size();
    // "::" must stand for at least one group, so seven written groups are the most beside it;
    // without it the count must be exact.
    if (compressed ? explicitGroups >= wanted : explicitGroups != wanted) return std::nullopt;
    result.groups = headGroups;
    // Fills the gap with zeros. For "2001:db8::1" the head has 2 groups and the rest 1: resizing
    // to 7 adds five zeros, and the last group makes eight. Without "::" the size is right
    // already.
    result.groups.resize(wanted - restGroups.size(), 0);
    result.groups.insert(result.groups.end(), restGroups.begin(), restGroups.end());
    return result;
}

std::string writeIPv6(const IPv6Groups& address) {
    const auto& g = address.groups;
    // The longest run of two or more zero groups (the first of equal runs).
    size_t bestStart = g.size();
    // Starting at 1 with a strict comparison below leaves a single zero group written as "0" and
    // keeps the first of equal runs. While no run is found, bestStart is the size and the writing
    // loop never meets it.
    size_t bestLength = 1;
    for (size_t i = 0; i < g.size();) {
        if (g[i] != 0) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < g.size() && g[j] == 0) ++j;
        if (j - i > bestLength) {
            bestStart = i;
            bestLength = j - i;
        }
        i = j;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    auto writeGroup = [](std::string& out, uint16_t value) {
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            int digit = (value >> shift) & 15;
            // Skips leading zeros, but the last digit is written in any case, so 0x0db8 gives
            // "db8" and 0 gives "0".
            if (digit != 0 || started || shift == 0) {
                out.push_back(kHex[digit]);
                started = true;
            }
        }
    };
    std::string out;
    for (size_t i = 0; i < g.size(); ++i) {
        if (i == bestStart) {
            out += "::";
            // The loop's own ++i takes the last step of the run.
            i += bestLength - 1;
            continue;
        }
        // No colon follows "::", which already ends in one. Groups 2001, db8, five zeros and 1
        // come out as "2001:db8::1".
        if (!out.empty() && out.back() != ':') out += ':';
        writeGroup(out, g[i]);
    }
    if (!address.tail.empty()) {
        if (!out.empty() && out.back() != ':') out += ':';
        out += address.tail;
    }
    return out;
}

// A coarse filter on characters; the structure is left to readIPv6. Empty text passes, so callers
// check the length as well.
bool isAllowedIPv6Text(std::string_view text) {
    for (char c : text) {
        if (!isHexDigit(c) && c != ':' && c != '.') return false;
    }
    return true;
}

}  // namespace

// Only stores the text. A malformed URL is noticed at the first call that needs the components.
Url::Url(std::string text) : text_(std::move(text)) {}

void Url::ensureParsed() const {
    if (parsed_) return;
    // Empty text is an empty URL and already in its normal form, so nothing has to be rebuilt.
    if (text_.empty()) {
        parts_ = Components{};
        parsed_ = true;
        text_current_ = true;
        return;
    }
    // If this throws, parts_ and the flags keep their values, so the next call tries again and
    // reports the same error.
    parts_ = parseText();
    parsed_ = true;
    text_current_ = false;
}

// Reads text_ again even when the components are ready, which brings errors out at this point. A
// host set by replace_host but not yet written by text() or build() is lost, since text_ still
// holds the former host.
void Url::parse() {
    parsed_ = false;
    ensureParsed();
}

// Like the getters below, this can throw parse_error on first use. The reference points into
// parts_, so a later parse() or replace_host can change what it shows.
const std::string& Url::scheme() const {
    ensureParsed();
    return parts_.scheme;
}

const std::string& Url::user_info() const {
    ensureParsed();
    return parts_.user_info;
}

const std::string& Url::host() const {
    ensureParsed();
    return parts_.host;
}

const std::string& Url::port() const {
    ensureParsed();
    return parts_.port;
}

const std::string& Url::path() const {
    ensureParsed();
    return parts_.path;
}

const std::vector<Url::QueryEntry>& Url::query() const {
    ensureParsed();
    return parts_.query;
}

const std::string& Url::fragment() const {
    ensureParsed();
    return parts_.fragment;
}

uint8_t Url::host_version() const {
    ensureParsed();
    return parts_.host_version;
}

// Cuts the text from left to right, with `rest` holding what is still unread, and checks the raw
// characters of each piece. Decoding comes after the cut, so an escaped delimiter such as "%26" in
// a query value stays data. The result is a new object, and this Url is not touched when an error
// is thrown.
Url::Components Url::parseText() const {
    const std::string& text = text_;
    if (text.size() > 8000) throw parse_error("URI is longer than 8000 characters");

    Components c;
    std::string_view rest = text;

    // Scheme: decided by the first of ":", "/", "?", "#".
    size_t first = text.find_first_of(":/?#");
    // A ":" after a "/" belongs to the path, so "/a:b" has no scheme. In "example.com:80/x" the
    // colon comes first, which makes "example.com" the scheme.
    if (first != std::string::npos && text[first] == ':') {
        std::string_view scheme = std::string_view(text).substr(0, first);
        bool valid = !scheme.empty() && isAlpha(scheme[0]);
        for (char ch : scheme) {
            valid = valid && (isAlpha(ch) || isDigit(ch) || ch == '+' || ch == '-' || ch == '.');
        }
        if (!valid) throw parse_error("Scheme in " + singleQuoted(text) + " is invalid");
        c.scheme = std::string(scheme);
        rest = std::string_view(text).substr(first + 1);
    }

    // Authority.
    if (rest.size() >= 2 && rest[0] == '/' && rest[1] == '/') {
        size_t end = rest.find_first_of("/?#", 2);
        std::string_view authority =
            rest.substr(2, end == std::string_view::npos ? std::string_view::npos : end - 2);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);

        std::string_view hostPart = authority;
        if (size_t at = authority.find('@'); at != std::string_view::npos) {
            std::string_view userInfo = authority.substr(0, at);
            if (!allIn(userInfo, kPlain | kColon))
                throw parse_error("User info in " + singleQuoted(text) + " is invalid");
            c.user_info = std::string(userInfo);
            hostPart = authority.substr(at + 1);
        }

        // Left unset when there is no colon, which differs from "host:", where the port is present
        // but empty and is refused below.
        std::optional<std::string_view> port;
        if (!hostPart.empty() && hostPart[0] == '[') {
            size_t close = hostPart.find(']');
            if (close == std::string_view::npos) throw parse_error("Missing ] in " + singleQuoted(text));
            // The literal starts at 1, hence close - 1 characters: in "[::1]" the bracket closes
            // at 4 and three are taken.
            std::string_view literal = hostPart.substr(1, close - 1);
            if (!literal.empty() && literal[0] == 'v') {
                // The size is tested first so that the two indexed reads stay inside the literal.
                bool valid = literal.size() >= 3 && isHexDigit(literal[1]) && literal[2] == '.' &&
                             allIn(literal.substr(3), kPlain | kColon);
                if (!valid) throw parse_error("Host address in " + singleQuoted(text) + " is invalid");
                c.host_version = static_cast<uint8_t>(hexValue(literal[1]));
                // The version digit shares host_version with the codes for the other kinds of
                // host, so only this flag tells an IPvFuture host from them later on.
                c.future_host = true;
                c.host = std::string(literal.substr(3));
            } else {
                if (literal.size() < 2 || literal.size() > 254 || !isAllowedIPv6Text(literal)) {
                    throw parse_error("Host address in " + singleQuoted(text) + " is invalid");
                }
                c.host_version = kIPv6;
                c.host = std::string(literal);
            }
            // Anything after the "]" that does not begin a port is left out.
            std::string_view after = hostPart.substr(close + 1);
            if (!after.empty() && after[0] == ':') port = after.substr(1);
        } else {
            size_t colon = hostPart.find(':');
            std::string_view host = hostPart.substr(0, colon);
            if (colon != std::string_view::npos) port = hostPart.substr(colon + 1);
            if (isIPv4Literal(host)) {
                c.host_version = kIPv4;
            } else {
                if (!allIn(host, kPlain))
                    throw parse_error("Host address in " + singleQuoted(text) + " is invalid");
                c.host_version = kRegisteredName;
            }
            c.host = std::string(host);
        }

        if (port) {
            std::string_view p = *port;
            // "0" alone is a valid port, but "080" is not. The limit of five digits keeps the
            // value at 99999 or less, so it can't overflow before the range test.
            bool valid = !p.empty() && p.size() <= 5 && (p[0] != '0' || p.size() == 1);
            unsigned value = 0;
            for (char ch : p) {
                valid = valid && isDigit(ch);
                if (valid) value = value * 10 + static_cast<unsigned>(ch - '0');
            }
            if (!valid || value >= 65536) {
                throw parse_error("Port " + singleQuoted(p) + " in " + singleQuoted(text) + " is invalid");
            }
            c.port = std::string(p);
        }
    }

    // Path, query, fragment.
    size_t pathEnd = rest.find_first_of("?#");
    std::string_view path = rest.substr(0, pathEnd);
    if (!allIn(path, kPlain | kAt | kColon | kSlash | kPercent)) {
        throw parse_error("Path " + singleQuoted(path) + " in " + singleQuoted(text) + " is invalid");
    }
    std::optional<std::string_view> query;
    std::optional<std::string_view> fragment;
    if (pathEnd != std::string_view::npos) {
        std::string_view tail = rest.substr(pathEnd);
        if (tail[0] == '?') {
            size_t hash = tail.find('#');
            // The query starts after "?", hence hash - 1 characters: in "?a#b" the "#" is at 2 and
            // one character is taken.
            query = tail.substr(1, hash == std::string_view::npos ? std::string_view::npos : hash - 1);
            if (hash != std::string_view::npos) fragment = tail.substr(hash + 1);
        } else {
            fragment = tail.substr(1);
        }
    }
    // "#" has no class, so a second one in the fragment is an error.
    if (fragment && !allIn(*fragment, kAnyClass)) {
        throw parse_error("Fragment " + singleQuoted(*fragment) + " in " + singleQuoted(text) +
                          " is invalid");
    }

    // Finishing the components.
    c.scheme = platform::asciiLowercased(c.scheme);
    c.user_info = percentDecode(c.user_info, false);
    if (fragment) c.fragment = percentDecode(*fragment, false);
    if (c.host_version == kRegisteredName && !c.future_host) c.host = platform::asciiLowercased(c.host);
    if (c.host_version == kIPv6 && !c.future_host) {
        auto address = readIPv6(c.host, false);
        if (!address) {
            // More than eight groups, and any other malformed literal (a long
            // group, "::" twice), cannot be written in canonical form.
            throw parse_error("IPv6 [" + c.host + "] is invalid");
        }
        // One spelling for each address: "0:0::1" is stored as "::1". The comparison at the end of
        // replace_host relies on this.
        c.host = writeIPv6(*address);
    }
    // Decoding comes first so that escaped dots count as dots: "/a/%2E%2E/b" gives "/b", just as
    // "/a/../b" does.
    c.path = removeDotSegments(percentDecode(path, false));

    // Query entries, cut at "&" and ";".
    if (query && !query->empty()) {
        // "a=1&b;c=2=3" gives the entries a with "1", b with an empty value and c with "2=3". A
        // lone "?" gives no entries, so it disappears when the text is rebuilt.
        size_t start = 0;
        while (true) {
            size_t cut = query->find_first_of("&;", start);
            std::string_view piece =
                query->substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start);
            size_t equals = piece.find('=');
            std::string_view key = piece.substr(0, equals);
            std::string_view value =
                equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
            if (!allIn(key, kAnyClass))
                throw parse_error("Query key " + singleQuoted(key) + " in " + singleQuoted(text) +
                                  " is invalid");
            if (!allIn(value, kAnyClass)) {
                throw parse_error("Query value " + singleQuoted(value) + " in " + singleQuoted(text) +
                                  " is invalid");
            }
            c.query.emplace_back(percentDecode(key, true), percentDecode(value, true));
            if (cut == std::string_view::npos) break;
            start = cut + 1;
        }
    }
    return c;
}

// Picks the kind of host from its form. Digits and dots mean IPv4 whatever the hint says; hints 0,
// 4 and 6 leave the choice between IPv6 and a name to the text, and any other hint makes it an
// IPvFuture version. The checks work on local variables, so a refused host leaves the former one
// in place.
void Url::replace_host(const std::string& host, uint8_t version_hint) {
    if (host.size() > 253) throw parse_error("Host is longer than 253 characters " + singleQuoted(host));
    // Must come before the change: a Url not yet parsed would later read its old text and
    // overwrite the new host.
    ensureParsed();

    std::string newHost;
    uint8_t newVersion = kNoAuthority;
    bool future = false;
    if (host.empty()) {
        // User info and port are kept, and buildText refuses either of them without a host.
        newVersion = kNoAuthority;
    } else if (isIPv4Literal(host)) {
        if (!isValidIPv4(host)) throw parse_error("Invalid IPv4 address " + singleQuoted(host));
        newHost = host;
        newVersion = kIPv4;
    } else if (version_hint == 0 || version_hint == 4 || version_hint == 6) {
        // An IPv6 address always holds a ":"; a host of hexadecimal digits and
        // dots without one ("cafe.de") is a registered name.
        if (host.size() >= 2 && isAllowedIPv6Text(host) && host.find(':') != std::string::npos) {
            // Eight groups of four digits and seven colons make 39 characters.
            auto address = host.size() <= 39 ? readIPv6(host, true) : std::nullopt;
            if (!address) throw parse_error("Invalid IPv6 address " + singleQuoted(host));
            newHost = writeIPv6(*address);
            newVersion = kIPv6;
        } else {
            if (!allIn(host, kPlain)) throw parse_error("Invalid host " + singleQuoted(host));
            newHost = platform::asciiLowercased(host);
            newVersion = kRegisteredName;
        }
    } else {
        if (host.size() < 2 || !isAllowedIPv6Text(host))
            throw parse_error("Invalid IPvFuture address " + singleQuoted(host));
        newHost = host;
        newVersion = version_hint;
        future = true;
    }

    // The same host again leaves the flags alone, so text that is current need not be rebuilt.
    if (newHost == parts_.host && newVersion == parts_.host_version && future == parts_.future_host) return;
    parts_.host = std::move(newHost);
    parts_.host_version = newVersion;
    parts_.future_host = future;
    text_current_ = false;
}

// Joins the components in the order parseText reads them and throws build_error for combinations
// that would be read back differently. It changes nothing itself, so after an error text_ still
// holds its former content.
std::string Url::buildText() const {
    const Components& c = parts_;
    std::string out;
    if (!c.scheme.empty()) out += c.scheme + ":";
    if (!c.host.empty()) {
        out += "//";
        if (!c.user_info.empty()) {
            appendEncoded(out, c.user_info, kPlain | kColon);
            out += '@';
        }
        if (c.future_host) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "[v";
            // The high digit is written only when needed: version 26 is 0x1a and gives "[v1a.".
            if (c.host_version >= 16) out += kHex[c.host_version >> 4];
            out += kHex[c.host_version & 15];
            out += "." + c.host + "]";
        } else if (c.host_version == kIPv6) {
            out += "[" + c.host + "]";
        } else {
            out += c.host;
        }
        // A default port is left out of the text only; port() still returns it.
        const bool defaultPort =
            (c.scheme == "http" && c.port == "80") || (c.scheme == "https" && c.port == "443");
        if (!c.port.empty() && !defaultPort) out += ":" + c.port;
    } else {
        if (!c.user_info.empty()) throw build_error("User info defined, but host is empty");
        if (!c.port.empty()) throw build_error("Port defined, but host is empty");
        if (!c.path.empty() && c.path[0] != '/') {
            size_t colon = c.path.find(':');
            size_t slash = c.path.find('/');
            // A path such as "a:b" would be read back with "a" as its scheme. Without a slash,
            // `slash` is npos, the largest value, so the comparison still holds.
            if (colon != std::string::npos && colon < slash) {
                throw build_error("The first segment of the relative path can't contain ':'");
            }
        }
    }
    if (!c.path.empty()) {
        // Host "a" and path "b" would otherwise run together as the host "ab".
        if (!c.host.empty() && c.path[0] != '/')
            throw build_error("Path must start with '/' when host is not empty");
        appendEncoded(out, c.path, kPlain | kAt | kColon | kSlash);
    }
    if (!c.query.empty()) {
        out += '?';
        for (size_t i = 0; i < c.query.size(); ++i) {
            const auto& [key, value] = c.query[i];
            // Parsing accepts an empty piece, as in "a&&b", and stores it without a key; it is
            // refused only when the text is written.
            if (key.empty())
                throw build_error(i == 0 ? "First query entry has no key" : "A query entry has no key");
            if (i > 0) out += '&';
            appendQueryPart(out, key, true);
            // No "=" is written for an empty value, so "a=" and "a" both come out as "a".
            if (!value.empty()) {
                out += '=';
                appendQueryPart(out, value, false);
            }
        }
    }
    if (!c.fragment.empty()) {
        out += '#';
        appendEncoded(out, c.fragment, kPlain | kAt | kColon | kSlash | kQuestion);
    }
    return out;
}

// Rebuilds the text even when it is marked current, whereas text() does so only when it is stale.
void Url::build() {
    ensureParsed();
    text_ = buildText();
    text_current_ = true;
}

const std::string& Url::text() const {
    // Parsing comes first because it marks fresh input as stale; without it the raw, unchecked
    // text could be returned.
    ensureParsed();
    if (!text_current_) {
        text_ = buildText();
        text_current_ = true;
    }
    return text_;
}

}  // namespace ZKX::Player
