#pragma once
// Internal to platform/ui: one animation (or transaction) waiting for its completion. Views keep a
// weak reference to the group that last animated each of their properties.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/runloop/Cancelable.h"
#include "platform/ui/views/Animation.h"

namespace ui {
class View;
}

namespace ui::detail {

struct AnimationGroup {
    std::uint64_t sequence = 0;
    Transition transition;
    AnimationCompletion completion;
    // The views it changed; when it changed some and all are gone, the completion is dropped.
    std::vector<std::weak_ptr<View>> views;
    platform::Cancelable pending;
    // Completed or interrupted: what it recorded is no longer running.
    bool ended = false;

    void addView(View& view);
};

// The animation whose changes are being made, if any; none inside a view transition's changes.
std::shared_ptr<AnimationGroup> currentAnimation();

// Ends `group` now and posts its completion with finished = false; nothing when it has ended.
void interrupt(const std::shared_ptr<AnimationGroup>& group);

}  // namespace ui::detail
