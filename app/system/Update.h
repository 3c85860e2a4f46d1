#pragma once
// What the now-playing information centre does before each publication (the addition `Update` to
// it): the play and pause commands enabled, the next-track command enabled exactly when the sound
// manager's queue has a next object, and each of the three with the do-nothing target. The commands
// themselves are handled as remote-control events by the application object (ZKIApplication.h).
//
// Main thread only. Nothing throws but std::bad_alloc.

#include "platform/services/RemoteCommandCenter.h"

struct Update {
    // The name of the do-nothing target.
    static constexpr const char* kDoNothingTarget = "actionDoNothing";

    static void disableControls();
    static platform::RemoteCommand::Status actionDoNothing();
};
