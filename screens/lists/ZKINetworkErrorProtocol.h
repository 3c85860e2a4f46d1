#pragma once
// Told when the user taps a list's network-error view, to load the list again.
//
// Main thread only.

#include "platform/Protocol.h"

class ZKINetworkErrorProtocol : public platform::Protocol {
public:
    virtual void networkErrorViewTapped() = 0;
};
