#pragma once
// A control with a title, title colour, image and background image per control state (a state
// without its own value shows the normal state's), a title label for the font, and insets for the
// image. Main thread only.

#include <map>
#include <memory>
#include <string>

#include "platform/ui/controls/Control.h"
#include "platform/ui/resources/Image.h"
#include "platform/ui/views/Label.h"

namespace ui {

class Button : public Control {
public:
    explicit Button(const Rect& frame = {});
    ~Button() override;
    const char* kind() const override { return "Button"; }

    void setTitle(std::string title, unsigned state = Normal);
    std::string title(unsigned state = Normal) const;
    std::string currentTitle() const { return title(this->state()); }
    void setTitleColor(Color color, unsigned state = Normal);
    Color titleColor(unsigned state = Normal) const;
    void setImage(Image image, unsigned state = Normal);
    Image image(unsigned state = Normal) const;
    Image currentImage() const { return image(this->state()); }
    void setBackgroundImage(Image image, unsigned state = Normal);
    Image backgroundImage(unsigned state = Normal) const;

    // Holds the title's font (and alignment); the title itself is the button's.
    Label& titleLabel() { return *titleLabel_; }
    const Label& titleLabel() const { return *titleLabel_; }
    const Insets& imageEdgeInsets() const { return imageEdgeInsets_; }
    void setImageEdgeInsets(const Insets& insets);

    // The current image's width and the title's, side by side, and the taller of their heights.
    Size sizeThatFits(Size size) const override;
    void describe(nlohmann::json& node) const override;

private:
    template <class T>
    void setForState(std::map<unsigned, T>& values, T value, unsigned state);
    template <class T>
    T forState(const std::map<unsigned, T>& values, unsigned state, T fallback) const;

    std::map<unsigned, std::string> titles_;
    std::map<unsigned, Color> titleColors_;
    std::map<unsigned, Image> images_;
    std::map<unsigned, Image> backgroundImages_;
    std::shared_ptr<Label> titleLabel_;
    Insets imageEdgeInsets_;
};

}  // namespace ui
