#pragma once
// What the onboarding's pages ask of the pager that holds them: the next page, or the end.
//
// Main thread only.

#include "platform/Protocol.h"

class ZKIOnBoardingDelegate : public platform::Protocol {
public:
    // Shows the next page, as the Next button does.
    virtual void presentNextOnBoardingPage() = 0;
    // Stores the tutorial as seen and closes the onboarding.
    virtual void closeOnBoarding() = 0;
};
