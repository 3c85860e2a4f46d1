/*
 * Keeps the path of opened menu items and shows its last entry again in the one list screen when
 * the user goes back. The list asks canPressBackButton before it reports a tap, and is answered
 * with another openMenuItem call. The factory must run first, as it links the two both ways.
 */
#include "screens/ZKIListNavigationController_iPhone.h"

#include "platform/Log.h"

std::shared_ptr<ZKIListNavigationController_iPhone>
ZKIListNavigationController_iPhone::initNavigationControllerWithListViewController(
    const std::shared_ptr<ZKIListViewController>& list) {
    auto stack = std::make_shared<ZKIListNavigationController_iPhone>();
    stack->listViewController_ = list;
    if (list) list->setNavigationDelegate(stack);
    return stack;
}

void ZKIListNavigationController_iPhone::openListMenuItem(const std::shared_ptr<ZKIMenuItem>& item) {
    if (auto list = listViewController()) list->openMenuItem(item);
    if (!item) return;
    platform::log("openListMenuItem - %s", item->menuItemName().c_str());
    navigationStack_.push_back(item);
}

void ZKIListNavigationController_iPhone::backPressedInListViewController(
    const std::shared_ptr<ZKIListViewController>&, bool) {
    // With the path [A, B], going back drops B, shows A and, with one item left, moves the button
    // out. The drop comes before the delegate is asked, so the path shrinks in both cases.
    if (!navigationStack_.empty()) navigationStack_.pop_back();
    if (podcastListDelegate_.respondsTo("pressBackButton")) {
        podcastListDelegate_.callOptional("pressBackButton",
                                          &ZKIPodcastListEpisodesDelegate::pressBackButton);
        return;
    }
    platform::log("openMenuItem - 0 -> stack count -> %zu", navigationStack_.size());
    const auto list = listViewController();
    if (!list) return;
    list->openMenuItem(navigationStack_.empty() ? nullptr : navigationStack_.back());
    if (navigationStack_.size() < 2) list->animateTopButtonOut();
}

bool ZKIListNavigationController_iPhone::canPressBackButton() {
    // The first item of a path cannot be left by the button, unless a podcast-list delegate is
    // there to close its list.
    return podcastListDelegate_ || navigationStack_.size() > 1;
}
