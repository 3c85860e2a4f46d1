/*
 * Describes a small storyboard in code and launches it. The build functions create each
 * controller's view, while buildSeguesScene registers the screens and the segues between them, all
 * linked by strings: container test ids, segue identifiers and screen names have to match across
 * the functions. Only the root screen writes to the trace, which is a log of its own, separate
 * from the scene's.
 */
#include "platform/ui/controllers/Segue.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Label.h"
#include "tools/ui-demo/Scene.h"

namespace uidemo {

namespace {

constexpr const char* kStoryboard = "UiDemoSegues";

// Writes its segues and appearance calls into the trace.
class TracingRoot : public ui::ViewController {
public:
    explicit TracingRoot(std::shared_ptr<SceneLog> trace) : trace_(std::move(trace)) {}

    void prepareForSegue(ui::Segue& segue) override { trace_->add("prepare:" + segue.identifier()); }
    void viewDidLoad() override { trace_->add("viewDidLoad"); }
    void viewWillAppear(bool) override { trace_->add("viewWillAppear"); }
    void viewDidAppear(bool) override { trace_->add("viewDidAppear"); }
    void viewWillDisappear(bool) override { trace_->add("viewWillDisappear"); }
    void viewDidDisappear(bool) override { trace_->add("viewDidDisappear"); }

private:
    std::shared_ptr<SceneLog> trace_;
};

void buildRoot(ui::ViewController& controller) {
    auto root = std::make_shared<ui::View>(ui::Screen::main().bounds());
    root->setBackgroundColor(ui::Color::white());
    const char* containers[] = {"segues.a", "segues.b", "segues.c"};
    // The containers land at y = 40, 160 and 280, and the button after them takes the next step,
    // 400. Their ids are what the embed segues name as containers.
    double y = 40;
    for (const char* id : containers) {
        auto container = std::make_shared<ui::View>(ui::Rect{20, y, 335, 100});
        container->setTestId(id);
        root->addSubview(container);
        y += 120;
    }
    // The controller owns the view being built, and through it the button, so the handler must not
    // own the controller in turn.
    std::weak_ptr<ui::ViewController> weak = controller.weak_from_this();
    auto open = demoButton("segues.open", "Details", {20, y, 335, 44});
    open->addTarget(ui::TouchUpInside, [weak](ui::Control&) {
        // The identifier must be that of a segue registered for the root screen.
        if (auto self = weak.lock()) self->performSegue("details");
    });
    root->addSubview(open);
    controller.setView(root);
}

void buildChild(ui::ViewController& controller) {
    // The label is itself the controller's view and gets no frame here, unlike the views of the
    // other two screens.
    auto label = std::make_shared<ui::Label>();
    label->setText("Embedded screen");
    label->setAlignment(ui::TextAlignment::Center);
    label->setBackgroundColor(ui::Color::rgb255(230, 230, 230));
    controller.setView(label);
}

void buildDetails(ui::ViewController& controller) {
    auto root = std::make_shared<ui::View>(ui::Screen::main().bounds());
    root->setBackgroundColor(ui::Color::rgb255(173, 49, 49));
    std::weak_ptr<ui::ViewController> weak = controller.weak_from_this();
    auto close = demoButton("details.close", "Close", {20, 40, 335, 44});
    // Closes the screen through the presented controller itself, so this screen needs no link back
    // to the root.
    close->addTarget(ui::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->dismiss(true);
    });
    root->addSubview(close);
    controller.setView(root);
}

}  // namespace

void buildSeguesScene(SceneContext& scene) {
    // Shared by the factory that makes the root and by the printed value, so it outlives this
    // function.
    auto trace = std::make_shared<SceneLog>();
    auto embed = [](const char* id, const char* container) {
        return ui::SegueDescription{.identifier = id,
                                    .kind = ui::SegueDescription::Kind::Embed,
                                    .destination = "child",
                                    .container = container};
    };
    // Registers the root with four segues: three embeds that fill the containers with the "child"
    // screen, and a modal one that waits for the button. The identifiers are what the trace shows,
    // as in "prepare:embedA". The destinations are only names here, so their screens can be
    // registered afterwards.
    ui::Storyboard::registerScene(kStoryboard, "root",
                                  {.make = [trace] { return std::make_shared<TracingRoot>(trace); },
                                   .loadView = buildRoot,
                                   .segues = {embed("embedA", "segues.a"),
                                              embed("embedB", "segues.b"),
                                              embed("embedC", "segues.c"),
                                              {.identifier = "details",
                                               .kind = ui::SegueDescription::Kind::Modal,
                                               .destination = "details"}},
                                   .initial = true});
    // Makes a new controller at each call, so the embeds don't have to share one.
    auto plain = [] { return std::make_shared<ui::ViewController>(); };
    ui::Storyboard::registerScene(kStoryboard, "child", {.make = plain, .loadView = buildChild});
    ui::Storyboard::registerScene(kStoryboard, "details", {.make = plain, .loadView = buildDetails});
    // Printing takes the entries out, so each print shows only what was added since the last one.
    scene.script.registerValue("trace", [trace] { return trace->take(); });
    // Comes last, once every screen that the root's segues name has been registered.
    scene.runtime.launch(kStoryboard);
}

}  // namespace uidemo
