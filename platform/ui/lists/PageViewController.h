#pragma once
// Pages shown one at a time, swiped sideways: the data source answers the page before and after a
// given one, setPage() shows a page from code, and a person's swipe that settles on a neighbour
// makes it the current page. The delegate hears willTransition (the page about to show) and
// didFinish (whether the page changed) for swipes.
//
// The pages are child controllers shown in a paging strip ("pageView.pages"): the current page's
// view with frozen copies of its two neighbours beside it, so that only the current page appears.
//
// Main thread only. Data source and delegate are weak; the delegate's operations are optional.

#include <functional>
#include <memory>
#include <vector>

#include "platform/WeakDelegate.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/PageStrip.h"

namespace ui {

class PageViewController;

class PageViewControllerDataSource : public platform::Protocol {
public:
    virtual std::shared_ptr<ViewController> pageBefore(PageViewController& pager,
                                                       const std::shared_ptr<ViewController>& page) = 0;
    virtual std::shared_ptr<ViewController> pageAfter(PageViewController& pager,
                                                      const std::shared_ptr<ViewController>& page) = 0;
};

class PageViewControllerDelegate : public platform::Protocol {
public:
    // "pageViewController:willTransitionToViewControllers:"
    virtual void willTransition(PageViewController& pager, const std::shared_ptr<ViewController>& pending) {}
    // "pageViewController:didFinishAnimating:previousViewControllers:transitionCompleted:"
    virtual void didFinish(PageViewController& pager, bool finished,
                           const std::shared_ptr<ViewController>& previous, bool completed) {}
};

enum class PageDirection { Forward, Reverse };

class PageViewController : public ViewController {
public:
    static constexpr double kTransitionDuration = 0.3;

    void setDataSource(platform::WeakDelegate<PageViewControllerDataSource> dataSource);
    void setDelegate(platform::WeakDelegate<PageViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    const std::shared_ptr<ViewController>& currentPage() const { return current_; }
    // Shows `page`; the completion runs (with true) once it shows: after the slide when animated.
    void setPage(std::shared_ptr<ViewController> page, PageDirection direction, bool animated,
                 std::function<void(bool finished)> completion = nullptr);

    void loadView() override;

private:
    // Lays out the current page and asks the data source for its neighbours again.
    void arrange();
    void settled(int index);

    platform::WeakDelegate<PageViewControllerDataSource> dataSource_;
    platform::WeakDelegate<PageViewControllerDelegate> delegate_;
    std::shared_ptr<PageStrip> strip_;
    std::shared_ptr<ViewController> current_;
    // The pages in the strip, in order: before (if any), current, after (if any).
    std::vector<std::shared_ptr<ViewController>> slots_;
};

}  // namespace ui
