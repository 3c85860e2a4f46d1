#pragma once
// Where the pop-up manager's messages go: the main content, which shows them in its message banner
// and words the network state itself. Called on the main thread.

#include <string>

#include "platform/Protocol.h"

class ZKUPopUpDelegate : public platform::Protocol {
public:
    // Shows what the network allows now.
    virtual void showPopUpNetWorkInfo() = 0;
    // Shows `message` for `duration` seconds.
    virtual void showPopUpWithMessage(const std::string& message, int duration) = 0;
};
