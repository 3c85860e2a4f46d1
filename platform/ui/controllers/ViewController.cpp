/*
 * Runs a controller's life: loading its view, nesting children, passing appearance calls down and
 * presenting other controllers. The begin and end calls move appearance_ through its states, while
 * presentation_, held by the top-most ancestor, lasts from present() to presentationEnded().
 * Animated work is split: a begin call before the animation, and a finish call in its completion
 * that does nothing if the direction has changed since. The completions built here hold
 * controllers weakly, so a pending animation does not keep a screen alive.
 */
#include "platform/ui/controllers/ViewController.h"

#include <algorithm>
#include <stdexcept>

#include "platform/Log.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Nib.h"
#include "platform/ui/controllers/Popover.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/views/MainThread.h"
#include "platform/ui/views/Window.h"

namespace ui {

ViewController::ViewController() {
    assertMainThread();
}

ViewController::~ViewController() {
    assertMainThread();
    // Others may still hold the view after the controller is gone, so its link back is cleared.
    if (view_) view_->controller_.reset();
}

// The view.

std::shared_ptr<View> ViewController::view() {
    assertMainThread();
    // A call made while loading gets whatever is set so far, possibly null, instead of starting a
    // second load.
    if (view_ || loading_) return view_;
    loading_ = true;
    // Resets the flag also when loadView() or an embed segue throws; if no view was set by then,
    // the next call can try again.
    struct Loaded {
        bool& loading;
        ~Loaded() { loading = false; }
    } loaded{loading_};
    loadView();
    // An override that set no view falls back to the base version, so view_ is set for the steps
    // below.
    if (!view_) ViewController::loadView();
    view_->awakeTreeFromNib();
    // Runs once the containers exist, and before viewDidLoad() so that a subclass finds its
    // children in place there.
    performEmbedSegues();
    loading_ = false;
    viewDidLoad();
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
    assertMainThread();
    if (view_) view_->controller_.reset();
    view_ = std::move(view);
    // weak_from_this() is empty until a shared_ptr owns the controller, so a view set in a
    // constructor would get no link.
    if (view_) view_->controller_ = weak_from_this();
}

// Tries the scene's builder, then the nib, then a plain view. A builder that sets no view, or a
// nib that yields none, falls through to the next.
void ViewController::loadView() {
    if (scene_ && scene_->loadView) {
        scene_->loadView(*this);
        if (view_) return;
    }
    if (!nibName_.empty()) {
        for (auto& view : Nib::load(nibName_, this)) {
            if (!view) continue;
            // The first non-null view of the nib becomes the controller's; the loop ends there.
            setView(std::move(view));
            return;
        }
    }
    auto plain = std::make_shared<View>(Screen::main().bounds());
    plain->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    setView(std::move(plain));
}

void ViewController::performEmbedSegues() {
    // Storyboard::instantiate() sets scene_ and storyboard_ together, so this check covers both.
    if (!scene_) return;
    for (const auto& description : scene_->segues) {
        if (description.kind != SegueDescription::Kind::Embed) continue;
        auto container = description.container.empty() ? view_ : view_->viewWithTestId(description.container);
        if (!container) {
            throw std::logic_error("the segue '" + description.identifier + "' has no container view '" +
                                   description.container + "'");
        }
        Segue segue(description, shared_from_this(), storyboard_->instantiate(description.destination));
        prepareForSegue(segue);
        const auto& child = segue.destination();
        // addChild() sends willMoveToParent() before child->view() loads the child, and
        // didMoveToParent() follows once the view is in place. Loading the child runs its own
        // embed segues, so nested scenes are complete before the next segue here starts.
        addChild(child);
        container->addFillingSubview(child->view());
        child->didMoveToParent(this);
    }
}

void ViewController::performSegue(const std::string& identifier) {
    assertMainThread();
    const SegueDescription* description = nullptr;
    if (scene_) {
        for (const auto& candidate : scene_->segues) {
            // The loop does not stop at a match, so the last one declared wins: with a push and
            // then a modal both named "showTime", the modal runs.
            if (candidate.identifier == identifier && candidate.kind != SegueDescription::Kind::Embed)
                description = &candidate;
        }
    }
    // An embed segue's identifier ends here too, since the loop passes over that kind.
    if (!description || !storyboard_)
        throw std::invalid_argument("no segue named '" + identifier + "' to perform");
    Segue segue(*description, shared_from_this(), storyboard_->instantiate(description->destination));
    prepareForSegue(segue);
    segue.perform();
}

// Containment.

void ViewController::addChild(std::shared_ptr<ViewController> child) {
    assertMainThread();
    // Adding a present child again keeps its place in children_ and sends it no second
    // willMoveToParent().
    if (!child || child.get() == this || child->parent_.lock().get() == this) return;
    child->willMoveToParent(this);
    // The old parent lets go directly, so a child that changes parents hears no
    // didMoveToParent(nullptr) in between.
    if (auto old = child->parent_.lock()) std::erase(old->children_, child);
    child->parent_ = weak_from_this();
    children_.push_back(std::move(child));
}

void ViewController::removeFromParent() {
    assertMainThread();
    auto parent = parent_.lock();
    if (!parent) return;
    // children_ may hold the last reference; without this one the erase could destroy the
    // controller in the middle of the method.
    auto self = shared_from_this();
    std::erase(parent->children_, self);
    // Cleared before the hook, so parent() is already null inside didMoveToParent(nullptr).
    parent_.reset();
    didMoveToParent(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    for (auto controller = std::const_pointer_cast<ViewController>(shared_from_this()); controller;
         controller = controller->parent()) {
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(controller)) return navigation;
    }
    return nullptr;
}

void ViewController::transition(const std::shared_ptr<ViewController>& from,
                                const std::shared_ptr<ViewController>& to, double duration,
                                ViewTransition kind, const std::function<void()>& changes,
                                AnimationCompletion completion) {
    assertMainThread();
    auto isChild = [this](const auto& controller) {
        return controller && controller->parent_.lock().get() == this;
    };
    if (!isChild(from) || !isChild(to) || from == to) {
        throw std::invalid_argument("transition: both controllers must be distinct children");
    }
    auto container = from->view()->superview();
    if (!container) throw std::invalid_argument("transition: the first controller's view is in no superview");
    auto toView = to->view();
    auto fromView = from->view();
    // Read once and captured below, so the finish calls match the begin calls even if this
    // controller leaves the screen meanwhile.
    const bool onScreen = appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing;
    // Both transitions begin before the views move. viewMovedToWindow() ignores a controller in
    // transition, so the swap itself adds no second set of calls.
    if (onScreen) {
        from->beginAppearanceTransition(false, duration > 0);
        to->beginAppearanceTransition(true, duration > 0);
    }
    ui::transition(
        *container, duration, kind,
        [&] {
            container->addSubview(toView);
            fromView->removeFromSuperview();
            if (changes) changes();
        },
        [weakFrom = std::weak_ptr(from), weakTo = std::weak_ptr(to), onScreen,
         completion = std::move(completion)](bool finished) {
            if (onScreen) {
                // Either controller may be gone by now, or have turned back; the finish calls then
                // leave it alone.
                if (auto old = weakFrom.lock()) old->finishDisappearing();
                if (auto current = weakTo.lock()) current->finishAppearing();
            }
            if (completion) completion(finished);
        });
}

// Appearance.

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    assertMainThread();
    // Keeps the controller alive if a hook drops the last outside reference.
    auto self = shared_from_this();
    if (appearing) {
        // Only a change of direction passes. Begin appearing, begin disappearing, end gives
        // viewWillAppear, viewWillDisappear, viewDidDisappear, with no viewDidAppear.
        if (appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared) return;
        // Loads the view first, so viewDidLoad() comes before viewWillAppear().
        view();
        appearance_ = Appearance::Appearing;
        transitionAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappearing || appearance_ == Appearance::Disappeared) return;
        appearance_ = Appearance::Disappearing;
        transitionAnimated_ = animated;
        viewWillDisappear(animated);
    }
    // childrenOnScreen() returns a new list, so hooks may add or remove children during the loop.
    for (const auto& child : childrenOnScreen()) child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    assertMainThread();
    auto self = shared_from_this();
    if (appearance_ == Appearance::Appearing) {
        // The state changes before the hook, which therefore sees the final appearance() and may
        // begin a new transition.
        appearance_ = Appearance::Appeared;
        viewDidAppear(transitionAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(transitionAnimated_);
    } else {
        return;
    }
    // Every child still in a transition ends with its parent, also one whose view left meanwhile.
    for (auto child : std::vector(children_)) {
        if (child->appearance_ == Appearance::Appearing || child->appearance_ == Appearance::Disappearing) {
            child->endAppearanceTransition();
        }
    }
}

