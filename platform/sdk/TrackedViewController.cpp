/*
 * Looks up the shared SDK set at each appearance instead of keeping a tracker, so a replaced set
 * is picked up.
 */
#include "platform/sdk/TrackedViewController.h"

#include "platform/sdk/Sdks.h"

namespace sdk {

void TrackedViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    if (!screenName_) return;
    if (auto tracker = Sdks::shared()->analytics->defaultTracker()) tracker->sendScreenView(*screenName_);
}

}  // namespace sdk
