#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "tools/ui-demo/Scene.h"

namespace uidemo {

namespace {

std::shared_ptr<ui::Button> makeButton(const char* testId, const char* title, ui::Rect frame) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setTestId(testId);
    button->setTitle(title);
    button->setBackgroundColor(ui::Color::rgb255(51, 51, 51));
    return button;
}

// Animates the box's alpha over 0.3 s and logs "<word> finished=0|1" when it completes.
void fadeBox(const std::weak_ptr<ui::View>& weakBox, double alpha, const char* word,
             const std::shared_ptr<SceneLog>& log) {
    auto box = weakBox.lock();
    if (!box) return;
    ui::animate(
        0.3, [&] { box->setAlpha(alpha); },
        [log, word](bool finished) { log->add(std::string(word) + " finished=" + (finished ? "1" : "0")); });
}

}  // namespace

void buildAnimScene(ui::test::Harness& harness, const std::shared_ptr<SceneLog>& log) {
    const auto& window = harness.window();
    auto box = std::make_shared<ui::View>(ui::Rect{20, 90, 120, 120});
    box->setTestId("box");
    box->setBackgroundColor(ui::Color::rgb255(173, 49, 49));
    window->addSubview(box);

    std::weak_ptr<ui::View> weakBox = box;
    auto fade = makeButton("fade", "Fade", {20, 20, 120, 44});
    fade->addTarget(ui::TouchUpInside, [=](ui::Control&) { fadeBox(weakBox, 0, "done", log); });
    window->addSubview(fade);
    auto show = makeButton("show", "Show", {160, 20, 120, 44});
    show->addTarget(ui::TouchUpInside, [=](ui::Control&) { fadeBox(weakBox, 1, "shown", log); });
    window->addSubview(show);
}

}  // namespace uidemo
