#include "platform/ui/test/Harness.h"

#include "platform/runloop/RunLoop.h"

namespace ui::test {

Harness::Harness(Device device)
    : Runtime(std::move(device), Time::Virtual, platform::RunLoop::scaledTimeout(std::chrono::seconds(10))) {}

}  // namespace ui::test
