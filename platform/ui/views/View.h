#pragma once
// A view of the headless view model: a rectangle in its superview with its drawing attributes (a
// Layer held by value), its subviews, pins, gesture recognisers and touch handlers. Nothing draws:
// the renderer sends the tree to a page (NodeJson.h) and tests read the properties.
//
// Views are made with std::make_shared; a superview owns its subviews, and every back-reference
// (superview, sibling of a pin, recogniser's view) is weak. Each view has a process-unique id()
// that is never reused (the renderer's node id) and a testId (scene builders set "<owner>.<outlet>").
//
// Geometry: frame is in the superview's coordinates, bounds in the view's own (its origin moves the
// content, as a scroll view does); the layer transform does not change either. Converting to or from
// the window means the coordinates of the root of the tree: a Window's own, or for a tree outside
// any window, those in which the root's frame is given.
//
// Layout: setNeedsLayout() marks the view; a layout pass (posted on the main queue once per run-loop
// turn for views in a window) or layoutIfNeeded() calls layoutSubviews() on every marked view, top
// down. The default layoutSubviews() resolves the subviews' pins; subclasses that override it call
// it first. Views without pins follow their superview's size changes by their autoresizing flags.
//
// Main thread only (asserted in debug builds). Hierarchy operations throw std::invalid_argument when
// they would make a cycle; nothing else here throws except std::bad_alloc.

#include <array>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/ui/views/Animation.h"
#include "platform/ui/views/Color.h"
#include "platform/ui/views/Constraint.h"
#include "platform/ui/views/Geometry.h"
#include "platform/ui/views/Layer.h"
#include "platform/ui/views/MainThread.h"
#include "platform/ui/views/Responder.h"

namespace ui {

class GestureRecognizer;
class ImageView;
class ViewController;
class Window;
struct Touch;

namespace detail {
struct AnimationGroup;
}

// Autoresizing flags, for views without pins: the size follows the superview's size change.
enum Autoresizing : unsigned {
    FlexibleWidth = 2,
    FlexibleHeight = 16,
};

// The properties an animation records a transition for. BoundsOrigin is a scroll view's offset.
enum class AnimatedProperty { Frame, Alpha, BackgroundColor, Transform, BoundsOrigin, ViewTransition };

// What a property held when the animation that changes it began: a Rect for the frame, a double for
// alpha, a Color, a LayerTransform, a Point for the bounds origin (nothing for a view transition).
using AnimatedValue = std::variant<std::monostate, Rect, double, Color, LayerTransform, Point>;

// The most recent animation of a view still running, as the renderer replays it: the view may have
// been added in the same step, so the start values go with it.
struct RunningAnimation {
    // The same for every view one animation changes; a new animation has a new one.
    std::uint64_t id = 0;
    Transition transition;
    std::vector<std::pair<AnimatedProperty, AnimatedValue>> from;
};

class View : public Responder, public std::enable_shared_from_this<View> {
public:
    explicit View(const Rect& frame = {});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    std::uint64_t id() const { return id_; }
    // The class kind the renderer draws ("View", "Label", "Button"...).
    virtual const char* kind() const { return "View"; }
    const std::string& testId() const { return testId_; }
    void setTestId(std::string testId);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // This view or the first descendant (depth first, in subview order) with the tag or test id.
    std::shared_ptr<View> viewWithTag(int tag);
    std::shared_ptr<View> viewWithTestId(std::string_view testId);

    // Geometry.
    const Rect& frame() const { return frame_; }
    void setFrame(const Rect& frame);
    Rect bounds() const { return {boundsOrigin_, frame_.size}; }
    // Keeps the centre, as the platform does.
    void setBounds(const Rect& bounds);
    Point center() const { return frame_.center(); }
    void setCenter(Point center);

    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(Color color);
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled);
    bool clipsToBounds() const { return layer_.masksToBounds(); }
    void setClipsToBounds(bool clips) { layer_.setMasksToBounds(clips); }
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    Layer& layer() { return layer_; }
    const Layer& layer() const { return layer_; }

    // Hierarchy. Adding a view that has another superview moves it; adding one of the same
    // superview again moves it to the front.
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // The window at the root of this view's tree, if it is in one (a window is its own).
    std::shared_ptr<Window> window();
    // Whether the view's tree is a window that is shown.
    bool isInVisibleWindow();
    // The controller whose root view this is, if any.
    std::shared_ptr<ViewController> viewController() const { return controller_.lock(); }
    void addSubview(std::shared_ptr<View> view);
    // Adds `view` over the whole of this view's bounds, following its size (flexible width and height).
    void addFillingSubview(std::shared_ptr<View> view);
    // At `index` among the subviews (0 = at the back); past the end adds at the front.
    void insertSubview(std::shared_ptr<View> view, std::size_t index);
    // Just behind `sibling`, which must be a subview (else std::invalid_argument).
    void insertSubviewBelow(std::shared_ptr<View> view, const View& sibling);
    void bringSubviewToFront(const View& view);
    void removeFromSuperview();
    void removeAllSubviews();
    bool isDescendantOf(const View& ancestor) const;

    // Coordinates. `other` nullptr means the window.
    Point convert(Point point, const View* to) const;
    Point convertFrom(Point point, const View* from) const;
    Rect convert(const Rect& rect, const View* to) const;
    Rect convertFrom(const Rect& rect, const View* from) const;
    // Screen coordinates: the window's plus its origin on the screen.
    Point convertToScreen(Point point) const;
    Point convertFromScreen(Point point) const;

    // Layout.
    // The size the view would like within `size`; a plain view keeps its own.
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();
    virtual void layoutSubviews();
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Lays out every marked view of this subtree, after the marked ancestors above it.
    void layoutIfNeeded();

