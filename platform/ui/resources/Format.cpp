/*
 * Expands a format text in one pass: ordinary characters are copied, and each conversion is parsed
 * into a position, Flags and a letter. The letter decides whether the argument is asked for
 * text(), integer() or number(), and FormatArgument converts whatever it holds, so a mismatch
 * between letter and argument type still gives a defined result. The converted text then goes
 * through padded(), which applies the width.
 */
#include "platform/ui/resources/Format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "platform/text/Text.h"

namespace ui {
namespace {

// The leading decimal number of `text` after blanks, as a double ("  -2.5e3 dB" is -2500); 0 when
// there is none.
double leadingNumber(const std::string& text) {
    std::size_t start = text.find_first_not_of(" \t\n");
    if (start == std::string::npos) return 0;
    // from_chars takes a leading minus but not a plus, so the plus is stepped over here.
    if (text[start] == '+') ++start;
    double value = 0;
    auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    // Infinity is rejected on both routes: "1e999" fails as out of range, while "inf" and "nan"
    // parse without an error and are caught by isfinite().
    return error == std::errc() && std::isfinite(value) ? value : 0;
}

// Casting a double that does not fit the integer type is undefined behaviour, so NaN becomes 0 and
// large values are clamped first. The limit 9.2e18 lies a little below 2^63 (about 9.223e18), so
// values between the two are clamped as well.
std::int64_t truncated(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (value <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

// Without a format or precision, to_chars writes the fewest digits that read back as the same
// double: 3.0 gives "3" and 2.5 gives "2.5". That form fits well within 64 characters, so the
// error is not examined.
std::string shortest(double value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

struct Flags {
    bool leftJustify = false;
    bool zeroPad = false;
    std::size_t width = 0;
    // Negative means that no precision was written, which differs from an explicit 0.
    int precision = -1;
};

// The width is a minimum and counts bytes, so a UTF-8 letter of two bytes uses up two places.
// Left-justifying wins over zero-padding, and a text argument is filled with blanks even when '0'
// was given.
std::string padded(std::string body, const Flags& flags, bool numeric) {
    if (body.size() >= flags.width) return body;
    const std::size_t fill = flags.width - body.size();
    if (flags.leftJustify) return body + std::string(fill, ' ');
    if (flags.zeroPad && numeric) {
        // Zeros go between the sign and the digits: "-5" at width 4 becomes "-005".
        const std::size_t sign = !body.empty() && (body[0] == '-' || body[0] == '+') ? 1 : 0;
        return body.insert(sign, fill, '0');
    }
    return std::string(fill, ' ') + body;
}

// Reads digits at `i` (at most 4, so that widths stay small); none when there are none.
std::optional<std::size_t> readNumber(std::string_view text, std::size_t& i) {
    std::size_t start = i, value = 0;
    // A fifth digit stays unread for the caller to meet, so the largest result is 9999.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 4)
        value = value * 10 + (text[i++] - '0');
    if (i == start) return std::nullopt;
    return value;
}

std::string hexadecimal(std::uint64_t value, bool upper) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    std::string text(buffer, end);
    return upper ? platform::asciiUppercased(text) : text;
}

}  // namespace

std::string FormatArgument::text() const {
    if (auto* text = std::get_if<std::string>(&value_)) return *text;
    if (auto* integer = std::get_if<std::int64_t>(&value_)) return std::to_string(*integer);
    if (auto* unsignedInteger = std::get_if<std::uint64_t>(&value_)) return std::to_string(*unsignedInteger);
    return shortest(std::get<double>(value_));
}

std::int64_t FormatArgument::integer() const {
    if (auto* integer = std::get_if<std::int64_t>(&value_)) return *integer;
    // Values above the signed maximum wrap to negative ones. The casts back to unsigned for %u and
    // %x undo this, so 2^64 - 1 prints in full with %u but as -1 with %d.
    if (auto* unsignedInteger = std::get_if<std::uint64_t>(&value_))
        return static_cast<std::int64_t>(*unsignedInteger);
    if (auto* text = std::get_if<std::string>(&value_)) {
        // A text's leading integer: "57", "-3 items"; the decimals of "2.9" are dropped.
        return truncated(leadingNumber(*text));
    }
    return truncated(std::get<double>(value_));
}

double FormatArgument::number() const {
    if (auto* integer = std::get_if<std::int64_t>(&value_)) return static_cast<double>(*integer);
    if (auto* unsignedInteger = std::get_if<std::uint64_t>(&value_))
        return static_cast<double>(*unsignedInteger);
    if (auto* text = std::get_if<std::string>(&value_)) return leadingNumber(*text);
    return std::get<double>(value_);
}

std::string format(std::string_view format, std::initializer_list<FormatArgument> arguments) {
    // The parameter hides the function's name here, so the call has to be qualified.
    return ui::format(format, arguments.begin(), arguments.size());
}

std::string format(std::string_view text, const FormatArgument* arguments, std::size_t count) {
    std::string out;
    out.reserve(text.size());
    std::size_t next = 0;  // the argument of the next conversion without a position
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        std::size_t j = i + 1;
        if (j < text.size() && text[j] == '%') {
            out += '%';
            i = j;
            continue;
        }
        // %[position$][flags][width][.precision][length]conversion
        std::optional<std::size_t> position;
        // The digits are tried on a copy of the index, because they may turn out to be a width.
        // "%2$@" has the '$' and selects index 1; in "%12d" none follows, so j stays put and the
        // same digits are read again below.
        if (std::size_t k = j; auto number = readNumber(text, k)) {
            if (k < text.size() && text[k] == '$' && *number > 0) {
                position = *number - 1;
                j = k + 1;
            }
        }
        Flags flags;
        for (; j < text.size() && (text[j] == '-' || text[j] == '0'); ++j) {
            (text[j] == '-' ? flags.leftJustify : flags.zeroPad) = true;
        }
        if (auto width = readNumber(text, j)) flags.width = *width;
        if (j < text.size() && text[j] == '.') {
            ++j;
            // A point without digits means precision 0, as in printf.
            flags.precision = static_cast<int>(readNumber(text, j).value_or(0));
        }
        while (j < text.size() && std::string_view("lhqzjt").find(text[j]) != std::string_view::npos) ++j;
        if (j >= text.size() || std::string_view("@sdiuxXf").find(text[j]) == std::string_view::npos) {
            // Since i has not moved past the '%', the characters after it are copied as ordinary
            // text on the next turns: "50% off" comes out unchanged.
            out += '%';  // not a conversion: kept as written
            continue;
        }
        const char conversion = text[j];
        // This leaves i on the conversion letter, and the loop's own increment steps past it.
        i = j;
        // A conversion with a position does not advance the counter, so in "%2$@ %@" the second
        // one takes the first argument.
        const std::size_t index = position ? *position : next++;
        if (index >= count) continue;  // a missing argument fills nothing
        const FormatArgument& argument = arguments[index];
        switch (conversion) {
            case '@':
            case 's':
                // The precision is not applied to text: "%.3s" still writes the whole string.
                out += padded(argument.text(), flags, false);
                break;
            case 'd':
            case 'i':
                out += padded(std::to_string(argument.integer()), flags, true);
                break;
            case 'u':
                out += padded(std::to_string(static_cast<std::uint64_t>(argument.integer())), flags, true);
                break;
            case 'x':
            case 'X':
                out += padded(hexadecimal(static_cast<std::uint64_t>(argument.integer()), conversion == 'X'),
                              flags, true);
                break;
            case 'f': {
                char buffer[512];
                // With at most 64 decimals and about 300 digits before the point, the longest
                // result stays below the 512 bytes of the buffer.
                const int precision = flags.precision < 0 ? 6 : std::min(flags.precision, 64);
                const double value = argument.number();
                // Beyond 1e300 the digits would not fit the buffer; such values come only from bad data.
                const int size = std::fabs(value) < 1e300
                                     ? std::snprintf(buffer, sizeof buffer, "%.*f", precision, value)
                                     : std::snprintf(buffer, sizeof buffer, "%g", value);
                // A negative size is snprintf's failure result; it becomes an empty body instead
                // of a huge length.
                out += padded(std::string(buffer, static_cast<std::size_t>(std::max(size, 0))), flags, true);
                break;
            }
        }
    }
    return out;
}

}  // namespace ui
