#pragma once
// Animations on the main run loop's clock. Nothing moves frame by frame: setters called inside the
// changes of an animation write their final values at once and record a transition (duration,
// delay, curve) for each property they changed, which the renderer replays; the completion runs on
// the main queue at now + delay + duration on the process clock, so tests move a VirtualClock.
//
//     ui::animate(0.3, [&] { playerTopSpace->setConstant(46); view->layoutIfNeeded(); },
//                 [weak](bool finished) { ... });
//
// Rules:
// - Animated properties are the frame (frame, bounds, centre), alpha, background colour and layer
//   transform. A layoutIfNeeded() inside the changes records the frames it changes.
// - A value set to what it already is records nothing.
// - A new animation of a property of a view whose earlier animation is still running completes the
//   earlier one at once (on the main queue) with finished = false; a group completes once, as a whole.
// - A change made outside any animation is not animated and interrupts nothing.
// - Destroying every view an animation changed before it completes drops its completion: a screen
//   that goes away is never called back.
// - Touches are never blocked by running animations.
//
// Main thread only. What `changes` throws propagates (the changes made so far stay, and the
// completion is dropped); completions that throw are logged by the main queue.

#include <functional>
#include <optional>

namespace ui {

class View;

enum class Curve { EaseInOut, EaseIn, EaseOut, Linear };

// Recorded for the renderer; they change nothing here.
enum AnimationOption : unsigned {
    AllowUserInteraction = 1,
    BeginFromCurrentState = 2,
};

struct AnimationOptions {
    double duration = 0.2;
    double delay = 0;
    Curve curve = Curve::EaseInOut;
    unsigned options = 0;
};

struct Spring {
    double damping = 1;
    double initialVelocity = 0;

    friend bool operator==(const Spring&, const Spring&) = default;
};

enum class ViewTransition { None, FlipFromLeft, FlipFromRight, CrossDissolve };

// What the renderer replays for a changed property, or for a container's view transition.
struct Transition {
    double duration = 0;
    double delay = 0;
    Curve curve = Curve::EaseInOut;
    std::optional<Spring> spring;
    ViewTransition viewTransition = ViewTransition::None;
};

using AnimationCompletion = std::function<void(bool finished)>;

void animate(const AnimationOptions& options, const std::function<void()>& changes,
             AnimationCompletion completion = nullptr);
// With no delay and the ease-in-out curve.
void animate(double duration, const std::function<void()>& changes, AnimationCompletion completion = nullptr);

// The same with a spring curve (recorded for the renderer).
void animateSpring(const AnimationOptions& options, Spring spring, const std::function<void()>& changes,
                   AnimationCompletion completion = nullptr);

// Runs `changes` (views added, removed, shown, hidden inside `container`) without animating them one
// by one, and records `kind` over `duration` on the container, which the renderer plays as a whole.
// A second transition of the same container interrupts the first.
void transition(View& container, double duration, ViewTransition kind, const std::function<void()>& changes,
                AnimationCompletion completion = nullptr);

// Groups animations: the completion runs once the longest animation begun between begin() and
// commit() has ended (at once, on the main queue, when there was none). Transactions nest; an inner
// transaction's animations count for the outer ones too. The completion is dropped, as an
// animation's is, when every view changed by those animations is gone. setCompletion() and commit()
// without begin() throw std::logic_error.
class Transaction {
public:
    static void begin();
    static void setCompletion(std::function<void()> completion);
    // Counts an animation of `seconds` that is not a view property (the rows of a list).
    static void addAnimation(double seconds);
    static void commit();
};

}  // namespace ui
