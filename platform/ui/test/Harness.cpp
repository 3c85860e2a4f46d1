/*
 * Runs a test's view model on virtual time and, when the stale-view check is on, has a snapshotter
 * follow the tree so that a difference it finds fails the test.
 */
#include "platform/ui/test/Harness.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/runloop/RunLoop.h"
#include "platform/web/ImageTable.h"
#include "platform/web/Snapshotter.h"

namespace ui::test {

struct Harness::Looks {
    web::ImageTable images;
    std::optional<web::Snapshotter> snapshotter;
    web::Snapshotter::ScopedCheckForTesting check{
        [](const std::string& difference) { ADD_FAILURE() << "stale snapshot: " << difference; }};
    platform::RunLoop::WorkObservation afterWork = platform::RunLoop::observeWork([this] { look(); });

    void look() {
        // Looking clears the views' marks: one snapshotter at a time follows the tree.
        if (web::Snapshotter::countForTesting() > (snapshotter ? 1 : 0)) {
            snapshotter.reset();
            return;
        }
        if (!snapshotter) snapshotter.emplace(images);
        snapshotter->next();
    }
};

Harness::Harness(Device device)
    : Runtime(std::move(device), Time::Virtual, platform::RunLoop::scaledTimeout(std::chrono::seconds(10))) {
    // Made after the Runtime base and destroyed before it.
    if (web::Snapshotter::checksStaleViews()) looks_ = std::make_unique<Looks>();
}

Harness::~Harness() = default;

}  // namespace ui::test
