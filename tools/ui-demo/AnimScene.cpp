/*
 * Two buttons fade one box out and in through the same function, and each finished fade leaves a
 * word in the scene's log. The actions refer to the box weakly.
 */
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Animation.h"
#include "tools/ui-demo/Scene.h"

namespace uidemo {

namespace {

// Animates the box's alpha over 0.3 s and logs "<word> finished=0|1" when it completes.
void fadeBox(const std::weak_ptr<ui::View>& weakBox, double alpha, const char* word,
             const std::shared_ptr<SceneLog>& log) {
    auto box = weakBox.lock();
    if (!box) return;
    // The completion copies log and word because it can run after this function has returned; word
    // must therefore point to lasting text, as the literals passed here do.
    ui::animate(
        0.3, [&] { box->setAlpha(alpha); },
        [log, word](bool finished) { log->add(std::string(word) + " finished=" + (finished ? "1" : "0")); });
}

}  // namespace

void buildAnimScene(SceneContext& scene) {
    const auto& window = scene.runtime.window();
    const auto& log = scene.log;
    auto box = std::make_shared<ui::View>(ui::Rect{20, 90, 120, 120});
    box->setTestId("box");
    box->setBackgroundColor(ui::Color::rgb255(173, 49, 49));
    window->addSubview(box);

    std::weak_ptr<ui::View> weakBox = box;
    auto fade = demoButton("fade", "Fade", {20, 20, 120, 44});
    // Although log is a reference, [=] copies the shared pointer behind it.
    fade->addTarget(ui::TouchUpInside, [=](ui::Control&) { fadeBox(weakBox, 0, "done", log); });
    window->addSubview(fade);
    auto show = demoButton("show", "Show", {160, 20, 120, 44});
    show->addTarget(ui::TouchUpInside, [=](ui::Control&) { fadeBox(weakBox, 1, "shown", log); });
    window->addSubview(show);
}

}  // namespace uidemo
