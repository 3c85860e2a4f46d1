#pragma once
// The look the sign-in and registration forms share: their title, their text fields and their
// buttons, and the tap on the form that puts the keyboard away.
//
// Main thread only, as the views are. Nothing here throws but std::bad_alloc.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/ZKIQuickSandBoldLabel.h"
#include "kit/ZKIQuickSandButton.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/views/View.h"

class LoginFormViews {
public:
    LoginFormViews() = delete;

    static constexpr double kMargin = 20;
    static constexpr double kFieldHeight = 40;

    enum class Entry { Plain, Secure };

    // The form's white background of `size`, which follows its sheet's size.
    static std::shared_ptr<ui::View> makeForm(const std::string& testId, ui::Size size);
    // A centred title at `top`, as wide as the form less its margins.
    static std::shared_ptr<ZKIQuickSandBoldLabel> addTitle(ui::View& form, const std::string& testId,
                                                           const std::string& text, double top);
    // A text field at `top` with the (localised) placeholder; secure entry hides what is typed.
    static std::shared_ptr<ui::TextField> addField(ui::View& form, const std::string& testId,
                                                   const std::string& placeholder, Entry entry, double top);
    // A button filled with `fill`, its title white, at `top`, `height` points high.
    static std::shared_ptr<ZKIQuickSandButton> addButton(ui::View& form, const std::string& testId,
                                                         const std::string& title, ui::Color fill, double top,
                                                         double height = kFieldHeight);
    // A tap on the form (not on its controls) calls `closeKeyboard`.
    static void onTap(ui::View& form, std::function<void()> closeKeyboard);
    // While `screen` lives, the return key of each of `fields` asks its textFieldShouldReturn() and a
    // tap on the form its closeKeyboard().
    template <class Screen>
    static void connect(ui::View& form, const std::vector<std::shared_ptr<ui::TextField>>& fields,
                        const std::weak_ptr<Screen>& screen) {
        for (const auto& field : fields) {
            field->shouldReturn = [screen](ui::TextField& sender) {
                auto owner = screen.lock();
                return !owner || owner->textFieldShouldReturn(sender);
            };
        }
        onTap(form, [screen] {
            if (auto owner = screen.lock()) owner->closeKeyboard();
        });
    }
};
