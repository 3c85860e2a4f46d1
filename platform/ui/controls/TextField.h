#pragma once
// A one-line text input: text, placeholder, secure entry, the return key's kind, and the delegate
// slot asked when the return key is pressed. Typed text arrives whole (the renderer sends the
// input's value) through replaceTextFromUser(), which sends EditingChanged; setText() from code
// sends nothing, as on the platform. Becoming the first responder sends EditingDidBegin (and brings
// the keyboard up: Keyboard.h), resigning sends EditingDidEnd. A secure field's text never leaves
// the model: its node carries only the length. Main thread only.

#include <functional>
#include <string>

#include "platform/ui/controls/Control.h"
#include "platform/ui/views/Font.h"

namespace ui {

enum class ReturnKeyType { Default, Go, Search, Done };

class TextField : public Control {
public:
    using Control::Control;
    const char* kind() const override { return "TextField"; }

    const std::string& text() const { return text_; }
    void setText(std::string text);
    // In characters, not bytes: what a person sees as the length of a secure field's dots.
    std::size_t length() const;
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder);
    bool isSecure() const { return secure_; }
    void setSecure(bool secure);
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type);
    const Font& font() const { return font_; }
    void setFont(Font font);

    // The delegate's "should return": unset means the field simply keeps its text.
    std::function<bool(TextField&)> shouldReturn;

    // What a person typed: the field's whole new text. Sends EditingChanged when it changed.
    void replaceTextFromUser(std::string text);
    // The return key: asks the delegate slot; answers its answer (true when there is none).
    bool pressReturn();

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool takesTypedText() const override { return true; }
    void describe(nlohmann::json& node) const override;

protected:
    void didBecomeFirstResponder() override { sendActions(EditingDidBegin); }
    void didResignFirstResponder() override { sendActions(EditingDidEnd); }

private:
    std::string text_;
    std::string placeholder_;
    bool secure_ = false;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    Font font_{"System", 17};
};

}  // namespace ui
