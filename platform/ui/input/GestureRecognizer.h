#pragma once
// The base of the gesture recognisers a view carries. The TouchRouter hands each touch first to the
// enabled recognisers of the touched view and its ancestors (the touched view's first), then to the
// view. The first recogniser that begins (a pan) or recognises (a tap) takes the touch: the others
// fail and the view's own tracking is cancelled (touchesCancelled).
//
// Targets are called with the recogniser on every change of state to began, changed, ended (a tap's
// "recognised") or cancelled. The recogniser holds its view weakly; a view owns its recognisers.
// Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "platform/runloop/BindWeak.h"
#include "platform/ui/input/Touch.h"
#include "platform/ui/views/Geometry.h"

namespace ui {

class View;

class GestureRecognizer {
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };
    using Action = std::function<void(GestureRecognizer&)>;

    virtual ~GestureRecognizer() = default;

    void addTarget(Action action) { actions_.push_back(std::move(action)); }
    // A target held weakly: once it is gone it is not called.
    template <class T, class Recognizer>
    void addTarget(std::weak_ptr<T> target, void (T::*action)(Recognizer&)) {
        addTarget([call = platform::bindWeak(std::move(target), action)](
                      GestureRecognizer& recognizer) mutable { call(static_cast<Recognizer&>(recognizer)); });
    }

    State state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    std::shared_ptr<View> view() const { return view_.lock(); }
    // Where the touch is now, in `in`'s coordinates (nullptr: the screen's).
    Point locationIn(const View* in) const { return touch_.locationIn(in); }

    // Called by the TouchRouter with each phase of the touch.
    void handleTouch(const Touch& touch);
    // Back to Possible once the touch is over; a recogniser that had not begun fails.
    void fail() { state_ = State::Failed; }
    void reset() { state_ = State::Possible; }

protected:
    // What a kind of recogniser does with the touch, already stored (touch()).
    virtual void began() {}
    virtual void moved() {}
    virtual void ended() {}
    virtual void cancelled();
    const Touch& touch() const { return touch_; }
    // Sets the state and calls the targets for began, changed, ended and cancelled.
    void setState(State state);

private:
    friend class View;
    std::weak_ptr<View> view_;
    std::vector<Action> actions_;
    State state_ = State::Possible;
    bool enabled_ = true;
    Touch touch_;
};

}  // namespace ui
