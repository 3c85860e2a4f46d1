#pragma once
// The session layer's stored values in the standard settings store. The count of sessions and the
// start and end dates are the settings' own ("kSessionNumber", "kSessionBegginDate",
// "kSessionEndDate", read and written through ZKUDefaults); this adds the date of the application's
// first opening. Writes are stored at once (ZKUDefaults::setUserDefaultWithObject).
//
// Class operations only. Any thread, as the settings store. Nothing throws but std::bad_alloc.

#include <optional>

#include "platform/storage/PropertyListCodec.h"

class Session {
public:
    using Date = platform::PropertyListCodec::Date;

    static constexpr const char* kFirstTimeOpenAppKey = "k_ad_service_firstTimeOpenApp";

    Session() = delete;

    // None until the first session records it.
    static std::optional<Date> firstTimeOpenApp();
    // None removes it.
    static void setFirstTimeOpenApp(const std::optional<Date>& date);
};
