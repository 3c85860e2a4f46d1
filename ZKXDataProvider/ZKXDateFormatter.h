#pragma once
// The one date formatter for date texts that the data and statistics layers
// write and read back: "yyyy-MM-dd'T'HH:mm:ssZ" in the Gregorian calendar in
// the device's time zone (the process's local zone), the offset written as
// sign, hours and minutes without a colon, e.g. "2017-05-04T13:02:11+0100".
//
// Created once and shared; thread-safe (it holds no state); nothing throws
// apart from allocation failure.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/SharedInstance.h"

using ZKXDate = std::chrono::system_clock::time_point;

class ZKXDateFormatter {
public:
    static const ZKXDateFormatter& sharedInstance();
    using ScopedSharedInstanceForTesting = platform::SharedInstance<ZKXDateFormatter>::ScopedReplacement;

    // The date, cut to whole seconds, in local time with its offset.
    std::string stringFromDate(ZKXDate date) const;
    // The date a text of the same pattern stands for (its own offset counts);
    // none for the empty text or any text not of that form.
    std::optional<ZKXDate> dateFromString(std::string_view text) const;
};
