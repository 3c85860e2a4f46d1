/*
 * Keeps the tree of views: geometry, hierarchy, layout, touch routing and the records of animated
 * changes. A parent owns its subviews through shared pointers, and a subview refers to its parent
 * weakly. A geometry setter first notes the change, which marks the view for redraw and saves the
 * old value if an animation is being set up, and then stores the new one; a new size also resizes
 * the subviews and asks for layout. Requests from views in a window are gathered into one pass on
 * the main queue, where active pins become frames. Views must be held by a shared_ptr before they
 * join a tree.
 */
#include "platform/ui/views/View.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/input/GestureRecognizer.h"
#include "platform/ui/input/Touch.h"
#include "platform/ui/views/AnimationGroup.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/MainThread.h"
#include "platform/ui/views/NodeJson.h"
#include "platform/ui/views/Window.h"

namespace ui {

namespace {

// A plain counter is enough because views are made on the main thread; an id is not handed out
// again after its view is gone.
std::uint64_t nextId = 1;
// One counter for all views, raised by each setNeedsRedraw(). Comparing it with an earlier reading
// tells whether a redraw was asked for in between.
std::uint64_t generation = 0;
bool layoutPassPending = false;

// Lays out every window once per run-loop turn in which a view in a window asked for layout.
void scheduleLayoutPass() {
    if (layoutPassPending) return;
    layoutPassPending = true;
    platform::Queue::main().async([] {
        // Cleared before the windows are laid out, so that a request made during the pass posts
        // another pass instead of being lost.
        layoutPassPending = false;
        for (const auto& window : Window::allWindows()) window->layoutIfNeeded();
    });
}

// The value of `edge` of `frame`; lengths for Width and Height.
double edgeValue(const Rect& frame, Edge edge) {
    switch (edge) {
        case Edge::Leading:
            return frame.minX();
        case Edge::Trailing:
            return frame.maxX();
        case Edge::Top:
            return frame.minY();
        case Edge::Bottom:
            return frame.maxY();
        case Edge::Width:
            return frame.size.width;
        case Edge::Height:
            return frame.size.height;
        case Edge::CenterX:
            return frame.midX();
        case Edge::CenterY:
            return frame.midY();
    }
    return 0;
}

// An edge not listed here is resolved on the vertical axis.
bool isHorizontal(Edge edge) {
    return edge == Edge::Leading || edge == Edge::Trailing || edge == Edge::Width || edge == Edge::CenterX;
}

// The pinned values of one axis of a subview.
struct AxisPins {
    // The names serve both axes: on the vertical one, leading holds the top pin and trailing the
    // bottom pin.
    std::optional<double> leading, trailing, size, center;

    bool any() const { return leading || trailing || size || center; }

