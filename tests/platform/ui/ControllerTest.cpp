/*
 * Pins the order in which view controllers hear about loading, segues, parents and appearance, and
 * how storyboards and nibs build them. RecordingController writes its calls into a list it shares
 * with the other controllers of a test, so one comparison checks the order across parent and
 * children. Scenes and nibs are registered by name before anything launches, instantiates or loads
 * them. Appearance calls depend on whether a view is in the window, so tests first put a root
 * controller there and often clear the log after that.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Nib.h"
#include "platform/ui/controllers/Segue.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/test/Harness.h"
#include "platform/ui/views/Label.h"

namespace {

using ui::Rect;
using ui::SegueDescription;

// Records its life into a shared list, each entry prefixed with its name.
class RecordingController : public ui::ViewController {
public:
    // The list is shared, not owned, so entries from several controllers fall into one sequence.
    RecordingController(std::string name, std::shared_ptr<std::vector<std::string>> calls)
        : name_(std::move(name)), calls_(std::move(calls)) {}

    void prepareForSegue(ui::Segue& segue) override {
        // Noted before the callback runs, so the entry is there even if onPrepare is empty.
        note("prepare:" + segue.identifier());
        if (onPrepare) onPrepare(segue);
    }
    void viewDidLoad() override { note("viewDidLoad"); }
    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }
    // Counted, not noted, so layout passes do not appear in the expected call lists.
    void viewDidLayoutSubviews() override { ++layouts; }
    // A null parent means the controller is leaving its parent.
    void willMoveToParent(ViewController* parent) override { note(parent ? "willMoveIn" : "willMoveOut"); }
    void didMoveToParent(ViewController* parent) override { note(parent ? "didMoveIn" : "didMoveOut"); }

    // Optional hook, set by a test once it has the launched controller.
    std::function<void(ui::Segue&)> onPrepare;
    int layouts = 0;

private:
    void note(const std::string& call) { calls_->push_back(name_ + "." + call); }

    std::string name_;
    std::shared_ptr<std::vector<std::string>> calls_;
};

// A fresh list for each test.
auto calls() {
    return std::make_shared<std::vector<std::string>>();
}

// A root view with three containers "c.0", "c.1", "c.2".
void threeContainers(ui::ViewController& controller) {
    auto root = std::make_shared<ui::View>(Rect{0, 0, 375, 667});
    for (int i = 0; i < 3; ++i) {
        // Heights of 50, 51 and 52 tell the containers apart, so a child's frame shows which one
        // it fills.
        auto container = std::make_shared<ui::View>(Rect{0, 100.0 * i, 300, 50.0 + i});
        // Embed segues find their container by this test id.
        container->setTestId("c." + std::to_string(i));
        root->addSubview(container);
    }
    controller.setView(root);
}

// The segues are listed b, a, c to show that list order decides, not container order. The modal
// segue takes no part in loading, so no "prepare:modal" is expected.
TEST(UiStoryboard, EmbedSeguesRunInOrderBeforeViewDidLoadAndChildrenAppearWithTheirParent) {
    ui::test::Harness h;
    auto log = calls();
    auto embed = [](const char* id, const char* container) {
        return SegueDescription::embed(id, "child", container);
    };
    // Numbers the children as they are made, so child0 belongs to segue "b" and sits in "c.1".
    int made = 0;
    ui::Storyboard::registerScene(
        "EmbedTest", "root",
        {.make = [log] { return std::make_shared<RecordingController>("root", log); },
         .loadView = threeContainers,
         .segues = {embed("b", "c.1"),
                    embed("a", "c.0"),
                    embed("c", "c.2"),
                    {.identifier = "modal", .destination = "child"}},
         .initial = true});
    ui::Storyboard::registerScene("EmbedTest", "child", {.make = [log, &made] {
                                      return std::make_shared<RecordingController>(
                                          "child" + std::to_string(made++), log);
                                  }});

    auto root = h.launch("EmbedTest");
    // Each embed runs to its end before the next: prepare, willMoveIn, the child's viewDidLoad,
    // didMoveIn. The root's own viewDidLoad comes after all three, so code there can rely on its
    // children. Then the parent goes before its children, with every willAppear ahead of the first
    // didAppear.
    const std::vector<std::string> expected = {
        "root.prepare:b",    "child0.willMoveIn", "child0.viewDidLoad", "child0.didMoveIn",
        "root.prepare:a",    "child1.willMoveIn", "child1.viewDidLoad", "child1.didMoveIn",
        "root.prepare:c",    "child2.willMoveIn", "child2.viewDidLoad", "child2.didMoveIn",
        "root.viewDidLoad",  "root.willAppear",   "child0.willAppear",  "child1.willAppear",
        "child2.willAppear", "root.didAppear",    "child0.didAppear",   "child1.didAppear",
        "child2.didAppear"};
    EXPECT_EQ(*log, expected);
    ASSERT_EQ(root->children().size(), 3u);
    // Each child fills its container and follows its size.
    auto container = h.view("c.2");
    EXPECT_EQ(root->children()[2]->view()->superview(), container);
    // The child takes the container's size but starts at 0, 0, being placed in the container's own
    // coordinates.
    EXPECT_EQ(root->children()[2]->view()->frame(), (Rect{0, 0, 300, 52}));
    // No settle follows: the child's frame changes along with the container's.
    container->setFrame({0, 0, 200, 80});
    EXPECT_EQ(root->children()[2]->view()->frame(), (Rect{0, 0, 200, 80}));
    EXPECT_EQ(root->storyboard()->name(), "EmbedTest");
    // Every layout pass of a controller's view tells it.
    auto* recorder = static_cast<RecordingController*>(root.get());
    // Launching may already have caused layout passes, so the check is on the difference.
    const int layouts = recorder->layouts;
    root->view()->setNeedsLayout();
    h.settle();
    EXPECT_EQ(recorder->layouts, layouts + 1);
}

TEST(UiStoryboard, UnknownNamesAndMissingContainersFailLoudly) {
    ui::test::Harness h;
    ui::Storyboard::registerScene("FailTest", "plain",
                                  {.make = [] { return std::make_shared<ui::ViewController>(); }});
    // The segue names a container that no view has as its test id.
    ui::Storyboard::registerScene("FailTest", "broken",
                                  {.make = [] { return std::make_shared<ui::ViewController>(); },
                                   .segues = {{.identifier = "e",
                                               .kind = SegueDescription::Kind::Embed,
                                               .destination = "plain",
                                               .container = "none"}}});
    auto board = ui::Storyboard::named("FailTest");
    EXPECT_THROW(ui::Storyboard::named("NoSuchStoryboard"), std::out_of_range);
    EXPECT_THROW(board->instantiate("nosuch"), std::out_of_range);
    // Neither scene of this storyboard is marked as the initial one.
    EXPECT_THROW(board->instantiateInitial(), std::out_of_range);
    EXPECT_THROW(board->instantiate("plain")->performSegue("nosuch"), std::invalid_argument);
    // The other exceptions checked here derive from logic_error, so this line would accept them
    // too.
    EXPECT_THROW(board->instantiate("broken")->view(), std::logic_error);
    EXPECT_THROW(ui::Nib::load("NoSuchNib"), std::out_of_range);
}

TEST(UiStoryboard, ModalPushAndCustomSeguesPrepareThenPerform) {
    ui::test::Harness h;
    auto log = calls();
    std::vector<std::string> performed;
    // Four segues lead to the same scene. "custom" carries a function to run, while "empty" is
    // custom without one.
    ui::Storyboard::registerScene(
        "PerformTest", "root",
        {.make = [log] { return std::make_shared<RecordingController>("root", log); },
         .segues = {SegueDescription::modal("modal", "next"),
                    SegueDescription::push("push", "next"),
                    {.identifier = "custom",
                     .kind = SegueDescription::Kind::Custom,
                     .destination = "next",
                     .perform = [&](ui::Segue& segue) { performed.push_back(segue.identifier()); }},
                    {.identifier = "empty", .kind = SegueDescription::Kind::Custom, .destination = "next"}},
         .initial = true});
    ui::Storyboard::registerScene("PerformTest", "next", {.make = [log] {
                                      return std::make_shared<RecordingController>("next", log);
                                  }});
    auto root = std::static_pointer_cast<RecordingController>(h.launch("PerformTest"));
    std::vector<std::shared_ptr<ui::ViewController>> destinations;
    root->onPrepare = [&](ui::Segue& segue) {
        // Keeping the pointers keeps every destination alive, so the comparison of two of them at
        // the end cannot be fooled by a reused address.
        destinations.push_back(segue.destination());
        // The destination as the class the source expects, and none as another.
        EXPECT_EQ(segue.destinationAs<RecordingController>(), segue.destination());
        // Asking for a class the destination is not gives null, not an exception.
        EXPECT_EQ(segue.destinationAs<ui::NavigationController>(), nullptr);
    };

    root->performSegue("custom");
    // A custom segue without a function is still prepared, then does nothing.
    root->performSegue("empty");
    EXPECT_EQ(performed, std::vector<std::string>{"custom"});
    // Custom segues present nothing by themselves.
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // Push without a navigation controller presents.
    root->performSegue("push");
    // The push ran last, so its destination is the last one collected.
    EXPECT_EQ(root->presentedViewController(), destinations.back());
    // Entries 0 and 1 come from "custom" and "empty": each performed segue makes a new controller
    // from the scene.
    EXPECT_NE(destinations[0], destinations[1]);
}

TEST(UiNib, TheFactoryGetsTheOwnerAndTheCallerTakesTheClassItExpects) {
    ui::test::Harness h;
    struct Owner : ui::View {
        std::shared_ptr<ui::Label> outlet;
    };
    ui::Nib::registerNib("OwnerNib", [](ui::Responder* owner) {
        auto label = std::make_shared<ui::Label>();
        // With no owner, or an owner of another class, the cast gives null and the outlet is left
        // alone. The loads below without an owner go this way.
        if (auto* view = dynamic_cast<Owner*>(owner)) view->outlet = label;
        // The order matters to the checks below: loadLast takes the label, and a controller takes
        // the plain view.
        return std::vector<std::shared_ptr<ui::View>>{std::make_shared<ui::View>(), label};
    });
    auto owner = std::make_shared<Owner>();
    auto views = ui::Nib::load("OwnerNib", owner.get());
    ASSERT_EQ(views.size(), 2u);
    // The outlet and the returned view are the same object, not two copies.
    EXPECT_EQ(owner->outlet, views[1]);
    EXPECT_NE(ui::Nib::loadLast<ui::Label>("OwnerNib"), nullptr);
    // The last view is a label, so asking for a button gives null.
    EXPECT_EQ(ui::Nib::loadLast<ui::Button>("OwnerNib"), nullptr);

    // A controller with a nib name takes the first view as its own.
    auto controller = std::make_shared<ui::ViewController>();
    // The name has to be set before view is first asked for, because that is when the nib loads.
    controller->setNibName("OwnerNib");
    EXPECT_EQ(controller->view()->kind(), std::string("View"));
}

TEST(UiViewController, ViewsEnteringAndLeavingTheScreenBringAppearanceCallsOnce) {
    ui::test::Harness h;
    auto log = calls();
    auto parent = std::make_shared<RecordingController>("parent", log);
    // Puts the parent on screen, which brings its own loading and appearance calls. Clearing the
    // log below drops them.
    h.window()->setRootViewController(parent);
    auto child = std::make_shared<RecordingController>("child", log);
    log->clear();

    // Notes only willMoveIn. The matching didMoveToParent is the caller's to send, as below.
    parent->addChild(child);
    // Asking for the child's view loads it, and adding it under a parent that is on screen brings
    // willAppear and didAppear at once.
    parent->view()->addSubview(child->view());
    child->didMoveToParent(parent.get());
    child->view()->removeFromSuperview();
    // Off screen: nothing more.
    parent->view()->removeFromSuperview();
    // The parent is out of the window by now, so its child's view returns without appearance
    // calls, and the log ends with "parent.didDisappear".
    parent->view()->addSubview(child->view());
    EXPECT_EQ(*log, (std::vector<std::string>{"child.willMoveIn", "child.viewDidLoad", "child.willAppear",
                                              "child.didAppear", "child.didMoveIn", "child.willDisappear",
                                              "child.didDisappear", "parent.willDisappear",
                                              "parent.didDisappear"}));
}

TEST(UiViewController, TransitionSwapsChildViewsWithTheirAppearanceCalls) {
    ui::test::Harness h;
    auto log = calls();
    auto parent = std::make_shared<RecordingController>("parent", log);
    h.window()->setRootViewController(parent);
    auto a = std::make_shared<RecordingController>("a", log);
    auto b = std::make_shared<RecordingController>("b", log);
    parent->addChild(a);
    parent->view()->addSubview(a->view());
    // Only the controller is added. Its view is not loaded yet, so "b.viewDidLoad" turns up inside
    // the transition.
    parent->addChild(b);
    log->clear();

    bool finished = false;
    // Even with a duration of 0 the transition has two parts: the views are swapped and the "will"
    // calls sent before it returns, while "b.didAppear" waits for the harness to settle.
    parent->transition(a, b, 0, ui::ViewTransition::CrossDissolve, nullptr,
                       [&](bool done) { finished = done; });
    EXPECT_EQ(b->view()->superview(), parent->view());
    EXPECT_EQ(a->view()->superview(), nullptr);
    EXPECT_EQ(*log, (std::vector<std::string>{"b.viewDidLoad", "a.willDisappear", "b.willAppear"}));
    h.settle();
    EXPECT_TRUE(finished);
    EXPECT_EQ(log->back(), "b.didAppear");
    EXPECT_EQ(a->appearance(), ui::ViewController::Appearance::Disappeared);

    // This controller was not added to the parent with addChild, and a transition to it is
    // refused.
    auto stranger = std::make_shared<ui::ViewController>();
    EXPECT_THROW(parent->transition(b, stranger, 0, ui::ViewTransition::None, nullptr),
                 std::invalid_argument);
}

}  // namespace
