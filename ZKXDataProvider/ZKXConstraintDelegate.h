#pragma once
// What ZKXConstraintManager asks its delegate (the application delegate) for.
//
// Threads: getAppCodeName() may be called from any thread and must be
// thread-safe. It does not throw.

#include <string>

#include "platform/Protocol.h"

class ZKXConstraintDelegate : public platform::Protocol {
public:
    // The application code name the service requests carry.
    virtual std::string getAppCodeName() = 0;
};