    // The origin and length the pins give, in the design's order: leading+trailing,
    // leading+size, trailing+size, centre+size, size only; a lone edge keeps the length.
    std::pair<double, double> resolve(double origin, double length) const {
        // Two edges fix the length, and a size pin is then ignored: leading 10 and trailing 110
        // give 100 whatever the size says. Crossed edges give 0, not a negative length.
        if (leading && trailing) {
            length = std::max(0.0, *trailing - *leading);
        } else if (size) {
            length = std::max(0.0, *size);
        }
        // The order of these lines is the precedence. Trailing 200 with length 50 puts the origin
        // at 150; centre 100 with length 40 puts it at 80.
        if (leading) return {*leading, length};
        if (trailing) return {*trailing - length, length};
        if (center) return {*center - length / 2, length};
        return {origin, length};
    }
};

}  // namespace

View::View(const Rect& frame) : id_(nextId++), frame_(frame) {
    assertMainThread();
}

View::~View() {
    assertMainThread();
    // Callers may still hold the constraints that pin() returned, so their back pointer is cleared
    // before this view goes away.
    for (auto& pin : pins_) pin->item_ = nullptr;
}

std::uint64_t View::changeGeneration() {
    return generation;
}

// The counter rises even if the view is already marked. A view drawn as part of another one passes
// the mark on, since the other is what gets redrawn.
void View::setNeedsRedraw() {
    ++generation;
    needsRedraw_ = true;
    markAncestorsForRedraw();
    if (drawnAsPartOf_) drawnAsPartOf_->setNeedsRedraw();
}

// An ancestor already marked had its own ancestors marked with it.
void View::markAncestorsForRedraw() {
    for (auto parent = superview_.lock(); parent && !parent->redrawBelow_; parent = parent->superview_.lock())
        parent->redrawBelow_ = true;
}

void View::setTestId(std::string testId) {
    setProperty(testId_, std::move(testId));
}

// Searches depth first, this view before its subviews, so with duplicate tags the first one in
// that order is found.
std::shared_ptr<View> View::viewWithTag(int tag) {
    if (tag_ == tag) return shared_from_this();
    for (const auto& subview : subviews_) {
        if (auto found = subview->viewWithTag(tag)) return found;
    }
    return nullptr;
}

std::shared_ptr<View> View::viewWithTestId(std::string_view testId) {
    if (testId_ == testId) return shared_from_this();
    for (const auto& subview : subviews_) {
        if (auto found = subview->viewWithTestId(testId)) return found;
    }
    return nullptr;
}

// Geometry and properties.

void View::setFrame(const Rect& frame) {
    assertMainThread();
    // Stopping on an equal frame keeps a layout that changes nothing from marking views for redraw
    // or layout again.
    if (frame == frame_) return;
    const Size oldSize = frame_.size;
    // Must come before the assignment: it reads the current frame as the animation's start value.
    noteAnimatedChange(AnimatedProperty::Frame);
    frame_ = frame;
    // A mere move leaves the subviews alone, as their frames are relative to this view. The
    // resizing runs after the assignment because it compares the new size with the old one.
    if (oldSize != frame.size) {
        autoresizeSubviews(oldSize);
        setNeedsLayout();
    }
}

void View::setBounds(const Rect& bounds) {
    assertMainThread();
    if (bounds.origin != boundsOrigin_) {
        noteAnimatedChange(AnimatedProperty::BoundsOrigin);
        boundsOrigin_ = bounds.origin;
    }
    // The size changes around the centre: frame (0,0,100,50) with bounds of 60 by 30 becomes
    // (20,10,60,30). The bounds origin shifts only the content and never moves the frame.
    const Point center = frame_.center();
    setFrame({center.x - bounds.size.width / 2, center.y - bounds.size.height / 2, bounds.size.width,
              bounds.size.height});
}

void View::setCenter(Point center) {
    setFrame({center.x - frame_.size.width / 2, center.y - frame_.size.height / 2, frame_.size.width,
              frame_.size.height});
}

void View::setAlpha(double alpha) {
    assertMainThread();
    if (alpha == alpha_) return;
    noteAnimatedChange(AnimatedProperty::Alpha);
    alpha_ = alpha;
}

void View::setHidden(bool hidden) {
    setProperty(hidden_, hidden);
}

void View::setBackgroundColor(Color color) {
    assertMainThread();
    if (color == backgroundColor_) return;
    noteAnimatedChange(AnimatedProperty::BackgroundColor);
    backgroundColor_ = color;
}

void View::setUserInteractionEnabled(bool enabled) {
    setProperty(userInteractionEnabled_, enabled);
}

// Hierarchy.

std::shared_ptr<Window> View::window() {
    // Climbs to the topmost view, which is a window only if the tree is in one. Locking
    // weak_from_this() gives null for a view that no shared_ptr owns, where shared_from_this()
    // would throw.
    View* view = this;
    while (auto parent = view->superview_.lock()) view = parent.get();
    return std::dynamic_pointer_cast<Window>(view->weak_from_this().lock());
}

// Only the window's own hidden flag counts; a hidden view or ancestor inside the window does not
// change the answer.
bool View::isInVisibleWindow() {
    auto own = window();
    return own && !own->isHidden();
}

void View::addSubview(std::shared_ptr<View> view) {
    attach(std::move(view), subviews_.size());
}

void View::addFillingSubview(std::shared_ptr<View> view) {
    // Checked here too, because the view is used before attach() can make its own check.
    if (!view) throw std::invalid_argument("addSubview: no view");
    view->setFrame(bounds());
    view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(std::move(view));
}

void View::insertSubview(std::shared_ptr<View> view, std::size_t index) {
    attach(std::move(view), index);
}

void View::insertSubviewBelow(std::shared_ptr<View> view, const View& sibling) {
    if (sibling.superview_.lock().get() != this || &sibling == view.get()) {
        throw std::invalid_argument("insertSubviewBelow: the sibling is not another subview");
    }
    // The view leaves the list before the sibling's index is taken. To put A below C in [A,B,C],
    // the list becomes [B,C] and C is at 1, giving [B,A,C]; counted with A still present, the
    // index would be 2 and A would land in front of C.
    if (view && view->superview_.lock().get() == this) std::erase(subviews_, view);
    auto at =
        std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& s) { return s.get() == &sibling; });
    attach(std::move(view), static_cast<std::size_t>(at - subviews_.begin()));
}

