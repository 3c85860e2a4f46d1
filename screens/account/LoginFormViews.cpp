/*
 * Builds the controls of the sign-in and registration forms with one common look. Each add
 * function makes its view, puts it into the form and then pins it between the side margins at the
 * given top. The callers choose the tops, so keeping the rows apart is up to them.
 */
#include "screens/account/LoginFormViews.h"

#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/QuicksandTypeface.h"
#include "platform/ui/input/TapGestureRecognizer.h"

namespace {

using ui::Edge;

// Call it after addSubview, as the pins relate the view to its parent. In a form 320 wide the view
// becomes 320 - 20 - 20 = 280 wide.
void spanForm(ui::View& view, double top, double height) {
    view.pin(Edge::Leading, LoginFormViews::kMargin);
    view.pin(Edge::Trailing, LoginFormViews::kMargin);
    view.pin(Edge::Top, top);
    view.pin(Edge::Height, height);
}

}  // namespace

std::shared_ptr<ui::View> LoginFormViews::makeForm(const std::string& testId, ui::Size size) {
    auto form = std::make_shared<ui::View>(ui::Rect{{0, 0}, size});
    form->setTestId(testId);
    form->setBackgroundColor(ui::Color::white());
    // When the form is resized, its rows change width with it, as they are pinned at both sides;
    // their tops and heights stay.
    form->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    return form;
}

std::shared_ptr<ZKIQuickSandBoldLabel> LoginFormViews::addTitle(ui::View& form, const std::string& testId,
                                                                const std::string& text, double top) {
    auto title = LabelStyle{kQuicksandBold, 20, OrbelinColors::mainGrayColor(), ui::TextAlignment::Center}
                     .make<ZKIQuickSandBoldLabel>(testId, text);
    form.addSubview(title);
    // The height is fixed, so a title at 30 ends at 58 whatever its text.
    spanForm(*title, top, 28);
    return title;
}

std::shared_ptr<ui::TextField> LoginFormViews::addField(ui::View& form, const std::string& testId,
                                                        const std::string& placeholder, Entry entry,
                                                        double top) {
    auto field = std::make_shared<ui::TextField>();
    field->setTestId(testId);
    field->setPlaceholder(placeholder);
    field->setSecure(entry == Entry::Secure);
    field->setFont({kQuicksandRegular, 15});
    field->setBackgroundColor(ui::Color::white());
    field->layer().setBorderWidth(1);
    field->layer().setBorderColor(ui::Color::rgb255(210, 210, 214));
    field->layer().setCornerRadius(5);
    form.addSubview(field);
    // A field at 100 ends at 140, the first free top for the next row.
    spanForm(*field, top, kFieldHeight);
    return field;
}

std::shared_ptr<ZKIQuickSandButton> LoginFormViews::addButton(ui::View& form, const std::string& testId,
                                                              const std::string& title, ui::Color fill,
                                                              double top, double height) {
    auto button = std::make_shared<ZKIQuickSandButton>();
    button->setTestId(testId);
    button->setTitle(title);
    button->setTitleColor(ui::Color::white());
    button->titleLabel().setFont({kQuicksandBold, 16});
    button->setBackgroundColor(fill);
    button->layer().setCornerRadius(5);
    form.addSubview(button);
    spanForm(*button, top, height);
    return button;
}

// The block must not be empty, as it is called unchecked on each tap. It lives as long as the
// form's recognizer, so a block that held the form's owner strongly would keep both alive;
// connect() passes one that holds the screen weakly.
void LoginFormViews::onTap(ui::View& form, std::function<void()> closeKeyboard) {
    auto recognizer = std::make_shared<ui::TapGestureRecognizer>();
    recognizer->addTarget(
        [closeKeyboard = std::move(closeKeyboard)](ui::GestureRecognizer&) { closeKeyboard(); });
    form.addGestureRecognizer(recognizer);
}
