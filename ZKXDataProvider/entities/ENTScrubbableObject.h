#pragma once
// An item with a seek position: elapsed and total seconds, and the time texts
// the player screens show.
//
// Threads: as every entity (ENTBase.h). Nothing throws.
//
// Equality: isEqual() is YES when the other item's stream address equals this
// one's; an item without stream address is not equal to anything, itself
// included. It is deliberately no operator== and no hash key.

#include <cstdint>
#include <string>

#include "ZKXDataProvider/entities/ENTStreamableObject.h"

class ENTScrubbableObject : public ENTStreamableObject {
public:
    ENTScrubbableObject() = default;

    std::string className() const override { return "ENTScrubbableObject"; }
    bool isEqual(const ENTBase* other) const override;

    double elapsedTime() const { return elapsedTime_; }
    // Stores the value limited to totalTime, then to 0 from below.
    void setElapsedTime(double seconds);
    double totalTime() const { return totalTime_; }
    // Stored as given; the elapsed time is not limited again.
    void setTotalTime(double seconds) { totalTime_ = seconds; }

    // Seconds truncated to a whole number n (negative or not finite: 0).
    static std::uint64_t hoursComponentForTimeInterval(double seconds);    // n / 3600
    static std::uint64_t minutesComponentForTimeInterval(double seconds);  // (n / 60) mod 60
    static std::uint64_t secondsComponentForTimeInterval(double seconds);  // n mod 60
    // "h:m:ss" with hours, else "m:ss"; minutes are not padded (1:2:05).
    static std::string stringForHours(std::uint64_t hours, std::uint64_t minutes, std::uint64_t seconds);

    std::string stringForElapsedTime() const;
    std::string stringForTotalTime() const;
    // "-" and the time of totalTime - elapsedTime.
    std::string stringForRemainingTime() const;

private:
    double elapsedTime_ = 0;
    double totalTime_ = 0;
};
