#pragma once
// What the cross-selling presenter (CWCS2Dimshade.h) tells its delegate. Main thread only.

#include "platform/Protocol.h"

class CWCS2DimshadeDelegate : public platform::Protocol {
public:
    // The presenter is gone from the screen, after a hide.
    virtual void onModalWindowDismissed() = 0;
    // The user closed the presenter (its close button, or a tap on the dimmed background); it hides
    // next.
    virtual void onClose() = 0;
};