void View::bringSubviewToFront(const View& view) {
    assertMainThread();
    auto at =
        std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& s) { return s.get() == &view; });
    if (at == subviews_.end()) return;
    // Moves the one view to the end and keeps the order of the others: B in [A,B,C,D] gives
    // [A,C,D,B].
    std::rotate(at, at + 1, subviews_.end());
    setNeedsRedraw();
}

// The common path of the add and insert calls. The checks come before any change, so a refused
// view leaves both trees as they were.
void View::attach(std::shared_ptr<View> view, std::size_t index) {
    assertMainThread();
    if (!view) throw std::invalid_argument("addSubview: no view");
    // A cycle would make the walks up to the root endless and keep its views alive through each
    // other.
    if (view.get() == this || isDescendantOf(*view)) {
        throw std::invalid_argument("addSubview: a view cannot contain itself or one of its ancestors");
    }
    // Read before the view leaves its old parent; afterwards the old window could not be found.
    const auto oldWindow = view->window();
    // A view that is already a subview here is only reordered, and the index then counts the list
    // without it.
    if (view->superview_.lock().get() == this) {
        std::erase(subviews_, view);
    } else {
        view->detachFromSuperview();
    }
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    view->superview_ = weak_from_this();
    setNeedsRedraw();
    // Marks the view brought from elsewhere still holds.
    if (view->needsRedraw_ || view->redrawBelow_) view->markAncestorsForRedraw();
    setNeedsLayout();
    // Runs last, so the hooks see the finished tree. A move within one window does not count as a
    // window change.
    view->treeMoved(view->window() != oldWindow);
}

// The parent's list may hold the last reference to this view, so the caller must hold one:
// attach() does through its parameter, removeFromSuperview() through self. The caller also runs
// the hooks.
void View::detachFromSuperview() {
    auto parent = superview_.lock();
    if (!parent) return;
    std::erase_if(parent->subviews_, [&](const auto& s) { return s.get() == this; });
    superview_.reset();
    parent->setNeedsRedraw();
    parent->setNeedsLayout();
}

void View::removeFromSuperview() {
    assertMainThread();
    if (superview_.expired()) return;
    auto self = shared_from_this();
    const auto oldWindow = window();
    detachFromSuperview();
    treeMoved(oldWindow != nullptr);
}

void View::removeAllSubviews() {
    // Iterates over a copy, since each removal shortens subviews_.
    for (auto subview : std::vector(subviews_)) subview->removeFromSuperview();
}

// A view is not its own descendant, which is why attach() tests for that case separately.
bool View::isDescendantOf(const View& ancestor) const {
    for (auto view = superview_.lock(); view; view = view->superview_.lock()) {
        if (view.get() == &ancestor) return true;
    }
    return false;
}

void View::treeMoved(bool windowChanged) {
    auto self = shared_from_this();
    didMoveToSuperview();
    if (!windowChanged) return;
    // Controllers hear of it after every view has, parents first.
    std::vector<std::shared_ptr<ViewController>> controllers;
    // An explicit stack visits the tree parents first. A view's subviews are read after its hook
    // has run, so the walk follows the tree as the hook left it.
    std::vector<std::shared_ptr<View>> pending{self};
    while (!pending.empty()) {
        auto view = std::move(pending.back());
        pending.pop_back();
        view->didMoveToWindow();
        if (auto controller = view->controller_.lock()) controllers.push_back(std::move(controller));
        // Pushed in reverse so that the first subview is popped first.
        pending.insert(pending.end(), view->subviews_.rbegin(), view->subviews_.rend());
    }
    for (const auto& controller : controllers) controller->viewMovedToWindow();
}

// Coordinates.

const View& View::root() const {
    const View* view = this;
    while (auto parent = view->superview_.lock()) view = parent.get();
    return *view;
}

// Each step up adds the frame origin and takes off the bounds origin: (5,5) in a view at (10,20)
// with bounds origin (0,100) is (15,-75) in its parent. The root's own frame is not applied;
// convertToScreen() adds it.
Point View::toRoot(Point point) const {
    const View* view = this;
    while (auto parent = view->superview_.lock()) {
        point = point + view->frame_.origin - view->boundsOrigin_;
        view = parent.get();
    }
    return point;
}

Point View::fromRoot(Point point) const {
    // The recursion reaches the root first and then undoes the steps of toRoot() on the way back
    // down.
    if (auto parent = superview_.lock()) point = parent->fromRoot(point) - frame_.origin + boundsOrigin_;
    return point;
}

