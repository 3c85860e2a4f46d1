#pragma once
// The common base of the list and settings screens: a screen-tracked controller (it reports its
// screen name when it appears) with the leading pin by which the tablet's menu panel slides it in
// and out.
//
// Made with std::make_shared. Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>

#include "platform/sdk/TrackedViewController.h"
#include "platform/ui/views/Constraint.h"

class ZKISuperMenuViewController : public sdk::TrackedViewController {
public:
    const std::shared_ptr<ui::Constraint>& leadingConstraint() const { return leadingConstraint_; }
    void setLeadingConstraint(std::shared_ptr<ui::Constraint> constraint) {
        leadingConstraint_ = std::move(constraint);
    }

private:
    std::shared_ptr<ui::Constraint> leadingConstraint_;
};
