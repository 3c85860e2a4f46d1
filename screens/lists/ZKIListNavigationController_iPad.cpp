/*
 * Keeps the tablet's open list screens in order, the first level at the front, and tells the panel
 * which ones go and which one comes forward. Removals run through popTo(), whose result is passed
 * to the delegate with an animation type; backPressed() alone pops without a report.
 */
#include "screens/lists/ZKIListNavigationController_iPad.h"

#include <algorithm>

void ZKIListNavigationController_iPad::openListMenuItem(const std::shared_ptr<ZKIMenuItem>& item) {
    const auto list = listViewController();
    if (!list) return;
    list->openMenuItem(item);
    // The back of the stack is still the covered screen here, because the new one is pushed only
    // afterwards.
    if (!navigationStack_.empty()) navigationStack_.back()->setUserInteractionEnable(false);
    navigationStack_.push_back(list);
}

ZKIListNavigationController_iPad::Lists ZKIListNavigationController_iPad::popTo(std::size_t index,
                                                                                bool inclusive) {
    Lists removed;
    // With four screens and index 1, two stay when the pop is not inclusive (size > 2 fails) and
    // one stays when it is (size > 1 fails).
    while (navigationStack_.size() > index + (inclusive ? 0 : 1)) {
        removed.push_back(navigationStack_.back());
        navigationStack_.pop_back();
    }
    return removed;
}

void ZKIListNavigationController_iPad::itemPressedInListViewController(
    const std::shared_ptr<ZKIListViewController>& chosen,
    const std::shared_ptr<ZKIListViewController>& opened) {
    // A list screen that is not stacked keeps the first one only.
    const auto found = std::find(navigationStack_.begin(), navigationStack_.end(), chosen);
    const auto index =
        found == navigationStack_.end() ? 0 : static_cast<std::size_t>(found - navigationStack_.begin());
    const auto removed = popTo(index, false);
    // Called even when nothing lay above the chosen screen; the list is then empty.
    delegate_.call(&ZKIListNavigationControllerProtocol::navigationItemsRemoved, removed, kLevelsDropped);
    if (!navigationStack_.empty())
        delegate_.callOptional(
            "openNavigationItem:", &ZKIListNavigationControllerProtocol::openNavigationItem, opened);
}

void ZKIListNavigationController_iPad::backPressedInListViewController(
    const std::shared_ptr<ZKIListViewController>& list, bool backButton) {
    const auto found = std::find(navigationStack_.begin(), navigationStack_.end(), list);
    if (found == navigationStack_.end()) return;
    // Taken before the pop, because the choice between types 2 and 3 depends on the earlier depth.
    const auto before = navigationStack_.size();
    const auto removed = popTo(static_cast<std::size_t>(found - navigationStack_.begin()), true);
    int type = 0;
    if (backButton) {
        type = navigationStack_.empty() ? kAllClosed : kLevelsClosed;
    } else {
        // Three screens dropped from the first give before = 3 and kStackDropped; a lone screen
        // gives kLevelsDropped.
        type = before >= 2 ? kStackDropped : kLevelsDropped;
    }
    delegate_.call(&ZKIListNavigationControllerProtocol::navigationItemsRemoved, removed, type);
    if (navigationStack_.empty()) return;
    const auto top = navigationStack_.back();
    delegate_.callOptional("openNavigationItem:", &ZKIListNavigationControllerProtocol::openNavigationItem,
                           top);
    top->setUserInteractionEnable(true);
}

// Going back from the first screen takes the whole stack with it.
void ZKIListNavigationController_iPad::destroyCurrentNavigationStack() {
    if (!navigationStack_.empty()) backPressedInListViewController(navigationStack_.front(), false);
}

// The stack ends up empty here, so the back path reports kAllClosed.
void ZKIListNavigationController_iPad::destroyAllCurrentNavigationStack() {
    if (!navigationStack_.empty()) backPressedInListViewController(navigationStack_.front(), true);
}

// Unlike the two methods above, this one reports to the delegate even when the stack was already
// empty.
void ZKIListNavigationController_iPad::destroyNavegation() {
    const auto removed = popTo(0, true);
    delegate_.call(&ZKIListNavigationControllerProtocol::navigationItemsRemoved, removed, kAllClosed);
}

void ZKIListNavigationController_iPad::backPressed() {
    if (!navigationStack_.empty()) navigationStack_.pop_back();
}
