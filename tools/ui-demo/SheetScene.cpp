/*
 * Puts one button in the window; each tap on it creates and presents a new form sheet. The sheet's
 * content carries its own close button, which looks up the enclosing sheet at tap time instead of
 * being given it. Dismissal ends in the scene's log, where a script can read it.
 */
#include "platform/ui/controllers/FormSheet.h"
#include "platform/ui/views/Label.h"
#include "tools/ui-demo/Scene.h"

namespace uidemo {

namespace {

// A sheet's content with a close button that finds its sheet.
class SheetContent : public ui::ViewController {
public:
    void loadView() override {
        auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 500});
        root->setBackgroundColor(ui::Color::white());
        auto label = std::make_shared<ui::Label>(ui::Rect{20, 20, 280, 24});
        label->setText("A form sheet");
        root->addSubview(label);
        auto close = demoButton("sheetContent.close", "Close", {20, 436, 280, 44});
        // Held weakly because the controller's view tree owns this button and its closure; a
        // strong pointer would form a cycle. Once the controller is gone, a tap does nothing.
        close->addTarget(ui::TouchUpInside, [weak = weak_from_this()](ui::Control&) {
            auto self = weak.lock();
            if (auto sheet = self ? ui::FormSheet::containing(*self) : nullptr) sheet->dismiss(true);
        });
        root->addSubview(close);
        setView(root);
    }
};

}  // namespace

void buildSheetScene(SceneContext& scene) {
    auto open = demoButton("open", "Open sheet", {20, 40, 335, 44});
    // The closure takes its own share of the log, since it runs long after the build function has
    // returned.
    open->addTarget(ui::TouchUpInside, [log = scene.log](ui::Control&) {
        auto sheet = std::make_shared<ui::FormSheet>(std::make_shared<SheetContent>(), ui::Size{320, 500});
        sheet->shadowRadius = 2;
        sheet->shadowOpacity = 0.75;
        sheet->shouldDismissOnBackgroundViewTap = true;
        sheet->shouldCenterVertically = true;
        sheet->movementWhenKeyboardAppears = ui::FormSheet::KeyboardMovement::MoveToTop;
        sheet->transitionStyle = ui::FormSheet::TransitionStyle::SlideFromBottom;
        sheet->didDismissHandler = [log](ui::FormSheet&) { log->add("didDismiss"); };
        sheet->present(nullptr, true);
    });
    scene.runtime.window()->setBackgroundColor(ui::Color::rgb255(244, 244, 247));
    scene.runtime.window()->addSubview(open);
}

}  // namespace uidemo
