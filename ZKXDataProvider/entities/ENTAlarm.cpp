/*
 * Computes the moment an alarm falls on today, turns its weekday flags into a short label, and
 * converts it to and from a JSON object. The log text goes through date(), so it shows the
 * computed moment in UTC while hour and minute are local. Reading always yields an alarm: a value
 * that is missing or does not fit falls back to its default instead of failing the whole object.
 */
#include "ZKXDataProvider/entities/ENTAlarm.h"

#include <cstdio>
#include <ctime>
#include <limits>

#include "ZKXDataProvider/entities/ENTFormat.h"
#include "ZKXDataProvider/entities/ENTRadio.h"

namespace {

// The first `count` characters of a UTF-8 text.
std::string firstCharacters(const std::string& text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t seen = 0; end < text.size() && seen < count; ++seen) {
        // Steps over the lead byte, then over its continuation bytes (10xxxxxx), so a cut never
        // splits a character: for "Mié" three characters end at byte 4, because "é" takes two.
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    }
    return text.substr(0, end);
}

std::optional<std::int32_t> int32Value(const nlohmann::json& dictionary, const char* key) {
    auto value = ENTDictionary::integer(dictionary, key);
    // The range is checked before narrowing, since 2147483648 would otherwise turn into a
    // different number; here it reads as missing.
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*value);
}

}  // namespace

ZKXDate ENTAlarm::date(ZKXDate now) const {
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = 0;
    // The flag copied from now may be wrong for the alarm's hour on a day the clocks change; -1
    // makes mktime work out daylight saving itself.
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

std::string ENTAlarm::debugDescription(ZKXDate now) const {
    std::time_t seconds = std::chrono::system_clock::to_time_t(date(now));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &utc);
    return std::string("Alarm for date: ") + buffer + " with repeat [" + ENTFormat::orNull(repeatDays) + "]";
}

std::string ENTAlarm::getRepeatDaysLableWithDaysName(const std::vector<std::string>& daysName) const {
    const std::string days = repeatDays.value_or("");
    // Checking both lengths makes a short flag text or name list read as unselected days rather
    // than index past the end.
    auto selected = [&](std::size_t i) { return i < days.size() && i < daysName.size() && days[i] == '1'; };
    std::string label;
    auto append = [&](const std::string& part) { label += (label.empty() ? "" : ",") + part; };
    for (std::size_t i = 0; i < 7; ++i) {
        if (!selected(i)) continue;
        std::size_t last = i;
        while (last + 1 < 7 && selected(last + 1)) ++last;
        // "0111110" gives i = 1 and last = 5, hence one range; "1100000" gives a difference of 1,
        // so both names are listed. Runs do not wrap past Saturday: "1000011" reads Sunday,
        // Friday, Saturday.
        if (last - i >= 2) {
            append(firstCharacters(daysName[i], 3) + "-" + firstCharacters(daysName[last], 3));
        } else {
            for (std::size_t k = i; k <= last; ++k) append(firstCharacters(daysName[k], 3));
        }
        i = last;
    }
    return label;
}

nlohmann::json ENTAlarm::toDictionary() const {
    nlohmann::json dictionary = {{"mHour", hour}, {"mMinute", minute}, {"mActive", active}};
    ENTDictionary::putIfSet(dictionary, "mRepeat", repeatDays);
    // The cast yields null both for no item and for one that is not a station, and either way the
    // key is left out.
    if (auto radio = std::dynamic_pointer_cast<ENTRadio>(radioOrPodcastToBePlayed)) {
        dictionary["playerObject"] = radio->toDictionary();
    }
    return dictionary;
}

std::shared_ptr<ENTAlarm> ENTAlarm::createFromDictionary(const nlohmann::json& dictionary) {
    auto alarm = std::make_shared<ENTAlarm>();
    alarm->hour = int32Value(dictionary, "mHour").value_or(0);
    alarm->minute = int32Value(dictionary, "mMinute").value_or(0);
    alarm->active = ENTDictionary::truth(dictionary, "mActive").value_or(false);
    alarm->repeatDays = ENTDictionary::text(dictionary, "mRepeat");
    if (auto item = ENTDictionary::object(dictionary, "playerObject")) {
        alarm->radioOrPodcastToBePlayed = ENTRadio::createFromDictionary(*item);
    }
    return alarm;
}
