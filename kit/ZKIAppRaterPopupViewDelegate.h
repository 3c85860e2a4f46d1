#pragma once
// What the rating card tells its pop-up: its "Yes" or "No" button was pressed. Both optional
// ("yesButtonPressed", "noButtonPressed"). Called on the main thread.

#include <string_view>

#include "platform/Protocol.h"

class ZKIAppRaterPopupViewDelegate : public platform::Protocol {
public:
    static constexpr std::string_view kYesButtonPressedSelector = "yesButtonPressed";
    static constexpr std::string_view kNoButtonPressedSelector = "noButtonPressed";

    virtual void yesButtonPressed() {}
    virtual void noButtonPressed() {}
};
