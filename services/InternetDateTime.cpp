/*
 * Turns the text of a date-time into an instant, or into none when it departs from the expected
 * form. Both parsers trim the text and walk a Cursor over it, giving up at the first field that
 * does not fit. The fields and the zone offset then go to instant(), which checks the day and the
 * time and converts to UTC. Both also insist on reaching the end of the text, which catches
 * whatever the helpers leave unread.
 */
#include "services/InternetDateTime.h"

#include <array>
#include <cctype>
#include <chrono>

#include "platform/text/Text.h"

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Walks a text left to right; every read moves past what it read, or fails and moves nothing.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    bool atEnd() const { return pos_ == text_.size(); }
    bool peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
    bool peekLetter() const { return pos_ < text_.size() && isLetter(text_[pos_]); }

    bool skip(char c) {
        if (!peek(c)) return false;
        ++pos_;
        return true;
    }
    // One blank or more.
    bool blanks() {
        const size_t start = pos_;
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
        return pos_ > start;
    }
    // Between `least` and `most` decimal digits.
    bool number(size_t least, size_t most, int& out) {
        // Takes at most `most` digits without looking at the one after: number(4, 4) on "20031"
        // reads 2003 and leaves "1" for the next step to refuse. `out` changes only on success, so
        // a caller's default survives a failed read.
        size_t end = pos_;
        int value = 0;
        while (end < text_.size() && end - pos_ < most && isDigit(text_[end]))
            value = value * 10 + (text_[end++] - '0');
        if (end - pos_ < least) return false;
        pos_ = end;
        out = value;
        return true;
    }
    std::string_view word() {
        const size_t start = pos_;
        while (pos_ < text_.size() && isLetter(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }
    // The fraction of a second written by the digits after a ".", to the nanosecond.
    bool fraction(std::chrono::nanoseconds& out) {
        const size_t start = pos_;
        long long value = 0;
        // The first digit is worth 100,000,000 ns and each later one a tenth of the one before:
        // "123" gives 100,000,000 + 20,000,000 + 3,000,000 = 123,000,000 ns. After nine digits the
        // scale is 0, so further digits are consumed but add nothing, and the result stays below
        // one second.
        long long scale = 100'000'000;
        while (pos_ < text_.size() && isDigit(text_[pos_])) {
            value += (text_[pos_++] - '0') * scale;
            scale /= 10;
        }
        out = std::chrono::nanoseconds(value);
        return pos_ > start;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

constexpr std::array<std::string_view, 12> kMonths = {"January",   "February", "March",    "April",
                                                      "May",       "June",     "July",     "August",
                                                      "September", "October",  "November", "December"};
constexpr std::array<std::string_view, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};

// A full English name or its first three letters.
template <size_t N>
std::optional<unsigned> nameIndex(const std::array<std::string_view, N>& names, std::string_view word) {
    // Nothing between the two lengths matches: "Sep" and "September" give 8, "Sept" gives none.
    // The first three letters are distinct within each table, so at most one entry fits.
    for (size_t i = 0; i < N; ++i) {
        if (platform::equalsIgnoringAsciiCase(word, names[i]) ||
            platform::equalsIgnoringAsciiCase(word, names[i].substr(0, 3)))
            return static_cast<unsigned>(i);
    }
    return std::nullopt;
}

// "+hh", "+hhmm" or "+hh:mm", as minutes east of UTC.
bool numericOffset(Cursor& cursor, std::chrono::minutes& out) {
    int sign = 0;
    if (cursor.skip('+')) {
        sign = 1;
    } else if (cursor.skip('-')) {
        sign = -1;
    } else {
        return false;
    }
    int hh = 0;
    int mm = 0;
    if (!cursor.number(2, 2, hh)) return false;
    if (cursor.skip(':')) {
        if (!cursor.number(2, 2, mm)) return false;
    } else {
        // The minutes may be absent, so the result is ignored and a failed read leaves `mm` at 0.
        // After "+021" the "1" stays unread and the caller's end check refuses the text.
        cursor.number(2, 2, mm);
    }
    if (hh > 23 || mm > 59) return false;
    // The sign covers the minutes too: "-0330" is -(180 + 30) = -210.
    out = sign * (std::chrono::hours(hh) + std::chrono::minutes(mm));
    return true;
}

struct NamedZone {
    std::string_view name;
    int offsetHours;
};
constexpr NamedZone kNamedZones[] = {{"GMT", 0},  {"UT", 0},   {"UTC", 0},   {"Z", 0},     {"EST", -5},
                                     {"EDT", -4}, {"CST", -6}, {"CDT", -5},  {"MST", -7},  {"MDT", -6},
                                     {"PST", -8}, {"PDT", -7}, {"AKST", -9}, {"AKDT", -8}, {"HST", -10}};

// The RFC 822 zone at the cursor, as an offset east of UTC.
bool rfc822Zone(Cursor& cursor, std::chrono::minutes& out) {
    if (cursor.peek('+') || cursor.peek('-')) return numericOffset(cursor, out);
    const std::string_view name = cursor.word();
    for (const auto& zone : kNamedZones) {
        if (!platform::equalsIgnoringAsciiCase(name, zone.name)) continue;
        out = std::chrono::hours(zone.offsetHours);
        // "GMT+02:00" names an offset from GMT.
        if (zone.offsetHours == 0 && !cursor.atEnd()) return numericOffset(cursor, out);
        // Names with an offset of their own take no suffix: in "EST+01:00" the "+01:00" stays
        // unread and fails the caller's end check.
        return true;
    }
    // An unknown name such as "CET" fails the whole text rather than passing as UTC.
    return false;
}

// The instant of a wall-clock time at `offset` east of UTC; none for a day or time that does not exist
// or lies outside what a date can hold (about the years 1678 to 2261).
std::optional<ZKXDate> instant(int year, unsigned month, int day, int hour, int minute, int second,
                               std::chrono::nanoseconds fraction, std::chrono::minutes offset) {
    using namespace std::chrono;
    const year_month_day civil{std::chrono::year(year), std::chrono::month(month),
                               std::chrono::day(static_cast<unsigned>(day))};
    // ok() refuses days such as 30 February and the months 0 and 13. The fields are read from
    // digits alone, so only upper limits need testing.
    if (!civil.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    // East of UTC is ahead of it, so the offset is subtracted: 04:00 at +02:00 is 02:00 UTC.
    const sys_seconds utc = sys_days(civil) + hours(hour) + minutes(minute) + seconds(second) - offset;
    // Compared in whole seconds before the conversion to the finer unit, which could overflow.
    // Stopping short of the last whole second leaves room for the fraction added below.
    if (utc <= ceil<seconds>(ZKXDate::min()) || utc >= floor<seconds>(ZKXDate::max())) return std::nullopt;
    return time_point_cast<ZKXDate::duration>(utc) + fraction;
}

}  // namespace

std::optional<ZKXDate> InternetDateTime::dateFromAllFormats(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    // The order cannot misread a text: "2003-06-10T..." gives RFC 822 the day 20 and then fails
    // for want of a blank.
    if (auto date = dateFromRFC822String(*text)) return date;
    return dateFromRFC3339String(*text);
}

std::optional<ZKXDate> InternetDateTime::dateFromRFC822String(std::string_view text) {
    Cursor cursor(platform::trimmed(text));
    // An optional weekday; it is not checked against the date.
    if (cursor.peekLetter()) {
        if (!nameIndex(kWeekdays, cursor.word()) || !cursor.skip(',')) return std::nullopt;
        cursor.blanks();
    }
    int day = 0;
    int year = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!cursor.number(1, 2, day) || !cursor.blanks()) return std::nullopt;
    const auto month = nameIndex(kMonths, cursor.word());
    if (!month || !cursor.blanks() || !cursor.number(4, 4, year) || !cursor.blanks() ||
        !cursor.number(1, 2, hour) || !cursor.skip(':') || !cursor.number(2, 2, minute)) {
        return std::nullopt;
    }
    if (cursor.skip(':') && !cursor.number(2, 2, second)) return std::nullopt;
    std::chrono::minutes offset{0};
    // A zone needs a blank before it; in "04:00GMT" the name stays unread and the end check
    // refuses it.
    if (cursor.blanks() && !cursor.atEnd() && !rfc822Zone(cursor, offset)) return std::nullopt;
    if (!cursor.atEnd()) return std::nullopt;
    return instant(year, *month + 1, day, hour, minute, second, std::chrono::nanoseconds(0), offset);
}

std::optional<ZKXDate> InternetDateTime::dateFromRFC3339String(std::string_view text) {
    Cursor cursor(platform::trimmed(text));
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!cursor.number(4, 4, year) || !cursor.skip('-') || !cursor.number(2, 2, month) || !cursor.skip('-') ||
        !cursor.number(2, 2, day) || !cursor.skip('T') || !cursor.number(2, 2, hour) || !cursor.skip(':') ||
        !cursor.number(2, 2, minute) || !cursor.skip(':') || !cursor.number(2, 2, second)) {
        return std::nullopt;
    }
    std::chrono::nanoseconds fraction{0};
    if (cursor.skip('.') && !cursor.fraction(fraction)) return std::nullopt;
    std::chrono::minutes offset{0};
    // No zone leaves the offset at 0, as "Z" does; anything else here must be a numeric offset.
    if (!cursor.skip('Z') && !cursor.atEnd() && !numericOffset(cursor, offset)) return std::nullopt;
    if (!cursor.atEnd()) return std::nullopt;
    return instant(year, static_cast<unsigned>(month), day, hour, minute, second, fraction, offset);
}
