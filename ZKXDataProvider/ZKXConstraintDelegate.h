#pragma once
// What ZKXConstraintManager asks for the application's code name (the application delegate answers
// it). Called on whichever thread asks ZKXConstraintManager::appCodeName; must be thread-safe.

#include <string>

#include "platform/Protocol.h"

class ZKXConstraintDelegate : public platform::Protocol {
public:
    virtual std::string getAppCodeName() = 0;
};
