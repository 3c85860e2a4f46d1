#pragma once
// What the rating prompt asks of its host (the main content): show the "enjoy" pop-up, show the
// "rate" pop-up, and, optionally ("presentRateViewController"), open the store's rating itself.
// Called on the main thread.

#include <string_view>

#include "platform/Protocol.h"

class AppRaterDelegate : public platform::Protocol {
public:
    static constexpr std::string_view kPresentRateViewControllerSelector = "presentRateViewController";

    virtual void showAppRaterView() = 0;
    virtual void showEnjoyView() = 0;
    // Optional.
    virtual void presentRateViewController() {}
};
