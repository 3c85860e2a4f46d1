/*
 * Keeps one table of storyboards by name for the whole process and makes controllers from their
 * scenes. registerScene() creates a board the first time its name is used, so it must run before
 * named() can find that board. instantiate() runs the scene's factory and ties the new controller
 * to its board and scene, which view loading and segues read later.
 */
#include "platform/ui/controllers/Storyboard.h"

#include <stdexcept>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/MainThread.h"

namespace ui {

namespace {

// Built on the first call, so the table exists however early a scene is registered.
std::map<std::string, std::shared_ptr<Storyboard>, std::less<>>& storyboards() {
    static std::map<std::string, std::shared_ptr<Storyboard>, std::less<>> all;
    return all;
}

}  // namespace

void Storyboard::registerScene(const std::string& storyboard, const std::string& identifier,
                               SceneDescription scene) {
    assertMainThread();
    if (!scene.make) throw std::invalid_argument("the scene '" + identifier + "' has no controller to make");
    auto& board = storyboards()[storyboard];
    if (!board) board = std::make_shared<Storyboard>(storyboard);
    // The last scene registered as initial wins.
    if (scene.initial) board->initial_ = identifier;
    // Controllers share the description by pointer, so those already made keep the old one when a
    // scene is replaced.
    board->scenes_[identifier] = std::make_shared<const SceneDescription>(std::move(scene));
}

std::shared_ptr<Storyboard> Storyboard::named(const std::string& name) {
    assertMainThread();
    auto found = storyboards().find(name);
    if (found == storyboards().end()) throw std::out_of_range("no storyboard named '" + name + "'");
    return found->second;
}

std::shared_ptr<ViewController> Storyboard::instantiate(const std::string& identifier) {
    assertMainThread();
    auto found = scenes_.find(identifier);
    if (found == scenes_.end()) {
        throw std::out_of_range("the storyboard '" + name_ + "' has no scene '" + identifier + "'");
    }
    auto controller = found->second->make();
    if (!controller) throw std::logic_error("the scene '" + identifier + "' made no controller");
    // Set after make() returns, so the controller's constructor has no storyboard yet.
    controller->storyboard_ = shared_from_this();
    controller->scene_ = found->second;
    return controller;
}

std::shared_ptr<ViewController> Storyboard::instantiateInitial() {
    if (initial_.empty()) throw std::out_of_range("the storyboard '" + name_ + "' has no initial scene");
    return instantiate(initial_);
}

}  // namespace ui
