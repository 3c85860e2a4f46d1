#pragma once
// Fills a format text with arguments, for localised texts: the format may come from a table (data),
// so it is never handed to printf. Conversions:
//
//   %@ %s      the argument as text (a number in its shortest form: 3, 2.5)
//   %d %i      a signed integer; %u an unsigned one; %x %X in hexadecimal
//   %f         a decimal number (6 decimals unless a precision is given)
//   %%         a percent sign
//
// with optional argument positions ("%2$@"), the flags '-' (left-justify) and '0' (zero-pad), a width
// and a precision ("%02lu", "%0.2f"), and length modifiers (l, ll, h, q, z, j, t) that change nothing.
// A text argument read as a number gives its leading number ("57 km" is 57; none is 0); a number read
// as an integer is truncated. A missing argument fills nothing ("") and extra ones are ignored; a '%'
// that starts no conversion is kept as it is.
//
// Any thread; nothing throws but std::bad_alloc.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace ui {

class FormatArgument {
public:
    FormatArgument(std::string text) : value_(std::move(text)) {}
    FormatArgument(std::string_view text) : value_(std::string(text)) {}
    FormatArgument(const char* text) : value_(std::string(text ? text : "")) {}
    FormatArgument(double number) : value_(number) {}
    template <class Integer>
    requires std::is_integral_v<Integer> FormatArgument(Integer number) {
        if constexpr (std::is_signed_v<Integer>) {
            value_ = static_cast<std::int64_t>(number);
        } else {
            value_ = static_cast<std::uint64_t>(number);
        }
    }

    std::string text() const;
    std::int64_t integer() const;
    double number() const;

private:
    std::variant<std::string, std::int64_t, std::uint64_t, double> value_;
};

std::string format(std::string_view format, std::initializer_list<FormatArgument> arguments);
std::string format(std::string_view format, const FormatArgument* arguments, std::size_t count);

}  // namespace ui
