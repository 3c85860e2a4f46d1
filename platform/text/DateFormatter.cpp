/*
 * Writes dates with ICU's SimpleDateFormat and lists a locale's weekday names. Both paths build
 * their locale through gregorianLocale and turn ICU's strings into UTF-8 through utf8. The
 * constructor pins the formatter to GMT, and stringFromDate hands it a shifted time whose GMT
 * fields equal the local ones, so the two must change together.
 */
#include "platform/text/DateFormatter.h"

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <ctime>
#include <stdexcept>

#include "platform/device/DeviceFacts.h"

namespace platform {

namespace {

// The locale's words with the Gregorian calendar, whatever calendar the locale prefers.
icu::Locale gregorianLocale(std::string_view identifier) {
    // "fr_FR" becomes "fr_FR@calendar=gregorian"; an empty identifier takes the device's locale
    // first.
    std::string name(identifier.empty() ? DeviceFacts::currentLocale().identifier : std::string(identifier));
    return icu::Locale((name + "@calendar=gregorian").c_str());
}

std::string utf8(const icu::UnicodeString& text) {
    std::string bytes;
    text.toUTF8String(bytes);
    return bytes;
}

}  // namespace

struct DateFormatter::Format {
    Format(std::string_view pattern, const icu::Locale& locale, UErrorCode& status)
        : format(icu::UnicodeString::fromUTF8(
                     icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size()))),
                 locale, status) {}
    icu::SimpleDateFormat format;
};

DateFormatter::DateFormatter(std::string_view pattern, std::string_view locale) {
    UErrorCode status = U_ZERO_ERROR;
    format_ = std::make_unique<Format>(pattern, gregorianLocale(locale), status);
    // Tested before the formatter is touched, since ICU reports failure through `status` and does
    // not throw.
    if (U_FAILURE(status)) {
        throw std::runtime_error("no date formatter for '" + std::string(pattern) +
                                 "': " + u_errorName(status));
    }
    // Dates arrive already moved to local time (stringFromDate), so the formatter itself works in GMT:
    // the C library's reading of TZ stays the one rule for local time.
    format_->format.adoptTimeZone(icu::TimeZone::getGMT()->clone());
}

// Defaulted here, where Format is complete, because unique_ptr needs the full type to delete it.
DateFormatter::~DateFormatter() = default;
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;

std::string DateFormatter::stringFromDate(std::chrono::system_clock::time_point date) const {
    // Floor rounds towards the past, also before 1970: half a second before the epoch gives -1,
    // not 0.
    const std::time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(date));
    std::tm local{};
    localtime_r(&seconds, &local);
    // timegm reads the local fields as if they were GMT: 05:05 GMT in a zone two hours ahead is
    // 07:05 local, and becomes the instant 07:05 GMT. UDate counts milliseconds, hence the factor.
    const UDate wallClock = static_cast<UDate>(timegm(&local)) * 1000.0;
    icu::UnicodeString text;
    format_->format.format(wallClock, text);
    return utf8(text);
}

std::vector<std::string> DateFormatter::weekdaySymbols(Width width, std::string_view locale) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::DateFormatSymbols symbols(gregorianLocale(locale), status);
    std::vector<std::string> names;
    if (U_FAILURE(status)) return names;
    int32_t count = 0;
    const auto* days = symbols.getWeekdays(
        count, icu::DateFormatSymbols::STANDALONE,
        width == Width::Full ? icu::DateFormatSymbols::WIDE : icu::DateFormatSymbols::ABBREVIATED);
    // Index 0 is unused; 1 is Sunday.
    for (int32_t day = 1; day < count; ++day) names.push_back(utf8(days[day]));
    return names;
}

}  // namespace platform
