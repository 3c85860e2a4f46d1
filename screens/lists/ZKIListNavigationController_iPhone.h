#pragma once
// The phone's drill-down stack: one list screen is reused for every level, and the stack remembers
// the menu items of the path. Opening an item shows it in the list screen and pushes it; going back
// drops the last one and shows the one before, and with one item left the list's back button moves
// out; with one item the back button does nothing. A stack that drives an embedded podcast-episodes
// list has a podcast-list delegate (the content container): going back then only tells it
// (pressBackButton), which closes the list.
//
// An item that is none (a podcast without an identifier) is shown as nothing and not pushed.
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>
#include <string_view>
#include <vector>

#include "screens/lists/ZKIListNavigationController.h"
#include "screens/menu/ZKIMenuItem.h"

class ZKIListNavigationController_iPhone : public ZKIListNavigationController {
public:
    static std::shared_ptr<ZKIListNavigationController_iPhone> initNavigationControllerWithListViewController(
        const std::shared_ptr<ZKIListViewController>& list) {
        return make<ZKIListNavigationController_iPhone>(list);
    }

    const std::vector<std::shared_ptr<ZKIMenuItem>>& navigationStack() const { return navigationStack_; }
    // Drops the last item; nothing else.
    void backPressed();

    // ZKIListNavigationControllerDelegate.
    void openListMenuItem(const std::shared_ptr<ZKIMenuItem>& item) override;
    void backPressedInListViewController(const std::shared_ptr<ZKIListViewController>& list,
                                         bool backButton) override;
    // With a podcast-list delegate, or two items or more.
    bool canPressBackButton() override;
    bool respondsToSelector(std::string_view selector) const override {
        return selector == "canPressBackButton";
    }

private:
    std::vector<std::shared_ptr<ZKIMenuItem>> navigationStack_;
};
