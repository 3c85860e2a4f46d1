#pragma once
// What a row of a list offers to whoever flies its title elsewhere: its title label.
//
// Main thread only.

#include <memory>

#include "platform/ui/views/Label.h"

class ZKICellProtocol {
public:
    virtual ~ZKICellProtocol() = default;
    virtual std::shared_ptr<ui::Label> cellNameLabel() const = 0;
};
