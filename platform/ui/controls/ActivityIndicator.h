#pragma once
// A spinning activity ring: animating or not, hidden while stopped when hidesWhenStopped (the
// default), in a style's size (20 points; 37 for the large white one) and colour. The page spins it
// with a CSS animation, without updates. The node carries "st":{"spin":true} and "ring" (colour).
// Main thread only.

#include "platform/ui/views/View.h"

namespace ui {

class ActivityIndicator : public View {
public:
    enum class Style { WhiteLarge, White, Gray };

    explicit ActivityIndicator(Style style = Style::White);
    const char* kind() const override { return "ActivityIndicator"; }

    Style style() const { return style_; }
    bool isAnimating() const { return animating_; }
    void startAnimating();
    void stopAnimating();
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);
    Color color() const { return color_; }
    void setColor(Color color);

    Size sizeThatFits(Size) const override;
    void describe(nlohmann::json& node) const override;

private:
    void setAnimating(bool animating);

    Style style_;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
    Color color_;
};

}  // namespace ui