    // Pins `edge` to the same edge of the superview: Leading/Top x/y = superview edge + constant;
    // Trailing/Bottom maxX/maxY = superview edge - constant (the constant is an inset); CenterX/Y
    // offsets the centre. For Width/Height the constant is the fixed size ("H:[v(==320)]").
    std::shared_ptr<Constraint> pin(Edge edge, double constant = 0);
    // Pins `edge` to `targetEdge` of an earlier sibling (or, given the superview, of the superview):
    // Leading/Top = target edge + constant; Trailing/Bottom = target edge - constant (a spacing);
    // Width/Height = target size + constant.
    std::shared_ptr<Constraint> pin(Edge edge, const std::shared_ptr<View>& target, Edge targetEdge,
                                    double constant = 0);
    // "H:|-left-[v]-right-|" and "V:|-top-[v]-bottom-|": top, leading, bottom, trailing in that order.
    std::array<std::shared_ptr<Constraint>, 4> pinEdges(const Insets& insets = {});
    const std::vector<std::shared_ptr<Constraint>>& pins() const { return pins_; }
    void removePin(const Constraint& pin);

    // Touches. The view hit by a window point: see TouchRouter.h for the rules.
    virtual std::shared_ptr<View> hitTest(Point point);
    virtual bool pointInside(Point point) const { return bounds().contains(point); }
    // By default touches go on to the superview, as on the platform's responder chain.
    virtual void touchesBegan(const Touch& touch);
    virtual void touchesMoved(const Touch& touch);
    virtual void touchesEnded(const Touch& touch);
    virtual void touchesCancelled(const Touch& touch);
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const GestureRecognizer& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    // Once a scene or a nib has built its tree (outlets connected, the builder's values set), each
    // view of it is awoken once, parents first: a view that restyles itself from what the builder set
    // (a label taking the application's typeface at the size it was given) does it here. Views added
    // later in code are never awoken.
    virtual void awakeFromNib() {}
    // Awakes this view and every descendant that is not awake yet (scene and nib loading call it).
    void awakeTreeFromNib();

    // An image view of this view's size holding a frozen copy of its subtree, shown even when the view
    // is hidden (the hidden flag is left as it was).
    std::shared_ptr<ImageView> snapshot();

    // The renderer's view of animations: the most recent animation of the view's properties still
    // running, and the running view transition of a container.
    std::optional<RunningAnimation> runningAnimation() const;
    std::optional<Transition> runningViewTransition() const;

    // Adds the fields of this kind of view to its node (see NodeJson.h).
    virtual void describe(nlohmann::json& node) const;

    // Grows with every change of any view's property or of any tree; the renderer compares it.
    static std::uint64_t changeGeneration();

    // The renderer sends only what changed since it last looked. Every change of what a view draws
    // (its node, its list of subviews) marks the view, and each ancestor as having a marked view below
    // it; the renderer clears the marks of the views it looks at.
    bool needsRedraw() const { return needsRedraw_; }
    bool hasRedrawBelow() const { return redrawBelow_; }
    void clearRedrawMarks() { needsRedraw_ = redrawBelow_ = false; }
    // What the view draws changed: its setters call it, and so does whatever changes what it draws
    // from elsewhere (an animation that ended, a table's tint on its checkmarks). It marks the view and
    // counts as a change of the tree, so the renderer's next look sends it.
    void setNeedsRedraw();
    // For a view in no tree that `owner` draws as part of its own node (a button's title label): its
    // changes mark `owner`, which outlives it or calls this again with nullptr first.
    void setDrawnAsPartOf(View* owner) { drawnAsPartOf_ = owner; }

protected:
    // Whether touches may land on this view (its subviews are skipped when not).
    virtual bool acceptsTouches() const { return userInteractionEnabled_; }
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}
    // Sets `field` to `value` and marks the view for redraw, when they differ.
    template <class T, class U>
    void setProperty(T& field, U&& value) {
        assertMainThread();
        if (field == value) return;
        field = std::forward<U>(value);
        setNeedsRedraw();
    }

private:
    friend class Layer;
    friend class Constraint;
    friend class ViewController;
    friend void transition(View&, double, ViewTransition, const std::function<void()>&, AnimationCompletion);
    struct AnimationRecord {
        AnimatedProperty property;
        std::weak_ptr<detail::AnimationGroup> group;
        AnimatedValue start;
    };

    // Before `property` changes: records the change in the running animation, if any.
    void noteAnimatedChange(AnimatedProperty property);
    AnimatedValue animatedValue(AnimatedProperty property) const;
    void attach(std::shared_ptr<View> view, std::size_t index);
    void detachFromSuperview();
    void treeMoved(bool windowChanged);
    void autoresizeSubviews(Size oldSize);
    void layoutSubtree();
    void resolvePins(View& subview);
    void markAncestorsForRedraw();
    Point toRoot(Point point) const;
    Point fromRoot(Point point) const;
    const View& root() const;

    const std::uint64_t id_;
    std::string testId_;
    int tag_ = 0;
    Rect frame_;
    Point boundsOrigin_;
    double alpha_ = 1;
    bool hidden_ = false;
    Color backgroundColor_;
    bool userInteractionEnabled_ = true;
    unsigned autoresizingMask_ = 0;
    bool needsLayout_ = true;
    bool awake_ = false;
    bool needsRedraw_ = false;
    bool redrawBelow_ = false;
    View* drawnAsPartOf_ = nullptr;
    Layer layer_{*this};
    std::weak_ptr<View> superview_;
    std::weak_ptr<ViewController> controller_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<Constraint>> pins_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    std::vector<AnimationRecord> animations_;
};

}  // namespace ui