Point View::convertToScreen(Point point) const {
    const View& top = root();
    return toRoot(point) + top.frame_.origin - top.boundsOrigin_;
}

Point View::convertFromScreen(Point point) const {
    const View& top = root();
    return fromRoot(point - top.frame_.origin + top.boundsOrigin_);
}

Point View::convert(Point point, const View* to) const {
    // Without a target the result is in the window's coordinates, or in the screen's if the tree
    // has no window. Views in different trees meet in screen coordinates.
    if (!to) return dynamic_cast<const Window*>(&root()) ? toRoot(point) : convertToScreen(point);
    if (&to->root() == &root()) return to->fromRoot(toRoot(point));
    return to->convertFromScreen(convertToScreen(point));
}

Point View::convertFrom(Point point, const View* from) const {
    if (from) return from->convert(point, this);
    return dynamic_cast<const Window*>(&root()) ? fromRoot(point) : convertFromScreen(point);
}

Rect View::convert(const Rect& rect, const View* to) const {
    // Conversion only shifts points, so the size carries over; layer transforms are not taken into
    // account.
    return {convert(rect.origin, to), rect.size};
}

Rect View::convertFrom(const Rect& rect, const View* from) const {
    return {convertFrom(rect.origin, from), rect.size};
}

// Layout.

Size View::sizeThatFits(Size) const {
    return frame_.size;
}

void View::sizeToFit() {
    setFrame({frame_.origin, sizeThatFits(frame_.size)});
}

void View::setNeedsLayout() {
    assertMainThread();
    needsLayout_ = true;
    // Outside a window the flag simply waits. When the tree is attached, the new parent asks for
    // layout, and the pass visits the whole subtree.
    if (window()) scheduleLayoutPass();
}

void View::layoutIfNeeded() {
    assertMainThread();
    View* top = this;
    // Starts at the top of the unbroken run of parents that need layout, because their layout may
    // still change this view's frame.
    for (auto parent = superview_.lock(); parent && parent->needsLayout_;
         parent = parent->superview_.lock()) {
        top = parent.get();
    }
    top->layoutSubtree();
}

void View::layoutSubtree() {
    auto self = weak_from_this().lock();  // alive through layoutSubviews()
    if (needsLayout_) {
        // Cleared before the call, so a request made inside layoutSubviews() stays set for a later
        // pass.
        needsLayout_ = false;
        layoutSubviews();
        if (auto controller = controller_.lock()) controller->viewDidLayoutSubviews();
    }
    // Goes down even if this view needed no layout, since a request is not passed up to the
    // ancestors.
    for (auto subview : std::vector(subviews_)) subview->layoutSubtree();
}

void View::layoutSubviews() {
    for (auto subview : std::vector(subviews_)) resolvePins(*subview);
}

void View::resolvePins(View& subview) {
    AxisPins x, y;
    const Rect own{0, 0, frame_.size.width, frame_.size.height};
    // Pins are gathered per axis first and resolved together; if two active pins set the same
    // slot, the later one wins.
    for (const auto& pin : subview.pins_) {
        if (!pin->isActive()) continue;
        double value = pin->constant();
        if (pin->target() != Constraint::Target::Fixed) {
            Rect reference = own;
            if (pin->target() == Constraint::Target::Sibling) {
                auto sibling = pin->sibling();
                // A pin whose target is gone, or is neither this view nor one of its subviews, is
                // skipped and the other pins still count.
                if (!sibling) continue;
                if (sibling.get() != this) {
                    if (sibling->superview_.lock().get() != this) continue;
                    reference = sibling->frame_;
                }
            }
            const double edge = edgeValue(reference, pin->targetEdge());
            // For trailing and bottom the constant counts inwards: 12 against a trailing edge at
            // 320 gives 308. For the other edges it is added.
            const bool inset = pin->edge() == Edge::Trailing || pin->edge() == Edge::Bottom;
            value = inset ? edge - pin->constant() : edge + pin->constant();
        }
        AxisPins& axis = isHorizontal(pin->edge()) ? x : y;
        switch (pin->edge()) {
            case Edge::Leading:
            case Edge::Top:
                axis.leading = value;
                break;
            case Edge::Trailing:
            case Edge::Bottom:
                axis.trailing = value;
                break;
            case Edge::Width:
            case Edge::Height:
                axis.size = value;
                break;
            case Edge::CenterX:
            case Edge::CenterY:
                axis.center = value;
                break;
        }
    }
    // With no usable pin the frame stays as it was set. With pins on one axis only, resolve()
    // returns the other axis unchanged.
    if (!x.any() && !y.any()) return;
    Rect frame = subview.frame_;
    std::tie(frame.origin.x, frame.size.width) = x.resolve(frame.origin.x, frame.size.width);
    std::tie(frame.origin.y, frame.size.height) = y.resolve(frame.origin.y, frame.size.height);
    subview.setFrame(frame);
}

