#pragma once
// What a link that names a station asks of the main content controller: play it as if the user had
// chosen it (on a phone the full player opens too).
//
// Main thread only.

#include <memory>

#include "ZKXDataProvider/entities/ENTStreamableObject.h"

class ZKIMainInterfaceDelegate {
public:
    virtual ~ZKIMainInterfaceDelegate() = default;
    virtual void openPlayerDelegateHandlerWithRadio(const std::shared_ptr<ENTStreamableObject>& radio) = 0;
};
