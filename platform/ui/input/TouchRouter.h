#pragma once
// Turns one finger's touches at screen points into calls on views, controls and gesture
// recognisers. Tests, the script driver and the browser renderer all enter here.
//
// Hit test: the visible windows front first (Window::visibleWindows()); in each, the front-most
// subview that contains the point, recursively. A view is skipped with its subviews when it is
// hidden, its alpha is below 0.01, its user interaction is off, it is a disabled control, or the
// point lies outside it (so a point must lie inside each ancestor).
//
// The router keeps only weak references between calls: a view or recogniser destroyed during a
// touch is simply not called again. A touchDown() while a touch is down cancels the earlier touch.
// Main thread only; not re-entrant (the views and targets it calls must not feed touches back into
// the same router; post them to the main queue instead).

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/input/GestureRecognizer.h"
#include "platform/ui/input/Touch.h"

namespace ui {

class TouchRouter {
public:
    static std::shared_ptr<View> hitTest(Point screen);

    void touchDown(Point screen);
    void touchMove(Point screen);
    void touchUp(Point screen);
    void touchCancel();

private:
    struct Tracking {
        Touch touch;
        std::vector<std::weak_ptr<GestureRecognizer>> recognizers;
        std::weak_ptr<GestureRecognizer> owner;
        // Whether the touched view still receives the touch.
        bool viewTracking = true;
    };

    void deliver(TouchPhase phase, Point screen);
    void takeOverIfRecognized(Tracking& tracking);

    std::optional<Tracking> current_;
};

}  // namespace ui
