/*
 * Stores a text field's content and input settings and describes them for the page. Edits by a
 * person enter through replaceTextFromUser(), which sends EditingChanged after storing the text;
 * setText() only stores it. The return key is answered by the optional shouldReturn function.
 */
#include "platform/ui/controls/TextField.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace ui {

namespace {

const char* returnKeyName(ReturnKeyType type) {
    switch (type) {
        case ReturnKeyType::Go:
            return "go";
        case ReturnKeyType::Search:
            return "search";
        case ReturnKeyType::Done:
            return "done";
        case ReturnKeyType::Default:
            break;
    }
    return "default";
}

}  // namespace

std::size_t TextField::length() const {
    // Counts UTF-8 characters by skipping continuation bytes, whose top bits are 10. The two bytes
    // C3 A9 of "é" count as one, since only A9 matches.
    return std::count_if(text_.begin(), text_.end(), [](char c) { return (c & 0xC0) != 0x80; });
}

void TextField::setText(std::string text) {
    setProperty(text_, std::move(text));
}

void TextField::setPlaceholder(std::string placeholder) {
    setProperty(placeholder_, std::move(placeholder));
}

void TextField::setSecure(bool secure) {
    setProperty(secure_, secure);
}

void TextField::setReturnKeyType(ReturnKeyType type) {
    setProperty(returnKeyType_, type);
}

void TextField::setFont(Font font) {
    setProperty(font_, std::move(font));
}

void TextField::replaceTextFromUser(std::string text) {
    // Text reported again without a change sends no action.
    if (text == text_) return;
    setText(std::move(text));
    sendActions(EditingChanged);
}

bool TextField::pressReturn() {
    // Without a handler the answer is true.
    return shouldReturn ? shouldReturn(*this) : true;
}

void TextField::describe(nlohmann::json& node) const {
    Control::describe(node);
    nlohmann::json input = {{"ph", placeholder_},
                            {"secure", secure_},
                            {"ret", returnKeyName(returnKeyType_)},
                            {"font", font_.family},
                            {"size", font_.size}};
    // A secure field's node carries only the character count, so the text itself stays out of the
    // description.
    if (secure_) {
        input["len"] = length();
    } else {
        input["v"] = text_;
    }
    node["in"] = std::move(input);
}

}  // namespace ui
