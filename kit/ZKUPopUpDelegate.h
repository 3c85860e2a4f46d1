#pragma once
// What the pop-up manager (ZKIPopUpManager.h) asks of the screen that shows its messages: the main
// content controller, which shows them in its message banner.
//
// Main thread only.

#include <string>

#include "platform/Protocol.h"

class ZKUPopUpDelegate : public platform::Protocol {
public:
    // "showPopUpNetWorkInfo": shows the network state, even when it is the one shown last.
    virtual void showPopUpNetWorkInfo() = 0;
    // "showPopUpWithMessage:duration:": shows `message` for `duration` whole seconds.
    virtual void showPopUpWithMessage(const std::string& message, int duration) = 0;
};
