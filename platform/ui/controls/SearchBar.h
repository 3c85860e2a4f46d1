#pragma once
// A search bar: the search icon, then a text field (searchField(), return key "search") and, when
// showsCancelButton, a Cancel button. The delegate slots are optional: textDidChange on each edit a
// person makes, searchButtonClicked on the search key, cancelButtonClicked on Cancel,
// didBeginEditing / didEndEditing as the field becomes and stops being the first responder.
// setText() from code calls nothing. The field gets the test id "<bar>.field" and the button
// "<bar>.cancel" when laid out. Main thread only.

#include <functional>
#include <string>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/views/ImageView.h"

namespace ui {

class SearchBar : public View {
public:
    explicit SearchBar(const Rect& frame = {});
    const char* kind() const override { return "SearchBar"; }

    const std::string& text() const { return field_->text(); }
    void setText(std::string text) { field_->setText(std::move(text)); }
    const std::string& placeholder() const { return field_->placeholder(); }
    void setPlaceholder(std::string placeholder) { field_->setPlaceholder(std::move(placeholder)); }
    TextField& searchField() const { return *field_; }
    ImageView& searchIcon() const { return *icon_; }
    void setSearchIcon(Image image) { icon_->setImage(std::move(image)); }
    bool showsCancelButton() const { return !cancel_->isHidden(); }
    void setShowsCancelButton(bool shows);
    Button& cancelButton() const { return *cancel_; }

    // The bar's first responder is its field.
    bool becomeFirstResponder() { return field_->becomeFirstResponder(); }
    bool resignFirstResponder() { return field_->resignFirstResponder(); }
    bool isFirstResponder() const { return field_->isFirstResponder(); }

    std::function<void(SearchBar&, const std::string& text)> textDidChange;
    std::function<void(SearchBar&)> searchButtonClicked;
    std::function<void(SearchBar&)> cancelButtonClicked;
    std::function<void(SearchBar&)> didBeginEditing;
    std::function<void(SearchBar&)> didEndEditing;

    void layoutSubviews() override;

protected:
    // The parts join the bar when it first moves into a superview.
    void didMoveToSuperview() override;

private:
    std::shared_ptr<ImageView> icon_;
    std::shared_ptr<TextField> field_;
    std::shared_ptr<Button> cancel_;
};

}  // namespace ui
