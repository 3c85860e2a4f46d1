#pragma once
// A popover: a controller's view in a bordered box that points at a rectangle of another view, in a
// window of presenter level. It opens on the side its allowed arrow directions leave room for (below
// the rectangle for an up arrow, above it for a down arrow, right of it for a left arrow, left of it
// for a right arrow; the first that fits in that order, else the first allowed, kept on the screen)
// and stays 10 points inside the screen. A tap outside the box dismisses it and tells the delegate;
// dismiss() does not. The content hears its appearance calls; the view it points from hears none.
//
// The box is the content's preferredContentSize (320 x 480 when none). Test ids: "popover" (the box),
// "popover.outside" (the area around it).
//
// Made with std::make_shared; whoever presents it keeps it (destroying a shown popover removes it at
// once: the content disappears, the delegate hears nothing). Main thread only.

#include <functional>
#include <memory>

#include "platform/Protocol.h"
#include "platform/WeakDelegate.h"
#include "platform/ui/controllers/ViewController.h"

namespace ui {

class Popover;
class Window;

enum ArrowDirection : unsigned {
    ArrowUp = 1,
    ArrowDown = 2,
    ArrowLeft = 4,
    ArrowRight = 8,
    ArrowAny = 15,
};

class PopoverDelegate : public platform::Protocol {
public:
    // "popoverControllerDidDismissPopover:": the user tapped outside and the popover is gone.
    virtual void popoverDidDismiss(Popover& popover) {}
};

class Popover : public std::enable_shared_from_this<Popover> {
public:
    static constexpr double kAnimationDuration = 0.2;
    static constexpr double kMargin = 10;
    static constexpr double kArrowLength = 13;

    explicit Popover(std::shared_ptr<ViewController> content);
    ~Popover();
    Popover(const Popover&) = delete;
    Popover& operator=(const Popover&) = delete;

    const std::shared_ptr<ViewController>& content() const { return content_; }
    void setDelegate(platform::WeakDelegate<PopoverDelegate> delegate) { delegate_ = std::move(delegate); }
    // Called after every dismissal (the user's or dismiss()), after the delegate.
    void setDismissHandler(std::function<void()> handler) { dismissHandler_ = std::move(handler); }

    // `rect` in `view`'s coordinates; `arrowDirections` ArrowDirection flags (0 = any). Showing again
    // while shown moves it.
    void presentFromRect(const Rect& rect, View& view, unsigned arrowDirections, bool animated,
                         std::function<void()> completion = nullptr);
    void dismiss(bool animated);
    bool isVisible() const { return window_ != nullptr && !dismissing_; }
    // The side the arrow points to, once shown.
    ArrowDirection arrowDirection() const { return arrow_; }
    // The box, in screen coordinates.
    Rect frame() const;

private:
    void ended();

    std::shared_ptr<ViewController> content_;
    platform::WeakDelegate<PopoverDelegate> delegate_;
    std::function<void()> dismissHandler_;
    std::shared_ptr<Window> window_;
    std::shared_ptr<View> box_;
    ArrowDirection arrow_ = ArrowUp;
    bool dismissing_ = false;
    bool dismissedByUser_ = false;
};

}  // namespace ui