void View::autoresizeSubviews(Size oldSize) {
    // The subviews take the whole difference: going from 320 to 375 wide gives 55, so a flexible
    // subview of 300 becomes 355.
    const double dw = frame_.size.width - oldSize.width;
    const double dh = frame_.size.height - oldSize.height;
    for (auto subview : std::vector(subviews_)) {
        const unsigned mask = subview->autoresizingMask_;
        const bool pinned = std::any_of(subview->pins_.begin(), subview->pins_.end(),
                                        [](const auto& pin) { return pin->isActive(); });
        // Subviews with an active pin are left to resolvePins(). The mask changes only sizes here,
        // never origins.
        if (pinned || !(mask & (FlexibleWidth | FlexibleHeight))) continue;
        Rect frame = subview->frame_;
        if (mask & FlexibleWidth) frame.size.width = std::max(0.0, frame.size.width + dw);
        if (mask & FlexibleHeight) frame.size.height = std::max(0.0, frame.size.height + dh);
        subview->setFrame(frame);
    }
}

std::shared_ptr<Constraint> View::pin(Edge edge, double constant) {
    // For width and height the constant is the length itself; for other edges it is the distance
    // from the same edge of the superview.
    const bool size = edge == Edge::Width || edge == Edge::Height;
    auto pin = std::make_shared<Constraint>(*this, edge,
                                            size ? Constraint::Target::Fixed : Constraint::Target::Superview,
                                            std::weak_ptr<View>(), edge, constant);
    pins_.push_back(pin);
    pin->changed();
    return pin;
}

std::shared_ptr<Constraint> View::pin(Edge edge, const std::shared_ptr<View>& target, Edge targetEdge,
                                      double constant) {
    if (!target || target.get() == this) throw std::invalid_argument("pin: no other view to pin to");
    auto pin =
        std::make_shared<Constraint>(*this, edge, Constraint::Target::Sibling, target, targetEdge, constant);
    pins_.push_back(pin);
    pin->changed();
    return pin;
}

std::array<std::shared_ptr<Constraint>, 4> View::pinEdges(const Insets& insets) {
    return {pin(Edge::Top, insets.top), pin(Edge::Leading, insets.left), pin(Edge::Bottom, insets.bottom),
            pin(Edge::Trailing, insets.right)};
}

void View::removePin(const Constraint& pin) {
    auto at = std::find_if(pins_.begin(), pins_.end(), [&](const auto& p) { return p.get() == &pin; });
    if (at == pins_.end()) return;
    (*at)->item_ = nullptr;
    pins_.erase(at);
    // Layout runs again without this pin; if no active pin is left, the view keeps its last frame.
    if (auto parent = superview_.lock()) parent->setNeedsLayout();
}

// Touches.

std::shared_ptr<View> View::hitTest(Point point) {
    // The point is in this view's own coordinates. A refusal covers the whole subtree, so a
    // subview cannot be hit where it reaches outside its parent.
    if (hidden_ || alpha_ < 0.01 || !acceptsTouches() || !pointInside(point)) return nullptr;
    // Later subviews lie in front, so they are asked first.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        const auto& subview = *it;
        if (auto hit = subview->hitTest(point - subview->frame_.origin + subview->boundsOrigin_)) return hit;
    }
    return shared_from_this();
}

// Touch events climb the superviews until an override handles them; at the top they are dropped.
// The other three touch methods do the same.
void View::touchesBegan(const Touch& touch) {
    if (auto parent = superview()) parent->touchesBegan(touch);
}

void View::touchesMoved(const Touch& touch) {
    if (auto parent = superview()) parent->touchesMoved(touch);
}

void View::touchesEnded(const Touch& touch) {
    if (auto parent = superview()) parent->touchesEnded(touch);
}

