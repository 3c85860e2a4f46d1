#pragma once
// Dates as a person reads them: a time or a day written with a date pattern in the words of a locale
// (its day-period markers, its weekday names), in the Gregorian calendar and the device's time zone.
//
//     platform::DateFormatter("HH:mm").stringFromDate(now);            // "07:05", 24-hour clock
//     platform::DateFormatter("hh:mm a").stringFromDate(now);          // "07:05 AM", 12-hour clock
//     platform::DateFormatter("EEEE", "fr_FR").stringFromDate(now);    // "lundi"
//     platform::DateFormatter::weekdaySymbols(DateFormatter::Width::Short);  // "Sun" ... "Sat"
//
// Patterns use the phone platform's letters (those of Unicode's date patterns): H hour 0-23, h hour
// 1-12, m minute, s second, a day period, E weekday (EEE short, EEEE full), d day, M month, y year,
// text between single quotes as it stands; zone letters are not supported, and letters patterns do
// not know write nothing. The locale is an identifier as DeviceFacts gives it ("en_GB", "pt"); none
// means the device's (DeviceFacts::currentLocale()); for a locale the data does not know, the Unicode
// library falls back as it does everywhere.
//
// Local times follow TZ as the C library last read it (tzset()). A formatter is used by one thread at
// a time; weekdaySymbols() may be called from any thread. The constructor throws std::runtime_error
// when the Unicode library's date data cannot be loaded; the rest throws only std::bad_alloc.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class DateFormatter {
public:
    explicit DateFormatter(std::string_view pattern, std::string_view locale = {});
    ~DateFormatter();
    DateFormatter(DateFormatter&&) noexcept;
    DateFormatter& operator=(DateFormatter&&) noexcept;

    std::string stringFromDate(std::chrono::system_clock::time_point date) const;

    enum class Width { Full, Short };
    // The seven weekday names as a list shows them, Sunday first; none without the library's data.
    static std::vector<std::string> weekdaySymbols(Width width, std::string_view locale = {});

private:
    // The formatter of the Unicode library, kept out of this header.
    struct Format;
    std::unique_ptr<Format> format_;
};

}  // namespace platform
