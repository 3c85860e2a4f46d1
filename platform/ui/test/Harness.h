#pragma once
// The run of the view model that unit tests drive (platform/ui/runtime/Runtime.h), on a VirtualClock:
//
//     ui::test::Harness h{ui::Device::phone(375, 667)};
//     h.window()->addSubview(button);            // or h.launch("Main")
//     h.tap("demo.button");
//     h.advance(0.3);
//     EXPECT_EQ(h.view("demo.box")->alpha(), 0);
//
// A step fails once nothing has moved for 10 s (times ZKX_TEST_TIMEOUT_SCALE), so that a test whose
// work hangs ends soon. Main thread only; one at a time.

#include "platform/ui/runtime/Runtime.h"

namespace ui::test {

class Harness : public Runtime {
public:
    explicit Harness(Device device = Device::phone());
};

}  // namespace ui::test
