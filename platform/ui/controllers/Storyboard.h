#pragma once
// Storyboards: scenes registered in code under a storyboard name and an identifier, instantiated by
// identifier. Each library registers its scenes from an explicit registerScenes() that the
// executable (or test) calls; nothing registers itself at static initialisation. Registering an
// identifier again replaces the scene.
//
//     ui::Storyboard::registerScene("Settings", "ZKIFormSheetViewController",
//         {.make = [] { return std::make_shared<FormSheetFrame>(); },
//          .segues = {{.identifier = "embedContent", .kind = ui::SegueDescription::Kind::Embed,
//                      .destination = "content", .container = "formSheet.contentView"}}});
//     auto frame = ui::Storyboard::named("Settings")->instantiate("ZKIFormSheetViewController");
//
// An unknown storyboard or identifier throws std::out_of_range: a scene that is not registered is a
// fault of the program, and tests fail on it. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controllers/Segue.h"

namespace ui {

class ViewController;

struct SceneDescription {
    std::function<std::shared_ptr<ViewController>()> make;
    // Builds the controller's view (ViewController::setView); none leaves loadView() to the class.
    std::function<void(ViewController&)> loadView;
    // In the order the scene declares them: embed segues run in this order.
    std::vector<SegueDescription> segues;
    // The storyboard's initial scene.
    bool initial = false;
};

class Storyboard : public std::enable_shared_from_this<Storyboard> {
public:
    static void registerScene(const std::string& storyboard, const std::string& identifier,
                              SceneDescription scene);
    // A scene of no segues whose controller, a new T, builds its own view (T::loadView()).
    template <class T>
    static void registerControllerScene(const std::string& storyboard, const std::string& identifier) {
        registerScene(storyboard, identifier,
                      {.make = [] { return std::make_shared<T>(); },
                       .loadView = nullptr,
                       .segues = {},
                       .initial = false});
    }
    static std::shared_ptr<Storyboard> named(const std::string& name);

    const std::string& name() const { return name_; }
    std::shared_ptr<ViewController> instantiate(const std::string& identifier);
    std::shared_ptr<ViewController> instantiateInitial();

    explicit Storyboard(std::string name) : name_(std::move(name)) {}

private:
    std::string name_;
    std::map<std::string, std::shared_ptr<const SceneDescription>, std::less<>> scenes_;
    std::string initial_;
};

}  // namespace ui
