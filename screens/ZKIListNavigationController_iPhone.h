#pragma once
// The phone's drill-down stack: one list screen is reused for every level, and the stack remembers
// the menu items of the path. Opening an item shows it in the list screen and pushes it; going back
// drops the last one and shows the one before, and with one item left the list's back button moves
// out. A stack that drives an embedded podcast-episodes list has a podcast-list delegate (the
// content container): going back then only tells it (pressBackButton), which closes the list.
//
// An item that is none (a podcast without an identifier) is shown as nothing and not pushed.
//
// Made with std::make_shared around its list screen; it becomes the list's navigation delegate. It
// holds the list screen and the podcast-list delegate weakly. Main thread only. Nothing here throws
// but std::bad_alloc.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/WeakDelegate.h"
#include "screens/ZKIListNavigationControllerDelegate.h"
#include "screens/ZKIListViewController.h"
#include "screens/ZKIMenuItem.h"
#include "screens/ZKIPodcastListEpisodesDelegate.h"

class ZKIListNavigationController_iPhone
    : public ZKIListNavigationControllerDelegate,
      public std::enable_shared_from_this<ZKIListNavigationController_iPhone> {
public:
    // "initNavigationControllerWithListViewController:".
    static std::shared_ptr<ZKIListNavigationController_iPhone> initNavigationControllerWithListViewController(
        const std::shared_ptr<ZKIListViewController>& list);

    std::shared_ptr<ZKIListViewController> listViewController() const { return listViewController_.lock(); }
    const std::vector<std::shared_ptr<ZKIMenuItem>>& navigationStack() const { return navigationStack_; }
    std::shared_ptr<ZKIPodcastListEpisodesDelegate> podcastListDelegate() const {
        return podcastListDelegate_.lock();
    }
    void setPodcastListDelegate(const std::shared_ptr<ZKIPodcastListEpisodesDelegate>& delegate) {
        podcastListDelegate_ = delegate;
    }

    // ZKIListNavigationControllerDelegate.
    void openListMenuItem(const std::shared_ptr<ZKIMenuItem>& item) override;
    void backPressedInListViewController(const std::shared_ptr<ZKIListViewController>& list,
                                         bool backButton) override;
    bool canPressBackButton() override;

private:
    std::weak_ptr<ZKIListViewController> listViewController_;
    std::vector<std::shared_ptr<ZKIMenuItem>> navigationStack_;
    platform::WeakDelegate<ZKIPodcastListEpisodesDelegate> podcastListDelegate_;
};
