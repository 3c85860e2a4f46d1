#pragma once
// A view whose content is larger than itself: the content size, and the content offset, which is the
// origin of the bounds (subviews are placed in content coordinates and move with it). Paging makes a
// scroll that a person ends settle on a whole multiple of the view's size.
//
// People scroll in the browser (native scrolling), which sends the offsets back: scrollFromUser()
// takes them, clamped to the content, and tells the delegate as the platform does: will-begin-dragging
// when a drag starts, did-scroll for every change of the offset (from code too), did-end-decelerating
// once the scroll settled. Subclasses hear each change of the offset through contentOffsetChanged().
//
// Main thread only. The delegate is weak and every one of its operations is optional.

#include <memory>

#include "platform/WeakDelegate.h"
#include "platform/ui/views/View.h"

namespace ui {

class ScrollView;

class ScrollViewDelegate : public platform::Protocol {
public:
    // "scrollViewWillBeginDragging:"
    virtual void scrollViewWillBeginDragging(ScrollView& scrollView) {}
    // "scrollViewDidScroll:"
    virtual void scrollViewDidScroll(ScrollView& scrollView) {}
    // "scrollViewDidEndDecelerating:"
    virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) {}
};

// Where a person's scroll stands: starting a drag, moving, or settled.
enum class ScrollPhase { Begin, Move, End };

class ScrollView : public View {
public:
    static constexpr double kScrollAnimationDuration = 0.3;

    using View::View;
    const char* kind() const override { return "ScrollView"; }

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    // Sets the offset as it is (code may scroll past the content); animated over 0.3 s.
    void setContentOffset(Point offset, bool animated = false);
    // The largest offset the content allows (0 when it fits).
    Point maximumContentOffset() const;
    // What shows plus a screenful of the view's size on every side: the part of the content a list
    // keeps as cells, so that the page has rows to show while a fast scroll's offsets come back.
    Rect overscanArea() const;
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool paging);
    bool isDragging() const { return dragging_; }

    void setDelegate(platform::WeakDelegate<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }
    const platform::WeakDelegate<ScrollViewDelegate>& delegate() const { return delegate_; }

    // A person's scroll, as the browser reports it: the new offset (clamped to the content) and the
    // phase. On End a paging view settles on the nearest page.
    void scrollFromUser(Point offset, ScrollPhase phase);

    void describe(nlohmann::json& node) const override;

protected:
    // After every change of the offset, before the delegate hears of it.
    virtual void contentOffsetChanged() {}
    // After the delegate heard that a person's scroll settled.
    virtual void scrollDidSettle() {}

private:
    Point clamped(Point offset) const;

    Size contentSize_;
    bool pagingEnabled_ = false;
    bool dragging_ = false;
    platform::WeakDelegate<ScrollViewDelegate> delegate_;
};

}  // namespace ui
