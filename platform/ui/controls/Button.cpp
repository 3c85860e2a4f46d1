/*
 * Keeps titles, title colours, images and background images in one map each, keyed by the
 * control's state flags. The setters share setForState() and the getters forState(), so the redraw
 * rule and the fallback rule each live in one place. Measuring and describing use the values for
 * the state that holds at that moment, with the font taken from the title label.
 */
#include "platform/ui/controls/Button.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/ui/resources/TextMetrics.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/MainThread.h"

namespace ui {

Button::Button(const Rect& frame) : Control(frame), titleLabel_(std::make_shared<Label>()) {
    titleLabel_->setTextColor(Color::white());
    titleLabel_->setAlignment(TextAlignment::Center);
    // The node shows the title in the label's font and colour.
    titleLabel_->setDrawnAsPartOf(this);
}

Button::~Button() {
    // The label is held by a shared_ptr and could outlive the button, so its link back is undone
    // here.
    titleLabel_->setDrawnAsPartOf(nullptr);
}

template <class T>
void Button::setForState(std::map<unsigned, T>& values, T value, unsigned state) {
    assertMainThread();
    auto at = values.find(state);
    // An equal value causes no redraw. A missing entry is stored even when it is empty, so an
    // empty title set for Highlighted hides the normal title in that state.
    if (at != values.end() && at->second == value) return;
    values[state] = std::move(value);
    setNeedsRedraw();
}

template <class T>
T Button::forState(const std::map<unsigned, T>& values, unsigned state, T fallback) const {
    // The flags are matched as a whole: a highlighted and selected button looks up 1 | 4 = 5, so a
    // value set for Selected (4) alone is not found and the normal one is used.
    if (auto at = values.find(state); at != values.end()) return at->second;
    if (auto at = values.find(Normal); at != values.end()) return at->second;
    return fallback;
}

void Button::setTitle(std::string title, unsigned state) {
    setForState(titles_, std::move(title), state);
}

std::string Button::title(unsigned state) const {
    return forState(titles_, state, std::string());
}

void Button::setTitleColor(Color color, unsigned state) {
    setForState(titleColors_, color, state);
}

Color Button::titleColor(unsigned state) const {
    // With no colour set for the state or for Normal, the label's own applies, which the
    // constructor makes white.
    return forState(titleColors_, state, titleLabel_->textColor());
}

void Button::setImage(Image image, unsigned state) {
    setForState(images_, std::move(image), state);
}

Image Button::image(unsigned state) const {
    return forState(images_, state, Image());
}

void Button::setBackgroundImage(Image image, unsigned state) {
    setForState(backgroundImages_, std::move(image), state);
}

Image Button::backgroundImage(unsigned state) const {
    return forState(backgroundImages_, state, Image());
}

void Button::setImageEdgeInsets(const Insets& insets) {
    setProperty(imageEdgeInsets_, insets);
}

Size Button::sizeThatFits(Size) const {
    const std::string text = currentTitle();
    const Font& font = titleLabel_->font();
    const Size imageSize = currentImage().size();
    // Rounded up to whole points, so a title 40.2 wide asks for 41. An empty title adds neither
    // width nor height, which leaves the image's size alone.
    const double textWidth = text.empty() ? 0 : std::ceil(TextMetrics::width(text, font));
    const double textHeight = text.empty() ? 0 : TextMetrics::lineHeight(font);
    return {imageSize.width + textWidth, std::max(imageSize.height, textHeight)};
}

void Button::describe(nlohmann::json& node) const {
    Control::describe(node);
    const unsigned now = state();
    if (auto text = title(now); !text.empty()) {
        node["tx"] = {{"s", text},
                      {"font", titleLabel_->font().family},
                      {"size", titleLabel_->font().size},
                      {"c", titleColor(now).hex()},
                      {"al", "center"},
                      {"lines", 1}};
    }
    // An image that tests false adds no key to the node, and its insets are then left out as well.
    if (auto shown = image(now)) {
        node["img"] = imageJson(shown);
        const auto& i = imageEdgeInsets_;
        if (i != Insets{}) node["img"]["ins"] = {i.top, i.left, i.bottom, i.right};
    }
    if (auto background = backgroundImage(now)) node["bgImg"] = imageJson(background);
}

}  // namespace ui
