#pragma once
// What the main content controller still needs of the engagement layer until the session manager
// lands: the number of usage sessions, which the session manager keeps under the settings key
// "kSessionNumber" (ZKUDefaults::getSessionsNumber). When it lands, the controller calls it instead.
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <cstdint>

class PendingAdsLayer {
public:
    PendingAdsLayer() = delete;

    // The usage sessions so far.
    static std::int64_t getNumberSession();
};
