#pragma once
// The scenes of ui-demo: each builds a few views in the harness's window and writes what happens to
// them into the scene's log, which `print log` shows.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/test/Harness.h"

namespace uidemo {

// Entries in the order they happened; `print log` prints them joined by spaces and starts afresh.
class SceneLog {
public:
    void add(std::string entry) { entries_.push_back(std::move(entry)); }
    std::string take();

private:
    std::vector<std::string> entries_;
};

struct Scene {
    const char* name;
    void (*build)(ui::test::Harness& harness, const std::shared_ptr<SceneLog>& log);
};

// A view pinned 5, 10, 15 and 20 points inside a root view ("pinned" in "root").
void buildPinsScene(ui::test::Harness& harness, const std::shared_ptr<SceneLog>& log);
// A box that the buttons "fade" and "show" animate to alpha 0 and 1 over 0.3 s.
void buildAnimScene(ui::test::Harness& harness, const std::shared_ptr<SceneLog>& log);
// Buttons that can and cannot be hit, and an area with a pan recogniser.
void buildTouchScene(ui::test::Harness& harness, const std::shared_ptr<SceneLog>& log);

inline const std::vector<Scene>& scenes() {
    static const std::vector<Scene> all = {
        {"anim", buildAnimScene},
        {"pins", buildPinsScene},
        {"touch", buildTouchScene},
    };
    return all;
}

}  // namespace uidemo
