/*
 * Lays out targets for trying out touch delivery: a plain button, one under a covering view, a
 * disabled one, a fully transparent one, and an area with a pan recognizer. All of them write to
 * the one shared log, and the order of entries shows what was delivered. Button entries carry only
 * the event word, not the button's name, so a script should read the log between touches on
 * different buttons.
 */
#include "platform/ui/controls/Button.h"
#include "platform/ui/input/PanGestureRecognizer.h"
#include "platform/ui/runtime/Script.h"
#include "tools/ui-demo/Scene.h"

namespace uidemo {

namespace {

// A button that logs its touch events: "down", "upInside", "upOutside", "cancel".
std::shared_ptr<ui::Button> loggingButton(const char* testId, ui::Rect frame,
                                          const std::shared_ptr<SceneLog>& log) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setTestId(testId);
    button->setTitle(testId);
    button->setBackgroundColor(ui::Color::rgb255(51, 51, 51));
    const std::pair<unsigned, const char*> events[] = {{ui::TouchDown, "down"},
                                                       {ui::TouchUpInside, "upInside"},
                                                       {ui::TouchUpOutside, "upOutside"},
                                                       {ui::TouchCancel, "cancel"}};
    for (const auto& [event, word] : events) {
        // Each event gets its own closure with a share of the log. The word is a pointer to a
        // string literal, so it stays valid after the local table is gone.
        button->addTarget(event, [log, word = word](ui::Control&) { log->add(word); });
    }
    return button;
}

const char* stateWord(ui::GestureRecognizer::State state) {
    switch (state) {
        case ui::GestureRecognizer::State::Began:
            return "began";
        case ui::GestureRecognizer::State::Changed:
            return "changed";
        case ui::GestureRecognizer::State::Ended:
            return "ended";
        case ui::GestureRecognizer::State::Cancelled:
            return "cancelled";
        default:
            return "other";
    }
}

}  // namespace

void buildTouchScene(SceneContext& scene) {
    const auto& window = scene.runtime.window();
    const auto& log = scene.log;
    window->addSubview(loggingButton("button", {20, 20, 150, 44}, log));

    // Under a plain view that takes touches.
    window->addSubview(loggingButton("covered", {20, 80, 150, 44}, log));
    // Added after the button, so it lies on top. It spans x 10 to 180 and y 70 to 134, which
    // leaves a margin of 10 around the button's 20 to 170 and 80 to 124.
    auto cover = std::make_shared<ui::View>(ui::Rect{10, 70, 170, 64});
    cover->setTestId("cover");
    cover->setBackgroundColor(ui::Color::rgb255(255, 255, 255, 0.5));
    window->addSubview(cover);

    auto disabled = loggingButton("disabled", {20, 140, 150, 44}, log);
    disabled->setEnabled(false);
    window->addSubview(disabled);

    auto invisible = loggingButton("invisible", {20, 200, 150, 44}, log);
    invisible->setAlpha(0);
    window->addSubview(invisible);

    auto area = std::make_shared<ui::View>(ui::Rect{20, 260, 200, 200});
    area->setTestId("area");
    area->setBackgroundColor(ui::Color::rgb255(200, 200, 200));
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    // The area holds the recognizer and thereby this closure, so a strong pointer back to the area
    // would keep all three alive.
    std::weak_ptr<ui::View> weakArea = area;
    pan->addTarget([log, weakArea](ui::GestureRecognizer& recognizer) {
        std::string entry = stateWord(recognizer.state());
        // Only moves carry a position, measured in the area's own coordinates: a touch at window y
        // 300 gives 40, as the area starts at 260.
        if (recognizer.state() == ui::GestureRecognizer::State::Changed) {
            auto areaView = weakArea.lock();
            entry += " y=" + ui::Script::formatNumber(recognizer.locationIn(areaView.get()).y);
        }
        log->add(entry);
    });
    area->addGestureRecognizer(pan);
    window->addSubview(area);
}

}  // namespace uidemo
