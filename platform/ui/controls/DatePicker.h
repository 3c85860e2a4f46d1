#pragma once
// A date picker in time mode: it shows and sets the hour and minute of its date in the local time
// zone, keeping the day. Made with the clock's present time. A time a person picks (the page's time
// input, "HH:MM") goes through setTimeFromUser(), which sends ValueChanged; setDate() and setTime()
// from code send nothing. The node carries "st":{..,"time":"07:30"}. Main thread only.

#include <chrono>
#include <string>
#include <string_view>

#include "platform/ui/controls/Control.h"

namespace ui {

class DatePicker : public Control {
public:
    using Date = std::chrono::system_clock::time_point;

    explicit DatePicker(const Rect& frame = {});
    const char* kind() const override { return "DatePicker"; }

    Date date() const { return date_; }
    void setDate(Date date);
    // In the local time zone.
    int hour() const;
    int minute() const;
    // "HH:MM", local time.
    std::string timeText() const;
    // The same day at hour:minute:00 local time; false (nothing changes) outside 0..23 and 0..59.
    bool setTime(int hour, int minute);

    // "HH:MM" (or "HH:MM:SS", the seconds dropped) from a person; false for anything else.
    bool setTimeFromUser(std::string_view text);

    void describe(nlohmann::json& node) const override;

private:
    Date date_;
};

}  // namespace ui
