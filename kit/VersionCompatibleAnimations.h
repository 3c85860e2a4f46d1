#pragma once
// A spring animation that works on every supported system: on systems after OS 6.1 the platform's
// spring animation, on older ones the plain timed animation (which has no spring). Either starts at
// once and allows user interaction meanwhile; `animations` and `completion` are handed on unchanged
// (platform/ui/views/Animation.h for how both run on the main run loop's clock).
//
// Main thread only. What `animations` throws propagates.

#include <functional>

#include "platform/ui/views/Animation.h"

class VersionCompatibleAnimations {
public:
    VersionCompatibleAnimations() = delete;

    static void m_compatibleAnimationWithDuration(double duration, double usingSpringDamping,
                                                  double initialSpringVelocity,
                                                  const std::function<void()>& animations,
                                                  ui::AnimationCompletion completion);
};
