// Waking the views a scene or a nib built: each once, after the whole tree is there, and never the
// views code adds later.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controllers/Nib.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/test/Harness.h"

namespace {

std::vector<std::string>& woken() {
    static std::vector<std::string> ids;
    return ids;
}

// Notes its test id and how many subviews it had when it woke.
class Sleeper : public ui::View {
public:
    explicit Sleeper(const char* testId) { setTestId(testId); }
    void awakeFromNib() override { woken().push_back(testId() + "/" + std::to_string(subviews().size())); }
};

class LateAdder : public ui::ViewController {
public:
    void viewDidLoad() override { view()->addSubview(std::make_shared<Sleeper>("late")); }
};

TEST(AwakeFromNib, EveryViewOfASceneWakesOnceParentsFirstWithItsTreeBuilt) {
    ui::test::Harness h;
    woken().clear();
    ui::Nib::registerNib("SleeperCard", [](ui::Responder*) {
        auto card = std::make_shared<Sleeper>("card");
        card->addSubview(std::make_shared<Sleeper>("card.title"));
        return std::vector<std::shared_ptr<ui::View>>{card};
    });
    ui::Storyboard::registerScene("AwakeTest", "scene",
                                  {.make = [] { return std::make_shared<LateAdder>(); },
                                   .loadView =
                                       [](ui::ViewController& controller) {
                                           auto root = std::make_shared<Sleeper>("root");
                                           root->addSubview(std::make_shared<Sleeper>("root.label"));
                                           // A nib inside the scene wakes as it loads, and not again with the
                                           // scene.
                                           root->addSubview(ui::Nib::load("SleeperCard").front());
                                           controller.setView(root);
                                       },
                                   .segues = {},
                                   .initial = false});

    auto controller = ui::Storyboard::named("AwakeTest")->instantiate("scene");
    controller->view();
    const std::vector<std::string> expected = {"card/1", "card.title/0", "root/2", "root.label/0"};
    EXPECT_EQ(woken(), expected);
    // Loading the view again wakes nothing, and the view added in viewDidLoad never woke.
    controller->view();
    EXPECT_EQ(woken(), expected);
    EXPECT_TRUE(controller->view()->viewWithTestId("late"));
}

}  // namespace
