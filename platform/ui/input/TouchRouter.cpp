/*
 * Follows one touch from down to up, offering it to gesture recognisers before the touched view.
 * touchDown() fixes the view and the list of recognisers for the whole touch; moves, ups and
 * cancels pass through deliver(), which works on the shared current_ and clears it at the end.
 * Once a recogniser takes the touch, takeOverIfRecognized() records it as owner, and the view gets
 * one cancelled call and nothing more.
 */
#include "platform/ui/input/TouchRouter.h"

#include "platform/ui/views/MainThread.h"
#include "platform/ui/views/Window.h"

namespace ui {

namespace {

void sendToView(View& view, const Touch& touch) {
    switch (touch.phase) {
        case TouchPhase::Began:
            view.touchesBegan(touch);
            break;
        case TouchPhase::Moved:
            view.touchesMoved(touch);
            break;
        case TouchPhase::Ended:
            view.touchesEnded(touch);
            break;
        case TouchPhase::Cancelled:
            view.touchesCancelled(touch);
            break;
    }
}

}  // namespace

std::shared_ptr<View> TouchRouter::hitTest(Point screen) {
    assertMainThread();
    for (const auto& window : Window::visibleWindows()) {
        if (auto hit = window->hitTest(window->convertFromScreen(screen))) return hit;
    }
    return nullptr;
}

void TouchRouter::touchDown(Point screen) {
    if (current_) touchCancel();
    auto hit = hitTest(screen);
    if (!hit) return;
    Tracking tracking;
    tracking.touch = {TouchPhase::Began, screen, screen, screen, hit};
    // Lists the recognisers from the touched view outwards; takeOverIfRecognized() relies on this
    // order to prefer the innermost one.
    for (auto view = hit; view; view = view->superview()) {
        for (const auto& recognizer : view->gestureRecognizers()) {
            if (recognizer->isEnabled()) tracking.recognizers.push_back(recognizer);
        }
    }
    current_ = std::move(tracking);
    for (const auto& weak : current_->recognizers) {
        if (auto recognizer = weak.lock()) {
            // Clears a state left from before, such as Failed, which would make deliver() pass the
            // recogniser over.
            recognizer->reset();
            recognizer->handleTouch(current_->touch);
        }
    }
    sendToView(*hit, current_->touch);
}

void TouchRouter::touchMove(Point screen) {
    deliver(TouchPhase::Moved, screen);
}

void TouchRouter::touchUp(Point screen) {
    deliver(TouchPhase::Ended, screen);
}

void TouchRouter::touchCancel() {
    // A cancel brings no point of its own, so the last known one is used.
    if (current_) deliver(TouchPhase::Cancelled, current_->touch.location);
}

void TouchRouter::deliver(TouchPhase phase, Point screen) {
    assertMainThread();
    if (!current_) return;
    Tracking& tracking = *current_;
    tracking.touch.phase = phase;
    tracking.touch.previousLocation = tracking.touch.location;
    tracking.touch.location = screen;
    const Touch touch = tracking.touch;

    auto owner = tracking.owner.lock();
    for (const auto& weak : tracking.recognizers) {
        auto recognizer = weak.lock();
        if (!recognizer || (owner && recognizer != owner)) continue;
        if (recognizer->state() == GestureRecognizer::State::Failed) continue;
        recognizer->handleTouch(touch);
    }
    // Must come before the view's turn: when a tap is recognised as the finger goes up, the view
    // gets cancelled from here instead of ended below.
    if (!owner) takeOverIfRecognized(tracking);

    if (tracking.viewTracking) {
        if (auto view = touch.view.lock()) sendToView(*view, touch);
    }
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        for (const auto& weak : tracking.recognizers) {
            if (auto recognizer = weak.lock()) recognizer->reset();
        }
        current_.reset();
    }
}

void TouchRouter::takeOverIfRecognized(Tracking& tracking) {
    std::shared_ptr<GestureRecognizer> winner;
    for (const auto& weak : tracking.recognizers) {
        auto recognizer = weak.lock();
        if (!recognizer) continue;
        const auto state = recognizer->state();
        // Possible means undecided, so such a recogniser cannot win yet and is asked again at the
        // next phase.
        if (state == GestureRecognizer::State::Possible || state == GestureRecognizer::State::Failed)
            continue;
        winner = recognizer;
        break;
    }
    if (!winner) return;
    tracking.owner = winner;
    for (const auto& weak : tracking.recognizers) {
        auto recognizer = weak.lock();
        if (recognizer && recognizer != winner) recognizer->fail();
    }
    if (!tracking.viewTracking) return;
    tracking.viewTracking = false;
    if (auto view = tracking.touch.view.lock()) {
        // The cancelled phase goes on a copy, because the tracked touch is still moving or ending
        // for its new owner.
        Touch cancelled = tracking.touch;
        cancelled.phase = TouchPhase::Cancelled;
        sendToView(*view, cancelled);
    }
}

}  // namespace ui
