#pragma once
// Reads the date-times that podcast feeds write: RFC 822 ("Tue, 10 Jun 2003 04:00:00 GMT") and
// RFC 3339 ("2003-06-10T04:00:00.123+02:00"), with English month and weekday names.
//
// RFC 822: an optional weekday and ",", the day (one or two digits), the month's short or full name,
// a four-digit year, HH:mm with optional :ss, and an optional zone: "GMT", "UT", "UTC", "Z", the
// North American zone names ("EST", "PDT", ...), or an offset "+hhmm", "+hh:mm" or "+hh" (also after
// "GMT"). RFC 3339: yyyy-MM-ddTHH:mm:ss, optional fractional seconds, and an optional zone "Z",
// "+hh:mm" or "+hhmm". Names are matched without regard to case; blanks around the text are ignored.
// A text without a zone is read as UTC: the feed's own zone is unknown and the device's has nothing
// to do with it. A date outside what ZKXDate holds (about the years 1678 to 2261) reads as none.
//
// Thread-safe: pure functions. Nothing throws apart from allocation failure.

#include <optional>
#include <string>
#include <string_view>

#include "ZKXDataProvider/ZKXDateFormatter.h"

class InternetDateTime {
public:
    // RFC 822 first, then RFC 3339; none for no text or a text of neither form.
    static std::optional<ZKXDate> dateFromAllFormats(const std::optional<std::string>& text);

    static std::optional<ZKXDate> dateFromRFC822String(std::string_view text);
    static std::optional<ZKXDate> dateFromRFC3339String(std::string_view text);
};
