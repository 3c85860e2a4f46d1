#pragma once
// The tablet's drill-down stack: every level is a list screen of its own, laid side by side in the
// menu panel; the stack remembers those list screens and tells the panel (its delegate) which ones
// to take away, and how, and which one to bring forward. Only the list screen on top highlights
// touched rows.
//
// Animation types reported with the list screens taken away:
//
//   type                  when
//   kAllClosed      (0)   every list screen was closed through the back path (the menu closed, or
//                         the back button of the first list screen)
//   kLevelsClosed   (1)   levels were closed by a back button and list screens remain
//   kStackDropped   (2)   the whole stack of two or more list screens went for another branch
//   kLevelsDropped  (3)   the whole stack of one list screen went for another branch, or the levels
//                         above a lower list screen went because a row of it was chosen
//
// The stack does not answer canPressBackButton: every back press acts. A list screen that is not
// in the stack takes nothing away.
//
// Main thread only. Nothing here throws but std::bad_alloc and what the delegate throws.

#include <memory>
#include <vector>

#include "platform/Protocol.h"
#include "platform/WeakDelegate.h"
#include "screens/lists/ZKIListNavigationController.h"

// The menu panel that lays the tablet's list screens out.
class ZKIListNavigationControllerProtocol : public platform::Protocol {
public:
    using Lists = std::vector<std::shared_ptr<ZKIListViewController>>;
    // The list screens taken away, top first, and how (ZKIListNavigationController_iPad's types).
    virtual void navigationItemsRemoved(const Lists& items, int animationType) = 0;
    // "openNavigationItem:", optional: the list screen to bring forward.
    virtual void openNavigationItem(const std::shared_ptr<ZKIListViewController>& list) {}
};

class ZKIListNavigationController_iPad : public ZKIListNavigationController {
public:
    using Lists = ZKIListNavigationControllerProtocol::Lists;
    enum AnimationType { kAllClosed = 0, kLevelsClosed = 1, kStackDropped = 2, kLevelsDropped = 3 };

    static std::shared_ptr<ZKIListNavigationController_iPad> initNavigationControllerWithListViewController(
        const std::shared_ptr<ZKIListViewController>& list) {
        return make<ZKIListNavigationController_iPad>(list);
    }

    const Lists& navigationStack() const { return navigationStack_; }
    std::shared_ptr<ZKIListNavigationControllerProtocol> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ZKIListNavigationControllerProtocol>& delegate) {
        delegate_ = delegate;
    }

    // The list screen last stored (the panel stores each new one first) opens the item and is
    // pushed; the one it covers stops highlighting touched rows.
    void openListMenuItem(const std::shared_ptr<ZKIMenuItem>& item) override;
    // A row of `chosen`, below the top, was chosen: the list screens above it go (never the first),
    // then `opened` is brought forward.
    void itemPressedInListViewController(const std::shared_ptr<ZKIListViewController>& chosen,
                                         const std::shared_ptr<ZKIListViewController>& opened);
    // `list` and every list screen above it go; the one left on top comes forward and highlights
    // again. `backButton`: closed through the back path (types 1 and 0), else dropped (2 and 3).
    void backPressedInListViewController(const std::shared_ptr<ZKIListViewController>& list,
                                         bool backButton) override;
    // Before another branch, the search or the settings opens: the whole stack is dropped.
    void destroyCurrentNavigationStack();
    // When the menu closes: the whole stack is closed (type 0).
    void destroyAllCurrentNavigationStack();
    // Every list screen goes with type 0.
    void destroyNavegation();
    // Drops the last list screen; nothing else.
    void backPressed();

private:
    // Pops the list screens down to (and with `inclusive`) the one at `index`, top first.
    Lists popTo(std::size_t index, bool inclusive);

    Lists navigationStack_;
    platform::WeakDelegate<ZKIListNavigationControllerProtocol> delegate_;
};
