#pragma once
// The on-screen keyboard: up while the first responder takes typed text (a text field, a search
// bar's field), at a fixed height per idiom. Each time it comes up it posts
// kKeyboardWillShowNotification then kKeyboardDidShowNotification with the height in points under
// kKeyboardHeightUserInfoKey; each time it goes down, kKeyboardWillHideNotification then
// kKeyboardDidHideNotification (platform/notifications/ApplicationNotifications.h). Focus moving from one
// text field to another keeps it up and posts nothing.
//
// Main thread only. Nothing throws but std::bad_alloc (from the notifications' observers).

namespace ui {

class Responder;

class Keyboard {
public:
    static constexpr double kPhoneHeight = 216;
    static constexpr double kTabletHeight = 264;

    static bool isShown();
    // The keyboard's height on the current device, shown or not.
    static double height();

    // Brings the keyboard up or down for the new first responder (none: down). Responder calls it.
    static void follow(const Responder* firstResponder);
};

}  // namespace ui
