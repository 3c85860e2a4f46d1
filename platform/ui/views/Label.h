#pragma once
// A text view: text, font, colour, alignment, number of lines (0: as many as needed) and the width at
// which it wraps when laid out by its size. Measured by TextMetrics. Touches pass through it to the
// view behind (user interaction is off, as on the platform). Main thread only.

#include <string>

#include "platform/ui/views/Font.h"
#include "platform/ui/views/View.h"

namespace ui {

enum class TextAlignment { Natural, Left, Center, Right, Justified };

class Label : public View {
public:
    explicit Label(const Rect& frame = {});
    const char* kind() const override { return "Label"; }

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const Font& font() const { return font_; }
    void setFont(Font font);
    Color textColor() const { return textColor_; }
    void setTextColor(Color color);
    TextAlignment alignment() const { return alignment_; }
    void setAlignment(TextAlignment alignment);
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    // The width multi-line text wraps at in sizeThatFits (0: the width asked for).
    double preferredMaxWidth() const { return preferredMaxWidth_; }
    void setPreferredMaxWidth(double width);

    // One line: the text's width; more: wrapped at the preferred width, else at `size`'s width (when
    // not 0). Rounded up to whole points.
    Size sizeThatFits(Size size) const override;
    void describe(nlohmann::json& node) const override;

private:
    std::string text_;
    Font font_{"System", 17};
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Natural;
    int numberOfLines_ = 1;
    double preferredMaxWidth_ = 0;
};

// A label whose text scrolls sideways (a marquee) when it does not fit; the renderer runs it.
class ScrollingLabel : public Label {
public:
    using Label::Label;
    const char* kind() const override { return "ScrollingLabel"; }

    bool marquee() const { return marquee_; }
    void setMarquee(bool marquee);
    void describe(nlohmann::json& node) const override;

private:
    bool marquee_ = true;
};

}  // namespace ui
