/*
 * Shows one view placed only by its distances to the edges of its parent.
 */
#include "platform/ui/views/View.h"
#include "tools/ui-demo/Scene.h"

namespace uidemo {

void buildPinsScene(SceneContext& scene) {
    const auto& window = scene.runtime.window();
    auto root = std::make_shared<ui::View>(window->bounds());
    root->setTestId("root");
    root->setBackgroundColor(ui::Color::white());
    window->addSubview(root);

    // "H:|-10-[pinned]-20-|" and "V:|-5-[pinned]-15-|".
    auto pinned = std::make_shared<ui::View>();
    pinned->setTestId("pinned");
    pinned->setBackgroundColor(ui::Color::rgb255(173, 49, 49));
    root->addSubview(pinned);
    // Comes after addSubview because the edges are those of the parent. A 375 x 667 root would
    // give a frame of 345 x 647 at 10, 5.
    pinned->pinEdges({.top = 5, .left = 10, .bottom = 15, .right = 20});
}

}  // namespace uidemo