void View::touchesCancelled(const Touch& touch) {
    if (auto parent = superview()) parent->touchesCancelled(touch);
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
    assertMainThread();
    if (!recognizer) return;
    // A recognizer belongs to one view at a time, so it leaves its former owner first. Adding it
    // twice to the same view has no effect.
    if (auto owner = recognizer->view(); owner && owner.get() != this)
        owner->removeGestureRecognizer(*recognizer);
    if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) != recognizers_.end()) return;
    recognizer->view_ = weak_from_this();
    recognizers_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer& recognizer) {
    assertMainThread();
    auto at = std::find_if(recognizers_.begin(), recognizers_.end(),
                           [&](const auto& r) { return r.get() == &recognizer; });
    if (at == recognizers_.end()) return;
    (*at)->view_.reset();
    recognizers_.erase(at);
}

// Snapshots and the renderer.

void View::awakeTreeFromNib() {
    assertMainThread();
    // The flag is set before the hook, so each view wakes once even if the hook calls back into
    // this method.
    if (!awake_) {
        awake_ = true;
        awakeFromNib();
    }
    // A copy: waking may change the tree.
    for (auto subview : std::vector(subviews_)) subview->awakeTreeFromNib();
}

std::shared_ptr<ImageView> View::snapshot() {
    assertMainThread();
    const bool wasHidden = hidden_;
    // The flag is written directly, not through setHidden(), so a snapshot causes no redraw. It
    // has to be clear because nodeJson() leaves out a hidden view's children; both ways out put it
    // back.
    hidden_ = false;
    nlohmann::json node;
    try {
        node = nodeJson(*this);
    } catch (...) {
        hidden_ = wasHidden;
        throw;
    }
    hidden_ = wasHidden;
    // The image stands on its own, so its root node starts at zero instead of at the view's place
    // in its parent.
    node["f"] = {0, 0, frame_.size.width, frame_.size.height};
    return std::make_shared<ImageView>(
        Image::snapshot(std::make_shared<const nlohmann::json>(std::move(node)), frame_.size));
}

void View::describe(nlohmann::json&) const {}

// To be called before the new value is stored, as the start value is read from the current one. A
// further change in the same group keeps the first start value.
void View::noteAnimatedChange(AnimatedProperty property) {
    setNeedsRedraw();
    auto group = detail::currentAnimation();
    auto record = std::find_if(animations_.begin(), animations_.end(),
                               [&](const auto& r) { return r.property == property; });
    if (!group) {
        // A change made outside an animation takes effect at once, so the property's record no
        // longer applies.
        if (record != animations_.end()) animations_.erase(record);
        return;
    }
    if (record == animations_.end()) {
        animations_.push_back({property, group, animatedValue(property)});
    } else if (auto earlier = record->group.lock(); earlier != group) {
        // A new group takes the property over: the earlier one is interrupted if it still exists,
        // and the current value becomes the new start.
        if (earlier) detail::interrupt(earlier);
        record->group = group;
        record->start = animatedValue(property);
    }
    group->addView(*this);
}

AnimatedValue View::animatedValue(AnimatedProperty property) const {
    switch (property) {
        case AnimatedProperty::Frame:
            return frame_;
        case AnimatedProperty::Alpha:
            return alpha_;
        case AnimatedProperty::BackgroundColor:
            return backgroundColor_;
        case AnimatedProperty::Transform:
            return layer_.transform();
        case AnimatedProperty::BoundsOrigin:
            return boundsOrigin_;
        case AnimatedProperty::ViewTransition:
            break;
    }
    // A view transition has no single value to start from, so its record holds an empty one.
    return std::monostate();
}

std::optional<RunningAnimation> View::runningAnimation() const {
    std::shared_ptr<detail::AnimationGroup> latest;
    for (const auto& record : animations_) {
        if (record.property == AnimatedProperty::ViewTransition) continue;
        auto group = record.group.lock();
        // The highest sequence wins. If the frame moves in group 5 and alpha in group 8, the
        // result has id 8 and only alpha among its start values.
        if (group && !group->ended && (!latest || group->sequence > latest->sequence)) latest = group;
    }
    if (!latest) return std::nullopt;
    RunningAnimation running{latest->sequence, latest->transition, {}};
    for (const auto& record : animations_) {
        if (record.group.lock() == latest) running.from.emplace_back(record.property, record.start);
    }
    return running;
}

// Kept apart from runningAnimation(), which skips these records, so a view can report both at
// once.
std::optional<Transition> View::runningViewTransition() const {
    for (const auto& record : animations_) {
        if (record.property != AnimatedProperty::ViewTransition) continue;
        auto group = record.group.lock();
        if (group && !group->ended) return group->transition;
    }
    return std::nullopt;
}

}  // namespace ui
