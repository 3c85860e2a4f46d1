#pragma once
// The one vocabulary of what the application reports to the analytics services: one class
// operation per user action or state change, each with its fixed category, action and label.
// Category events go to the analytics tracker's default tracker (made by the launch); before
// it exists nothing is sent.
//
// Class operations only. Main thread only. Nothing here throws but std::bad_alloc.

#include <string>

class ZKIFeebackManager {
public:
    ZKIFeebackManager() = delete;

    // "APP_OPENED_BY" / "REMEMBER_NOTIFICATON" with the reminder's text as label.
    static void sendReportOpenAppByRememberNotification(const std::string& text);
};
