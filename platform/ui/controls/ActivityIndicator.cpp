/*
 * Keeps a spinner's state for describe() to report, and derives its visibility from animating_ and
 * hidesWhenStopped_ whenever either is set.
 */
#include "platform/ui/controls/ActivityIndicator.h"

#include <nlohmann/json.hpp>

namespace ui {

ActivityIndicator::ActivityIndicator(Style style)
    : style_(style), color_(style == Style::Gray ? Color::rgb255(128, 128, 128) : Color::white()) {
    setFrame({{0, 0}, sizeThatFits({})});
    setUserInteractionEnabled(false);
    setHidden(true);
}

void ActivityIndicator::startAnimating() {
    setAnimating(true);
}

void ActivityIndicator::stopAnimating() {
    setAnimating(false);
}

void ActivityIndicator::setAnimating(bool animating) {
    setProperty(animating_, animating);
    // With hidesWhenStopped_ off, starting and stopping leave an owner's own setHidden() alone.
    if (hidesWhenStopped_) setHidden(!animating_);
}

void ActivityIndicator::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // Turning the flag off shows a stopped ring at once, even if it was hidden by a direct
    // setHidden().
    setHidden(hides && !animating_);
}

void ActivityIndicator::setColor(Color color) {
    setProperty(color_, color);
}

Size ActivityIndicator::sizeThatFits(Size) const {
    return style_ == Style::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

void ActivityIndicator::describe(nlohmann::json& node) const {
    node["st"] = {{"spin", animating_}};
    node["ring"] = color_.hex();
}

}  // namespace ui
