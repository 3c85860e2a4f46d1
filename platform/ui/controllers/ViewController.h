#pragma once
// A screen: a controller that owns a tree of views, loaded on first use, and hears when that tree
// appears on and leaves the screen. Controllers nest (child containment), present other controllers
// over themselves and perform the segues of their storyboard scene.
//
// Loading: view() loads the view once: loadView() (the scene's builder, the nib named by nibName(),
// or a plain view of the screen's size), wakes the views it built (View::awakeFromNib()), then the
// scene's embed segues in their declared order (each
// instantiates its destination, calls prepareForSegue() and adds the destination as a child filling
// its container view), then viewDidLoad().
//
// Appearance: viewWillAppear/viewDidAppear and viewWillDisappear/viewDidDisappear are called on every
// appearance, in pairs, each exactly once per change: a controller whose view enters a shown window
// appears (when it has no parent, or its parent has appeared), one whose view leaves it disappears;
// containers, presentations and navigation call beginAppearanceTransition/endAppearanceTransition
// around their animations. A parent passes its calls on to the children whose views lie in its own
// view, after its own. Changing direction in the middle of a transition (dismissed while being
// presented) calls only the new "will"; the "did" comes once, when the last transition ends.
//
// Presentation: present() shows a controller over this one in a window of presenter level. Full
// screen covers everything below the status bar (Screen::applicationFrame()): the presenting screen
// (the top-most ancestor of the caller) hears will/did-disappear, and will/did-appear on dismissal.
// A form sheet (a centred sheet of the controller's preferredContentSize over a dimmed screen) and a
// popover leave the presenting screen as it is and call it nothing. Animations last
// kPresentationDuration; completions run after them.
//
// Made with std::make_shared. A controller owns its view, its children and what it presents, and
// keeps its storyboard; parent and presenting controller links are weak. Main thread only. Throws
// std::invalid_argument for a segue identifier the scene does not declare and for a transition between
// controllers that are not children; std::logic_error when an embed segue's container view is missing.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/views/Animation.h"
#include "platform/ui/views/Responder.h"
#include "platform/ui/views/View.h"

namespace ui {

class NavigationController;
class Popover;
class Segue;
class Storyboard;
class Window;
struct SceneDescription;

enum class PresentationStyle { FullScreen, FormSheet, Popover };

// Where a popover presentation points (PresentationStyle::Popover).
struct PopoverSource {
    std::weak_ptr<View> view;
    Rect rect;
    // ArrowDirection flags (Popover.h); 0 means any.
    unsigned arrowDirections = 0;
};

class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
public:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    static constexpr double kPresentationDuration = 0.3;

    ViewController();
    ~ViewController() override;

    // The view, loaded on first use.
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    const std::shared_ptr<View>& viewIfLoaded() const { return view_; }
    // For loadView(): makes `view` this controller's view.
    void setView(std::shared_ptr<View> view);

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    // The nib loadView() uses when the controller has no scene builder.
    const std::string& nibName() const { return nibName_; }
    void setNibName(std::string name) { nibName_ = std::move(name); }
    Size preferredContentSize() const { return preferredContentSize_; }
    void setPreferredContentSize(Size size) { preferredContentSize_ = size; }
    // As a window's root: whether the view fills the whole window, status bar area included, rather
    // than the part below the status bar. Set it before the window shows.
    bool wantsFullScreenLayout() const { return wantsFullScreenLayout_; }
    void setWantsFullScreenLayout(bool wants) { wantsFullScreenLayout_ = wants; }
    Appearance appearance() const { return appearance_; }

    // Child containment. addChild() calls the child's willMoveToParent(this); the caller adds the
    // child's view and then calls its didMoveToParent(this). removeFromParent() calls
    // didMoveToParent(nullptr) after the caller's willMoveToParent(nullptr).
    std::shared_ptr<ViewController> parent() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }
    void addChild(std::shared_ptr<ViewController> child);
    void removeFromParent();
    virtual void willMoveToParent(ViewController* parent) {}
    virtual void didMoveToParent(ViewController* parent) {}
    // Replaces the view of `from` (a child) by that of `to` (a child) in `from`'s superview with a
    // view transition on that superview; both hear their appearance calls when this controller is on
    // screen. `changes` runs inside the transition. The completion runs after the swap, on the main
    // queue, once the duration has passed.
    void transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                    double duration, ViewTransition kind, const std::function<void()>& changes,
                    AnimationCompletion completion = nullptr);
    // The nearest navigation controller among this controller and its ancestors.
    std::shared_ptr<NavigationController> navigationController() const;

    // Appearance, for containers that move their children's views themselves. `appearing` starts an
    // appearance, otherwise a disappearance; end finishes whichever is running.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    // End the transition only when it still runs in that direction: for animations that a later one
    // may have taken over.
    void finishAppearing();
    void finishDisappearing();

    // Storyboards and segues.
    const std::shared_ptr<Storyboard>& storyboard() const { return storyboard_; }
    // Performs the segue the scene declares under `identifier`: instantiates the destination,
    // calls prepareForSegue(), then performs it (modal: present; push: the navigation controller's
    // push, or present when there is none; custom: its own perform).
    void performSegue(const std::string& identifier);
    virtual void prepareForSegue(Segue& segue) {}

    // Presentation.
    PresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(PresentationStyle style) { presentationStyle_ = style; }
    PopoverSource& popoverSource() { return popoverSource_; }
    // Presents `controller` over this screen. Refused (logged, no completion) when this screen
    // already presents one, or when `controller` is already presented or is a child.
    void present(std::shared_ptr<ViewController> controller, bool animated,
                 std::function<void()> completion = nullptr);
    // Dismisses what this screen presents, or, when it presents nothing, this screen itself (with
    // everything presented over it). The completion runs once it is gone, or at once when there is
    // nothing to dismiss.
    void dismiss(bool animated, std::function<void()> completion = nullptr);
    std::shared_ptr<ViewController> presentedViewController() const;
    std::shared_ptr<ViewController> presentingViewController() const;

    // Overridable steps of the life of the view.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    virtual void viewDidLayoutSubviews() {}

private:
    friend class View;
    friend class Window;
    friend class Storyboard;
    struct Presentation;

    // Appears or disappears with its view entering or leaving a shown window.
    void viewMovedToWindow();
    std::vector<std::shared_ptr<ViewController>> childrenOnScreen() const;
    void performEmbedSegues();
    // The controller presentations run from: the top-most ancestor.
    ViewController& presentationContext();
    const ViewController& presentationContext() const;
    void dismissPresented(bool animated, std::function<void()> completion);
    void presentationEnded();

    std::shared_ptr<View> view_;
    bool loading_ = false;
    bool transitionAnimated_ = false;
    std::string title_;
    std::string nibName_;
    Size preferredContentSize_;
    bool wantsFullScreenLayout_ = false;
    Appearance appearance_ = Appearance::Disappeared;
    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::shared_ptr<Storyboard> storyboard_;
    std::shared_ptr<const SceneDescription> scene_;
    PresentationStyle presentationStyle_ = PresentationStyle::FullScreen;
    PopoverSource popoverSource_;
    std::unique_ptr<Presentation> presentation_;
    std::weak_ptr<ViewController> presenting_;
};

}  // namespace ui
