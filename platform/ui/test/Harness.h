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
// work hangs ends soon.
//
// With the check of stale pictures on (platform/web/Snapshotter.h: ZKX_CHECK_SNAPSHOTS=1, which ctest
// sets for every test), it looks at the tree after every piece of main-queue work as the renderer
// does for a page: a view that changes what it draws without marking itself fails the test, named
// with the field. It steps aside while the test follows the tree with a snapshotter of its own (or a
// renderer), and looks afresh once that one is gone.
//
// Main thread only; one at a time.

#include <memory>

#include "platform/ui/runtime/Runtime.h"

namespace ui::test {

class Harness : public Runtime {
public:
    explicit Harness(Device device = Device::phone());
    ~Harness();

private:
    struct Looks;
    std::unique_ptr<Looks> looks_;
};

}  // namespace ui::test
