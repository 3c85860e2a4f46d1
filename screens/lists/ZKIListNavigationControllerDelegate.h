#pragma once
// What a list screen asks of the stack that remembers the levels of its drill-down: open a sub-list,
// go back a level, and whether its back button may act now. The last is optional: a stack that does
// not implement it ("canPressBackButton", the tablet's) lets every back press through.
//
// Main thread only.

#include <memory>

#include "platform/Protocol.h"

class ZKIMenuItem;
class ZKIListViewController;

class ZKIListNavigationControllerDelegate : public platform::Protocol {
public:
    virtual void openListMenuItem(const std::shared_ptr<ZKIMenuItem>& item) = 0;
    virtual void backPressedInListViewController(const std::shared_ptr<ZKIListViewController>& list,
                                                 bool backButton) = 0;
    // "canPressBackButton", optional.
    virtual bool canPressBackButton() { return true; }
};
