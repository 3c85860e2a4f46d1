/*
 * Works out from the first responder and the current height whether the keyboard is up, and posts
 * notifications only when that outcome changes. Reported heights also go through follow(), which
 * compares the new outcome with the shared shownHeight.
 */
#include "platform/ui/input/Keyboard.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/notifications/ApplicationNotifications.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/Responder.h"

namespace ui {

namespace {

// The height the keyboard came up with; none while it is down.
std::optional<double> shownHeight;
std::optional<double> reportedHeight;

}  // namespace

bool Keyboard::isShown() {
    return shownHeight.has_value();
}

double Keyboard::height() {
    if (reportedHeight) return *reportedHeight;
    return Device::current().idiom == Idiom::Pad ? kTabletHeight : kPhoneHeight;
}

void Keyboard::follow(const Responder* firstResponder) {
    const bool wanted = firstResponder && firstResponder->takesTypedText() && height() > 0;
    const std::optional<double> next = wanted ? std::optional(height()) : std::nullopt;
    // Moving between two text fields on a phone compares 216 with 216 and stops here; a change
    // from 216 to 300 posts the show pair again.
    if (next == shownHeight) return;
    // Stored before posting, so an observer that asks isShown() gets the new state.
    shownHeight = next;
    auto& centre = platform::NotificationCenter::defaultCenter();
    if (shownHeight) {
        const nlohmann::json info = {{platform::kKeyboardHeightUserInfoKey, *shownHeight}};
        centre.post(platform::kKeyboardWillShowNotification, info);
        centre.post(platform::kKeyboardDidShowNotification, info);
    } else {
        centre.post(platform::kKeyboardWillHideNotification);
        centre.post(platform::kKeyboardDidHideNotification);
    }
}

void Keyboard::setReportedHeight(std::optional<double> points) {
    // A negative report counts as 0, which follow() treats as no keyboard.
    if (points) *points = std::max(0.0, *points);
    reportedHeight = points;
    follow(Responder::firstResponder());
}

}  // namespace ui
