#pragma once
// The base of the two drill-down stacks (ZKIListNavigationController_iPhone, _iPad): the list screen
// the stack drives, of which storing it makes the stack the navigation delegate, and the podcast-list
// delegate of an embedded episodes list. Here opening an item and going back do nothing.
//
// Made with std::make_shared (through a subclass's initNavigationControllerWithListViewController);
// the list screen and the podcast-list delegate are held weakly: the list's holder keeps the stack,
// and the podcast-list delegate (the content container) keeps both. Main thread only. Nothing here
// throws but std::bad_alloc.

#include <memory>

#include "platform/WeakDelegate.h"
#include "screens/lists/ZKIListNavigationControllerDelegate.h"
#include "screens/lists/ZKIListViewController.h"
#include "screens/lists/ZKIPodcastListEpisodesDelegate.h"

class ZKIListNavigationController : public ZKIListNavigationControllerDelegate,
                                    public std::enable_shared_from_this<ZKIListNavigationController> {
public:
    std::shared_ptr<ZKIListViewController> listViewController() const { return listViewController_.lock(); }
    // Stores `list` and, when it is not none, becomes its navigation delegate.
    void setListViewController(const std::shared_ptr<ZKIListViewController>& list);
    std::shared_ptr<ZKIPodcastListEpisodesDelegate> podcastListDelegate() const {
        return podcastListDelegate_.lock();
    }
    void setPodcastListDelegate(const std::shared_ptr<ZKIPodcastListEpisodesDelegate>& delegate) {
        podcastListDelegate_ = delegate;
    }

    void openListMenuItem(const std::shared_ptr<ZKIMenuItem>&) override {}
    void backPressedInListViewController(const std::shared_ptr<ZKIListViewController>&, bool) override {}

protected:
    // "initNavigationControllerWithListViewController:" of the subclasses.
    template <class Stack>
    static std::shared_ptr<Stack> make(const std::shared_ptr<ZKIListViewController>& list) {
        auto stack = std::make_shared<Stack>();
        stack->setListViewController(list);
        return stack;
    }

    const platform::WeakDelegate<ZKIPodcastListEpisodesDelegate>& podcastList() const {
        return podcastListDelegate_;
    }

private:
    std::weak_ptr<ZKIListViewController> listViewController_;
    platform::WeakDelegate<ZKIPodcastListEpisodesDelegate> podcastListDelegate_;
};
