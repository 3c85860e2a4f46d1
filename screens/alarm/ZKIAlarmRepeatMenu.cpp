#include "screens/alarm/ZKIAlarmRepeatMenu.h"

#include "ZKXDataProvider/entities/ENTAlarm.h"
#include "platform/text/DateFormatter.h"

ZKIAlarmRepeatMenu::ZKIAlarmRepeatMenu(const std::string& mask)
    : daysName_(platform::DateFormatter::weekdaySymbols(platform::DateFormatter::Width::Full)) {
    const std::string days = mask.size() == daysName_.size() ? mask : repeatDefault();
    for (std::size_t i = 0; i < daysName_.size(); ++i)
        daysOfTheWeek_.push_back({daysName_[i], i < days.size() && days[i] != '0'});
}

std::string ZKIAlarmRepeatMenu::getSelected() const {
    std::string mask;
    for (const auto& item : daysOfTheWeek_) mask += item.selected ? '1' : '0';
    return mask;
}

std::string ZKIAlarmRepeatMenu::getStringLable(const std::string& mask) const {
    // An edited alarm file can hold any text: a mask that is not one character per day names no day.
    if (mask.size() != daysName_.size()) return {};
    ENTAlarm alarm;
    alarm.repeatDays = mask;
    return alarm.getRepeatDaysLableWithDaysName(daysName_);
}
