#pragma once
// A pin: one edge or size of a view tied to an edge of its superview or of an earlier sibling, plus
// a constant. Screens keep the pins they change as their constraint outlets; setting the constant
// marks the superview for layout, so a layoutIfNeeded() (inside an animation, to animate it) moves
// the view. There is no solver: the superview's layoutSubviews() resolves each subview's pins per
// axis (see View::pin()).
//
// Main thread only.

#include <memory>
#include <string>

namespace ui {

class View;

enum class Edge { Leading, Trailing, Top, Bottom, Width, Height, CenterX, CenterY };

// The platform's standard spacing between a view and its neighbour or its superview's edge.
inline constexpr double kStandardSpacing = 8;

class Constraint {
public:
    enum class Target { Superview, Sibling, Fixed };

    Constraint(View& item, Edge edge, Target target, std::weak_ptr<View> sibling, Edge targetEdge,
               double constant);

    Edge edge() const { return edge_; }
    Target target() const { return target_; }
    Edge targetEdge() const { return targetEdge_; }
    // The sibling a Target::Sibling pin refers to; none once it is gone.
    std::shared_ptr<View> sibling() const { return sibling_.lock(); }

    double constant() const { return constant_; }
    void setConstant(double constant);
    // An inactive pin is ignored by layout.
    bool isActive() const { return active_; }
    void setActive(bool active);

    // A name for tests and scripts ("main.playerTopSpace").
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }

private:
    friend class View;
    void changed();

    // Cleared by the item's destructor: a screen may keep a pin longer than its view.
    View* item_;
    Edge edge_;
    Target target_;
    std::weak_ptr<View> sibling_;
    Edge targetEdge_;
    double constant_;
    bool active_ = true;
    std::string identifier_;
};

}  // namespace ui
