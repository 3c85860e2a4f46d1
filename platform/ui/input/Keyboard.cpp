#include "platform/ui/input/Keyboard.h"

#include <nlohmann/json.hpp>

#include "platform/notifications/ApplicationNotifications.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/Responder.h"

namespace ui {

namespace {

bool keyboardShown = false;

}  // namespace

bool Keyboard::isShown() {
    return keyboardShown;
}

double Keyboard::height() {
    return Device::current().idiom == Idiom::Pad ? kTabletHeight : kPhoneHeight;
}

void Keyboard::follow(const Responder* firstResponder) {
    const bool wanted = firstResponder && firstResponder->takesTypedText();
    if (wanted == keyboardShown) return;
    keyboardShown = wanted;
    auto& centre = platform::NotificationCenter::defaultCenter();
    if (keyboardShown) {
        const nlohmann::json info = {{platform::kKeyboardHeightUserInfoKey, height()}};
        centre.post(platform::kKeyboardWillShowNotification, info);
        centre.post(platform::kKeyboardDidShowNotification, info);
    } else {
        centre.post(platform::kKeyboardWillHideNotification);
        centre.post(platform::kKeyboardDidHideNotification);
    }
}

}  // namespace ui
