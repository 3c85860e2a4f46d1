#include "app/AppScenes.h"

#include "platform/ui/app/Version.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Label.h"

namespace app {

namespace {

void loadPlaceholderRoot(ui::ViewController& controller) {
    // Laid out at the smallest phone's size; the window stretches it, and the title with it.
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 568});
    root->setTestId("root");
    root->setBackgroundColor(ui::Color::rgb255(244, 244, 247));
    auto title = std::make_shared<ui::Label>(ui::Rect{20, 60, 280, 30});
    title->setTestId("root.title");
    title->setText("Orbelin");
    title->setFont({"OpenSans-Regular", 22});
    title->setTextColor(ui::Color::rgb255(51, 51, 51));
    title->setAlignment(ui::TextAlignment::Center);
    title->setAutoresizingMask(ui::FlexibleWidth);
    root->addSubview(title);
    controller.setView(root);
}

}  // namespace

void registerAppScenes() {
    for (const char* storyboard : {"Main_iPhone", "Main_iPad"}) {
        ui::Storyboard::registerScene(storyboard, "root",
                                      {.make = [] { return std::make_shared<ui::ViewController>(); },
                                       .loadView = loadPlaceholderRoot,
                                       .segues = {},
                                       .initial = true});
    }
}

std::string mainStoryboardName() {
    return Version::isIpad() ? "Main_iPad" : "Main_iPhone";
}

}  // namespace app
