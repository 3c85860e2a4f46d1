/*
 * Keeps the seek position within the total time and turns seconds into the player's time texts.
 * Each text splits its seconds into hours, minutes and seconds, then joins them in stringForHours.
 * Set the total before the elapsed time: while the total is still 0, any elapsed time is stored as
 * 0.
 */
#include "ZKXDataProvider/entities/ENTScrubbableObject.h"

#include <cmath>
#include <cstdio>

namespace {

std::uint64_t wholeSeconds(double seconds) {
    if (!(seconds > 0)) return 0;  // negative, zero and NaN
    // The limit is 2^64, the first value that no longer fits; converting it would be undefined
    // behaviour.
    if (seconds >= 18446744073709551616.0) return UINT64_MAX;
    return static_cast<std::uint64_t>(seconds);
}

std::string stringForTimeInterval(double seconds) {
    return ENTScrubbableObject::stringForHours(ENTScrubbableObject::hoursComponentForTimeInterval(seconds),
                                               ENTScrubbableObject::minutesComponentForTimeInterval(seconds),
                                               ENTScrubbableObject::secondsComponentForTimeInterval(seconds));
}

}  // namespace

bool ENTScrubbableObject::isEqual(const ENTBase* other) const {
    // Any streamable item can match, not just a scrubbable one; a null or unrelated object casts
    // to null and is unequal.
    const auto* item = dynamic_cast<const ENTStreamableObject*>(other);
    if (!item || !streamURL() || !item->streamURL()) return false;
    return *item->streamURL() == *streamURL();
}

void ENTScrubbableObject::setElapsedTime(double seconds) {
    // With a total of 100, 130 becomes 100 and -5 becomes 0. NaN fails the comparison and takes
    // the total.
    double limited = seconds < totalTime_ ? seconds : totalTime_;
    elapsedTime_ = limited > 0 ? limited : 0;
}

std::uint64_t ENTScrubbableObject::hoursComponentForTimeInterval(double seconds) {
    return wholeSeconds(seconds) / 3600;
}

std::uint64_t ENTScrubbableObject::minutesComponentForTimeInterval(double seconds) {
    return (wholeSeconds(seconds) / 60) % 60;
}

std::uint64_t ENTScrubbableObject::secondsComponentForTimeInterval(double seconds) {
    return wholeSeconds(seconds) % 60;
}

std::string ENTScrubbableObject::stringForHours(std::uint64_t hours, std::uint64_t minutes,
                                                std::uint64_t seconds) {
    // Room for three 20-digit numbers, two colons and the terminator. 3725 seconds give "1:2:05",
    // 65 give "1:05".
    char buffer[80];
    if (hours != 0) {
        std::snprintf(buffer, sizeof buffer, "%lu:%lu:%02lu", static_cast<unsigned long>(hours),
                      static_cast<unsigned long>(minutes), static_cast<unsigned long>(seconds));
    } else {
        std::snprintf(buffer, sizeof buffer, "%lu:%02lu", static_cast<unsigned long>(minutes),
                      static_cast<unsigned long>(seconds));
    }
    return buffer;
}

std::string ENTScrubbableObject::stringForElapsedTime() const {
    return stringForTimeInterval(elapsedTime_);
}

std::string ENTScrubbableObject::stringForTotalTime() const {
    return stringForTimeInterval(totalTime_);
}

std::string ENTScrubbableObject::stringForRemainingTime() const {
    // The difference is truncated by itself: total 10 and elapsed 3.5 show "-0:06" beside "0:03".
    // If the total was lowered below the elapsed time, this shows "-0:00".
    return "-" + stringForTimeInterval(totalTime_ - elapsedTime_);
}
