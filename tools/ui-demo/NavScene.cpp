/*
 * Shows a navigation stack whose screens create one another: the scene starts it with screen 1,
 * and the button on screen N pushes screen N + 1. All the screens write to the same scene log, so
 * the entries show how the appearance calls of two screens interleave during a push or a pop.
 */
#include "platform/ui/controllers/NavigationController.h"
#include "tools/ui-demo/Scene.h"

namespace uidemo {

namespace {

// A numbered screen that logs its appearance calls and pushes the next one.
class NumberedScreen : public ui::ViewController {
public:
    NumberedScreen(int number, std::shared_ptr<SceneLog> log) : number_(number), log_(std::move(log)) {
        setTitle("Screen " + std::to_string(number));
    }

    void loadView() override {
        auto root = std::make_shared<ui::View>(ui::Screen::main().bounds());
        root->setTestId("nav.screen." + std::to_string(number_));
        root->setBackgroundColor(ui::Color::white());
        auto push = demoButton("push", "Push", {20, 20, 335, 44});
        // The handler holds its screen weakly because the screen owns the view that holds the
        // button; a strong pointer would close a cycle. weak_from_this works here because the
        // screens are made with make_shared and this runs after construction. Without a screen or
        // a navigation controller, a tap does nothing.
        push->addTarget(ui::TouchUpInside,
                        [weak = weak_from_this(), number = number_, log = log_](ui::Control&) {
                            auto self = weak.lock();
                            auto navigation = self ? self->navigationController() : nullptr;
                            if (navigation)
                                navigation->push(std::make_shared<NumberedScreen>(number + 1, log), true);
                        });
        root->addSubview(push);
        setView(root);
    }
    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }

private:
    void note(const char* call) { log_->add(std::string(call) + ":" + std::to_string(number_)); }

    int number_;
    std::shared_ptr<SceneLog> log_;
};

}  // namespace

void buildNavScene(SceneContext& scene) {
    auto navigation = std::make_shared<ui::NavigationController>();
    navigation->setViewControllers({std::make_shared<NumberedScreen>(1, scene.log)});
    scene.runtime.window()->setRootViewController(navigation);
}

}  // namespace uidemo
