#pragma once
// A view that tracks touches and sends actions for control events to its targets: touch down, up
// inside or outside its bounds, cancel (when a gesture takes the touch or the touch is cancelled),
// and the value and editing events its subclasses send. A disabled control takes no touches (the
// hit test skips it). Subclasses that override the touch handlers call these to keep the events.
// Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "platform/runloop/BindWeak.h"
#include "platform/ui/views/View.h"

namespace ui {

enum ControlEvent : unsigned {
    TouchDown = 1 << 0,
    TouchUpInside = 1 << 6,
    TouchUpOutside = 1 << 7,
    TouchCancel = 1 << 8,
    ValueChanged = 1 << 12,
    EditingDidBegin = 1 << 16,
    EditingChanged = 1 << 17,
    EditingDidEnd = 1 << 18,
};

// Control states, combined as flags; Normal is none of them.
enum ControlState : unsigned {
    Normal = 0,
    Highlighted = 1,
    Disabled = 2,
    Selected = 4,
};

class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;

    using View::View;
    const char* kind() const override { return "Control"; }

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // The ControlState flags that hold now.
    unsigned state() const;
    bool isTracking() const { return tracking_; }

    // Calls `action` for each of the `events` (ControlEvent flags), in the order targets were added.
    void addTarget(unsigned events, Action action);
    // A target held weakly: once it is gone it is not called.
    template <class T>
    void addTarget(unsigned events, std::weak_ptr<T> target, void (T::*action)()) {
        addTarget(events,
                  [call = platform::bindWeak(std::move(target), action)](Control&) mutable { call(); });
    }
    void removeAllTargets() { targets_.clear(); }
    void sendActions(unsigned events);

    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;

    void describe(nlohmann::json& node) const override;

protected:
    bool acceptsTouches() const override { return View::acceptsTouches() && enabled_; }

private:
    struct Target {
        unsigned events;
        Action action;
    };

    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    std::vector<Target> targets_;
};

}  // namespace ui
