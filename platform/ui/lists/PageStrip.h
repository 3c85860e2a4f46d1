#pragma once
// A paging scroll view of full-size pages side by side, for the page view controller and the tab
// pager: page i lies at i times the strip's width and fills it. The strip keeps the shown page in
// place when it is resized, and tells its owner when a person's scroll settled on a page
// (onSettle), when the offset moved (onScroll) and when its width changed (onResize).
//
// Only the shown page's own view is in the strip: its neighbours are there as frozen copies
// (pageCopy()), so that a swipe shows them while only the shown page's controller has appeared, as
// on the platform. A copy shows nothing outside its page; one taken at another width is stale, and
// the owner takes it again when told of the new width. Main thread only.

#include <functional>
#include <map>
#include <memory>

#include "platform/ui/lists/ScrollView.h"

namespace ui {

class PageStrip : public ScrollView {
public:
    explicit PageStrip(const Rect& frame = {});

    int pageCount() const { return pageCount_; }
    void setPageCount(int count);
    // The page the offset is nearest to.
    int currentPage() const;
    // The views of the pages that are there, by index; views that were there and are not in
    // `views` leave, the others stay where they are in the tree (they do not disappear meanwhile).
    void setPageViews(std::map<int, std::shared_ptr<View>> views);
    void showPage(int index, bool animated);

    // A frozen copy of `view` at the strip's size, for a page beside the shown one.
    std::shared_ptr<View> pageCopy(View& view) const;

    std::function<void(int page)> onSettle;
    std::function<void()> onScroll;
    // After the pages moved to a new width (not on the first layout): the copies are to be taken again.
    std::function<void()> onResize;

    void layoutSubviews() override;

protected:
    void contentOffsetChanged() override;
    void scrollDidSettle() override;

private:
    Rect pageFrame(int index) const;

    int pageCount_ = 0;
    int shownPage_ = 0;
    double laidOutWidth_ = -1;
    std::map<int, std::shared_ptr<View>> pages_;
};

}  // namespace ui
