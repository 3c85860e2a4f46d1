/*
 * Turns a date into clock text, building a formatter per call.
 */
#include "screens/ZKIAlarmDetailTableViewController.h"

#include "platform/text/DateFormatter.h"

std::string ZKIAlarmDetailTableViewController::getTimeString(ZKXDate date) {
    return platform::DateFormatter("hh:mm a").stringFromDate(date);
}