void ViewController::finishAppearing() {
    // When a dismissal overtakes a presentation, the state is Disappearing as the presentation's
    // completion runs, and the end is left to the dismissal.
    if (appearance_ == Appearance::Appearing) endAppearanceTransition();
}

void ViewController::finishDisappearing() {
    if (appearance_ == Appearance::Disappearing) endAppearanceTransition();
}

std::vector<std::shared_ptr<ViewController>> ViewController::childrenOnScreen() const {
    std::vector<std::shared_ptr<ViewController>> shown;
    if (!view_) return shown;
    for (const auto& child : children_) {
        // Reads view_ rather than calling view(), so asking does not load a child's view.
        if (child->view_ && child->view_->isDescendantOf(*view_)) shown.push_back(child);
    }
    return shown;
}

void ViewController::viewMovedToWindow() {
    // Whoever began a running transition also ends it, so the view's moves during it are ignored.
    if (!view_ || appearance_ == Appearance::Appearing || appearance_ == Appearance::Disappearing) return;
    const bool shown = view_->isInVisibleWindow();
    // Nothing changed on screen, as when a view moves from one visible window to another.
    if (shown == (appearance_ == Appearance::Appeared)) return;
    // A child appears with its parent, which passes the calls on.
    auto parent = parent_.lock();
    if (shown && parent && parent->appearance_ != Appearance::Appeared) return;
    beginAppearanceTransition(shown, false);
    endAppearanceTransition();
}

