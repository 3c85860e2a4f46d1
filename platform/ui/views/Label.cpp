/*
 * Stores the text attributes of a label, measures the text through TextMetrics and writes the
 * attributes into the view's node as "tx". Measuring and describing read the same members, so both
 * follow the latest setter calls. The scrolling variant adds one field to what the plain label
 * writes.
 */
#include "platform/ui/views/Label.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/ui/resources/TextMetrics.h"

namespace ui {

namespace {

const char* alignmentName(TextAlignment alignment) {
    switch (alignment) {
        case TextAlignment::Natural:
            return "natural";
        case TextAlignment::Left:
            return "left";
        case TextAlignment::Center:
            return "center";
        case TextAlignment::Right:
            return "right";
        case TextAlignment::Justified:
            return "justified";
    }
    return "natural";
}

}  // namespace

Label::Label(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
}

void Label::setText(std::string text) {
    setProperty(text_, std::move(text));
}

void Label::setFont(Font font) {
    setProperty(font_, std::move(font));
}

void Label::setTextColor(Color color) {
    setProperty(textColor_, color);
}

void Label::setAlignment(TextAlignment alignment) {
    setProperty(alignment_, alignment);
}

void Label::setNumberOfLines(int lines) {
    setProperty(numberOfLines_, lines);
}

void Label::setPreferredMaxWidth(double width) {
    setProperty(preferredMaxWidth_, width);
}

Size Label::sizeThatFits(Size size) const {
    // Empty text takes no room, not even the height of a line.
    if (text_.empty()) return {};
    Size fitting;
    // Only a line count of exactly 1 ignores both widths; 0 and larger counts wrap.
    if (numberOfLines_ == 1) {
        fitting = {TextMetrics::width(text_, font_), TextMetrics::lineHeight(font_)};
    } else {
        // With a preferred width of 200 and an offered width of 320, text wraps at 200; with a
        // preferred width of 0, at 320.
        double wrapAt = preferredMaxWidth_ > 0 ? preferredMaxWidth_ : size.width;
        // Zero, negative and NaN widths all mean no limit.
        if (!(wrapAt > 0)) wrapAt = std::numeric_limits<double>::infinity();
        fitting = TextMetrics::fittingSize(text_, font_, wrapAt, numberOfLines_);
    }
    // 100.2 by 20.4 becomes 101 by 21, so a frame of this size does not cut off a fraction.
    return {std::ceil(fitting.width), std::ceil(fitting.height)};
}

void Label::describe(nlohmann::json& node) const {
    node["tx"] = {{"s", text_},
                  {"font", font_.family},
                  {"size", font_.size},
                  {"c", textColor_.hex()},
                  {"al", alignmentName(alignment_)},
                  {"lines", numberOfLines_}};
}

void ScrollingLabel::setMarquee(bool marquee) {
    setProperty(marquee_, marquee);
}

void ScrollingLabel::describe(nlohmann::json& node) const {
    Label::describe(node);
    // The base call has to come first, since it assigns "tx" as a whole and would erase this
    // field.
    node["tx"]["marquee"] = marquee_;
}

}  // namespace ui
