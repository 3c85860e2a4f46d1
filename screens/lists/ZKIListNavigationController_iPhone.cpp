/*
 * Remembers the path of menu items for one reused list screen. Going back pops the last item and
 * has the same screen load the one below it, unless a podcast-list delegate takes the press over.
 */
#include "screens/lists/ZKIListNavigationController_iPhone.h"

#include "platform/Log.h"

void ZKIListNavigationController_iPhone::openListMenuItem(const std::shared_ptr<ZKIMenuItem>& item) {
    if (auto list = listViewController()) list->openMenuItem(item);
    if (!item) return;
    platform::logDebug("openListMenuItem - %s", item->menuItemName().c_str());
    navigationStack_.push_back(item);
}

void ZKIListNavigationController_iPhone::backPressed() {
    if (!navigationStack_.empty()) navigationStack_.pop_back();
}

void ZKIListNavigationController_iPhone::backPressedInListViewController(
    const std::shared_ptr<ZKIListViewController>&, bool) {
    backPressed();
    if (podcastList().respondsTo("pressBackButton")) {
        podcastList().callOptional("pressBackButton", &ZKIPodcastListEpisodesDelegate::pressBackButton);
        return;
    }
    platform::logDebug("openMenuItem - 0 -> stack count -> %zu", navigationStack_.size());
    const auto list = listViewController();
    if (!list) return;
    // An emptied path passes none, which the list stores without reloading.
    list->openMenuItem(navigationStack_.empty() ? nullptr : navigationStack_.back());
    // From two items the pop leaves one, the first level, so the back button leaves.
    if (navigationStack_.size() < 2) list->animateTopButtonOut();
}

bool ZKIListNavigationController_iPhone::canPressBackButton() {
    return podcastListDelegate() || navigationStack_.size() > 1;
}
