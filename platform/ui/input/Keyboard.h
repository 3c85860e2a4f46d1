#pragma once
// The on-screen keyboard: up while the first responder takes typed text (a text field, a search
// bar's field) and the device has an on-screen keyboard. Its height is the idiom's fixed one, unless
// the page that draws the screen reported what it really has (setReportedHeight): none on a desktop
// with a physical keyboard, and the part of the screen a touch device's keyboard covers. Each time it
// comes up it posts kKeyboardWillShowNotification then kKeyboardDidShowNotification with the height
// in points under kKeyboardHeightUserInfoKey (again when a reported height changes while it is up);
// each time it goes down, kKeyboardWillHideNotification then kKeyboardDidHideNotification
// (platform/notifications/ApplicationNotifications.h). Focus moving from one text field to another
// keeps it up and posts nothing.
//
// Main thread only. Nothing throws but std::bad_alloc (from the notifications' observers).

#include <optional>

namespace ui {

class Responder;

class Keyboard {
public:
    static constexpr double kPhoneHeight = 216;
    static constexpr double kTabletHeight = 264;

    static bool isShown();
    // The keyboard's height on the current device, shown or not: the reported one, else the idiom's.
    static double height();

    // Brings the keyboard up or down for the new first responder (none: down). Responder calls it.
    static void follow(const Responder* firstResponder);
    // The keyboard the page drawing the screen has, in screen points (0: none); std::nullopt goes back
    // to the idiom's fixed height. The keyboard follows at once.
    static void setReportedHeight(std::optional<double> points);
};

}  // namespace ui
