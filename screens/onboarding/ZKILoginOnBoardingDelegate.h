#pragma once
// What the onboarding's sign-in page offers the sign-in screen it embeds. Both operations are
// optional: the screen calls one only when the page says it implements it (respondsToSelector with
// the selector named beside it).
//
// Main thread only.

#include <functional>

#include "platform/Protocol.h"

class ZKILoginOnBoardingDelegate : public platform::Protocol {
public:
    static constexpr const char* kMoveToNextSelector = "moveToNext";
    static constexpr const char* kCloseOnBoardingSelector = "closeOnBoardingWithCompletedBlock:";

    // Shows the onboarding's next page.
    virtual void moveToNext() {}
    // Closes the onboarding, then runs `completion` (when set).
    virtual void closeOnBoardingWithCompletedBlock(std::function<void()> completion) { (void)completion; }
};
