/*
 * Starts an animation with the call that suits the running system, using one set of options for
 * both branches.
 */
#include "kit/VersionCompatibleAnimations.h"

#include <utility>

#include "platform/ui/app/Version.h"

void VersionCompatibleAnimations::m_compatibleAnimationWithDuration(double duration,
                                                                    double usingSpringDamping,
                                                                    double initialSpringVelocity,
                                                                    const std::function<void()>& animations,
                                                                    ui::AnimationCompletion completion) {
    ui::AnimationOptions options;
    options.duration = duration;
    options.delay = 0;
    options.options = ui::AllowUserInteraction;
    // The damping and the initial velocity reach only the spring call; the older branch drops
    // them. Each branch moves `completion`, which is fine because just one of them runs.
    if (Version::isIOSVersionGreaterThaniOS6_1()) {
        ui::animateSpring(options, {usingSpringDamping, initialSpringVelocity}, animations,
                          std::move(completion));
    } else {
        ui::animate(options, animations, std::move(completion));
    }
}
