#pragma once
// A stack of screens shown one at a time below a navigation bar (testIds "navigation.bar",
// "navigation.title" with the top screen's title, "navigation.back" which pops). Pushing slides the
// new screen in from the right over kTransitionDuration, popping slides the top one out.
//
// The screens hear their appearance calls while the navigation controller is on screen: the pushed
// one will/did-appear and the covered one will/did-disappear; a pop tells the popped screen
// will-disappear at once and did-disappear when it is gone. A push or pop during another one's
// animation takes over: every screen still hears each call once. The stack changes at once
// (viewControllers()); a popped screen leaves its parent when its animation ends.
//
// Main thread only. Nothing here throws except std::bad_alloc.

#include <memory>
#include <vector>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Label.h"

namespace ui {

class NavigationController : public ViewController {
public:
    static constexpr double kTransitionDuration = 0.35;
    static constexpr double kBarHeight = 44;

    // Made with std::make_shared; the first screen comes with setViewControllers() or push().
    NavigationController() = default;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    // Replaces the stack without animation (screens in it twice count once).
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers);
    std::shared_ptr<ViewController> topViewController() const;
    // Pushing a screen already in the stack, or none, is ignored (logged).
    void push(std::shared_ptr<ViewController> controller, bool animated);
    // The popped screen; none when only the root is left.
    std::shared_ptr<ViewController> pop(bool animated);
    // The popped screens, bottom first.
    std::vector<std::shared_ptr<ViewController>> popToRoot(bool animated);

    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated);
    Color tintColor() const { return tintColor_; }
    void setTintColor(Color color);
    // Loaded with the view.
    View& navigationBar();

    void loadView() override;

private:
    enum class Direction { Push, Pop };

    Rect contentFrame() const;
    void run(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
             bool animated, Direction direction);
    void transitionEnded(unsigned serial);
    void updateBar();

    std::vector<std::shared_ptr<ViewController>> stack_;
    // Pushed screens not yet told they moved in, popped ones not yet out: the end of the running
    // transition finishes them.
    std::vector<std::shared_ptr<ViewController>> pushing_;
    std::vector<std::shared_ptr<ViewController>> popping_;
    unsigned serial_ = 0;
    bool barHidden_ = false;
    Color tintColor_ = Color::rgb255(0, 122, 255);
    std::shared_ptr<View> bar_;
    std::shared_ptr<Label> title_;
    std::shared_ptr<Button> back_;
};

}  // namespace ui
