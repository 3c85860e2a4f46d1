/*
 * Tapping the scene's button builds a new alert and shows it, and the alert's callbacks end up as
 * entries in the scene's log. One delegate serves all alerts of the scene: the button's action
 * holds it by shared pointer, so it lives as long as that action.
 */
#include "platform/ui/controllers/AlertView.h"
#include "tools/ui-demo/Scene.h"

namespace uidemo {

namespace {

class AlertLoggingDelegate : public ui::AlertViewDelegate {
public:
    explicit AlertLoggingDelegate(std::shared_ptr<SceneLog> log) : log_(std::move(log)) {}

    // Names exactly the two callbacks overridden below; keep the list and the overrides in step.
    bool respondsToSelector(std::string_view selector) const override {
        return selector == "alertView:clickedButtonAtIndex:" ||
               selector == "alertView:didDismissWithButtonIndex:";
    }
    void alertViewClickedButtonAtIndex(ui::AlertView&, int index) override {
        log_->add("clicked " + std::to_string(index));
    }
    // Adds two entries for a dismissal; for the alert built below the second is "tag 183".
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int index) override {
        log_->add("didDismiss " + std::to_string(index));
        log_->add("tag " + std::to_string(alert.tag()));
    }

private:
    std::shared_ptr<SceneLog> log_;
};

}  // namespace

void buildAlertScene(SceneContext& scene) {
    auto delegate = std::make_shared<AlertLoggingDelegate>(scene.log);
    auto show = demoButton("show", "Show alert", {20, 40, 335, 44});
    show->addTarget(ui::TouchUpInside, [delegate](ui::Control&) {
        auto alert =
            std::make_shared<ui::AlertView>("Alarm", "Time to wake up", delegate, "Stop",
                                            std::vector<std::string>{"Remind me in 10 minutes", "Close"});
        alert->setTag(183);
        alert->show();
    });
    scene.runtime.window()->setBackgroundColor(ui::Color::rgb255(244, 244, 247));
    scene.runtime.window()->addSubview(show);
}

}  // namespace uidemo