// Presentation.

struct ViewController::Presentation {
    // The strong link that keeps the presented controller alive while it is shown.
    std::shared_ptr<ViewController> presented;
    PresentationStyle style = PresentationStyle::FullScreen;
    // Stays null for a popover, which presentationEnded() relies on.
    std::shared_ptr<Window> window;
    std::shared_ptr<View> dim;
    std::shared_ptr<Popover> popover;
    // Where the presented view rests and where it comes from and goes to.
    Rect shown;
    Rect hidden;
    // A full-screen presentation over a screen that was on screen: it disappears and comes back.
    bool coversPresenter = false;
    bool dismissing = false;
    // Filled by each dismissal call that brings a completion, and run in that order.
    std::vector<std::function<void()>> dismissCompletions;
};

// Climbing to the top makes a whole tree of controllers share one presentation: a child cannot
// present while its ancestor already does.
ViewController& ViewController::presentationContext() {
    ViewController* context = this;
    while (auto parent = context->parent_.lock()) context = parent.get();
    return *context;
}

const ViewController& ViewController::presentationContext() const {
    return const_cast<ViewController*>(this)->presentationContext();
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const {
    const auto& presentation = presentationContext().presentation_;
    return presentation ? presentation->presented : nullptr;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    return presentationContext().presenting_.lock();
}

namespace {

constexpr double kPresentationDimAlpha = 0.4;
// Used when the preferred width or height is not positive.
constexpr Size kFormSheetSize{540, 620};

}  // namespace

void ViewController::present(std::shared_ptr<ViewController> controller, bool animated,
                             std::function<void()> completion) {
    assertMainThread();
    ViewController& context = presentationContext();
    if (!controller || context.presentation_ || !controller->presenting_.expired() || controller->parent() ||
        controller.get() == &context) {
        platform::log(
            "ui: a presentation was refused: the screen presents another, or the controller is in use");
        return;
    }
    auto presentation = std::make_unique<Presentation>();
    presentation->presented = controller;
    presentation->style = controller->presentationStyle_;
    controller->presenting_ = context.weak_from_this();
    // Moving the unique_ptr leaves the object where it is, so `p` stays valid. Storing it before
    // any hook runs means a present() made from viewWillDisappear() is refused.
    Presentation& p = *presentation;
    context.presentation_ = std::move(presentation);

    if (p.style == PresentationStyle::Popover) {
        const PopoverSource& source = controller->popoverSource_;
        auto sourceView = source.view.lock();
        // With the source view gone, the same rectangle is read in the presenting screen's
        // coordinates.
        if (!sourceView) sourceView = context.view();
        p.popover = std::make_shared<Popover>(controller);
        // Runs after an outside tap as well as after dismiss(), so both end in
        // presentationEnded(). The link is weak because the presenter owns the popover through its
        // presentation, and a strong one would form a cycle.
        p.popover->setDismissHandler([weakContext = context.weak_from_this()] {
            if (auto presenter = weakContext.lock()) presenter->presentationEnded();
        });
        p.popover->presentFromRect(source.rect, *sourceView, source.arrowDirections, animated,
                                   std::move(completion));
        return;
    }

    const Rect screen = Screen::main().bounds();
    p.shown = Screen::main().applicationFrame();
    if (p.style == PresentationStyle::FormSheet) {
        Size size = controller->preferredContentSize_;
        if (size.width <= 0 || size.height <= 0) size = kFormSheetSize;
        // Keeps the sheet within the screen. On a 768 x 1024 screen the default 540 x 620 sheet
        // lands at x = 114, y = 202.
        size = {std::min(size.width, screen.size.width), std::min(size.height, screen.size.height)};
        p.shown = {(screen.size.width - size.width) / 2, (screen.size.height - size.height) / 2, size.width,
                   size.height};
    }
    // Moves the top edge to the screen's bottom: from y = 202 on a screen 1024 high, the offset is
    // 822 and the view starts at 1024.
    p.hidden = p.shown.offsetBy(0, screen.size.height - p.shown.minY());
    // Remembered for the dismissal, which brings back only a presenter that this presentation sent
    // away.
    p.coversPresenter =
        p.style == PresentationStyle::FullScreen &&
        (context.appearance_ == Appearance::Appeared || context.appearance_ == Appearance::Appearing);
    if (p.coversPresenter) context.beginAppearanceTransition(false, animated);
    // Also loads the view. It has to come before the view enters the visible window, or
    // viewMovedToWindow() would report an appearance of its own.
    controller->beginAppearanceTransition(true, animated);

    p.window = std::make_shared<Window>(screen, Window::Level::Presenter);
    if (p.style == PresentationStyle::FormSheet) {
        p.dim = std::make_shared<View>();
        p.dim->setTestId("presentation.dim");
        p.dim->setBackgroundColor(Color{0, 0, 0, kPresentationDimAlpha});
        p.dim->setAlpha(animated ? 0 : 1);
        p.window->addFillingSubview(p.dim);
    }
    auto view = controller->view();
    // Placed before the window shows, so an animated view is not seen at rest before it slides in.
    view->setFrame(animated ? p.hidden : p.shown);
    p.window->addSubview(view);
    p.window->makeVisible();

    auto done = [weakContext = context.weak_from_this(), weakPresented = std::weak_ptr(controller),
                 covers = p.coversPresenter, completion = std::move(completion)](bool) {
        // Does nothing when a dismissal has begun meanwhile; the caller's completion below still
        // runs.
        if (auto presented = weakPresented.lock()) presented->finishAppearing();
        if (auto presenter = weakContext.lock(); presenter && covers) presenter->finishDisappearing();
        if (completion) completion();
    };
    if (!animated) return done(true);
    animate(
        kPresentationDuration,
        [&] {
            view->setFrame(p.shown);
            if (p.dim) p.dim->setAlpha(1);
        },
        std::move(done));
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
    assertMainThread();
    ViewController& context = presentationContext();
    // Called on a child, this works for its whole tree: first what the top-most ancestor presents,
    // else that ancestor itself.
    if (context.presentation_) return context.dismissPresented(animated, std::move(completion));
    if (auto presenter = context.presenting_.lock())
        return presenter->dismissPresented(animated, std::move(completion));
    if (completion) completion();
}

void ViewController::dismissPresented(bool animated, std::function<void()> completion) {
    // Runs on the presenting controller and needs presentation_ to be set; its callers check that
    // first.
    Presentation& p = *presentation_;
    // Queued before the check below, so a second dismiss() during the animation starts nothing new
    // but still has its completion run.
    if (completion) p.dismissCompletions.push_back(std::move(completion));
    if (p.dismissing) return;
    p.dismissing = true;
    auto self = shared_from_this();
    // Hooks run from here on, so the controller is held for the rest of the method.
    auto presented = p.presented;
    // Whatever the presented screen presents goes first, at once.
    if (presented->presentation_) presented->dismissPresented(false, nullptr);
    // The popover reports back through its dismiss handler, which calls presentationEnded().
    if (p.popover) return p.popover->dismiss(animated);

    presented->beginAppearanceTransition(false, animated);
    // A presenter still disappearing turns round here and hears only viewWillAppear().
    if (p.coversPresenter) beginAppearanceTransition(true, animated);
    auto ended = [weakSelf = weak_from_this()](bool) {
        if (auto presenter = weakSelf.lock()) presenter->presentationEnded();
    };
    if (!animated) return ended(true);
    auto view = presented->view();
    animate(
        kPresentationDuration,
        [&] {
            view->setFrame(p.hidden);
            if (p.dim) p.dim->setAlpha(0);
        },
        std::move(ended));
}

void ViewController::presentationEnded() {
    // A second end for the same presentation finds nothing left to do.
    if (!presentation_) return;
    auto self = shared_from_this();
    // Taken out first, so hooks and completions below may present again, and the list of
    // completions being run stays untouched by that.
    auto p = std::move(presentation_);
    // The view leaves while its controller is still Disappearing, so viewMovedToWindow() stays
    // silent and viewDidDisappear() comes once, from the next line.
    if (p->window) p->presented->view()->removeFromSuperview();
    p->presented->finishDisappearing();
    // Cleared after viewDidDisappear(), which can still ask who presented it; from here on the
    // controller may be presented again.
    p->presented->presenting_.reset();
    if (p->coversPresenter) finishAppearing();
    p->window.reset();
    // Last, when the window is released and both controllers have heard their final calls.
    for (const auto& completion : p->dismissCompletions) completion();
}

}  // namespace ui
