#pragma once
// Every ui object is made, used and destroyed on the main thread; other threads post their work to
// the main queue (platform::Queue::main()). Debug builds check it at the entry points.

#include <cassert>

#include "platform/runloop/Queue.h"

namespace ui {

inline void assertMainThread() {
    assert(platform::Queue::main().isCurrent() && "ui objects are used on the main thread only");
}

}  // namespace ui
