#pragma once
// The form-sheet presenter: shows a controller in a sheet of a given size over a dimmed screen, in a
// window of its own (presenter level) that becomes the key window while the sheet is up. Sheets
// stack: each new one goes in front. Test ids: "sheet" (the sheet, holding the content's view) and
// "sheet.dim" (the dimmed background).
//
//     auto sheet = std::make_shared<ui::FormSheet>(content, ui::Size{320, 340});
//     sheet->shadowRadius = 2;
//     sheet->shouldDismissOnBackgroundViewTap = true;
//     sheet->didDismissHandler = [](ui::FormSheet&) { ... };
//     sheet->present(presenter.get(), true);
//     ...
//     ui::FormSheet::containing(*content)->dismiss(true);   // from the content, e.g. its close button
//
// Placement: centred across; down the screen centred when shouldCenterVertically, else
// portraitTopInset from the top. While the keyboard is up (kKeyboardWillShowNotification) the sheet
// moves as movementWhenKeyboardAppears says, and back when it hides.
//
// The content hears its appearance calls; the presenting controller hears none. Presenting and
// dismissing take kAnimationDuration when animated; didDismissHandler and the completion run after
// the sheet is gone, once per presentation. The presenter keeps every shown sheet until it is
// dismissed. Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Control.h"

namespace ui {

class Window;

class FormSheet : public std::enable_shared_from_this<FormSheet> {
public:
    enum class TransitionStyle {
        SlideFromTop = 0,
        SlideFromBottom = 1,
        SlideFromLeft = 2,
        SlideFromRight = 3,
        Fade = 4,
        None = 5
    };
    // Where the sheet goes while the keyboard is up.
    enum class KeyboardMovement { DoNothing = 0, CenterVertically = 1, MoveToTop = 2, AboveKeyboard = 3 };

    static constexpr double kAnimationDuration = 0.3;

    FormSheet(std::shared_ptr<ViewController> content, Size size);
    ~FormSheet();
    FormSheet(const FormSheet&) = delete;
    FormSheet& operator=(const FormSheet&) = delete;

    Size presentedFormSheetSize;
    double shadowRadius = 3;
    double shadowOpacity = 0.5;
    bool shouldDismissOnBackgroundViewTap = false;
    bool shouldCenterVertically = false;
    double portraitTopInset = 66;
    KeyboardMovement movementWhenKeyboardAppears = KeyboardMovement::DoNothing;
    TransitionStyle transitionStyle = TransitionStyle::SlideFromTop;
    std::function<void(FormSheet&)> didDismissHandler;

    const std::shared_ptr<ViewController>& content() const { return content_; }
    // The controller it was presented from, while it is up.
    std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }
    bool isPresented() const { return window_ != nullptr && !dismissing_; }
    // The sheet's frame on the screen.
    Rect frame() const;

    // Presenting a sheet that is up does nothing.
    void present(ViewController* from, bool animated, std::function<void()> completion = nullptr);
    void dismiss(bool animated, std::function<void()> completion = nullptr);

    // The shown sheet whose content is `controller` or one of its ancestors.
    static std::shared_ptr<FormSheet> containing(const ViewController& controller);
    // The shown sheets, back to front.
    static std::vector<std::shared_ptr<FormSheet>> presentedSheets();
    // Removes every sheet at once, calling nothing: for the end of a run with sheets up.
    static void dismissAll();

private:
    Rect restingFrame(double keyboardHeight) const;
    Rect offscreenFrame() const;
    void keyboardMoved(double height);
    void ended();

    std::shared_ptr<ViewController> content_;
    std::weak_ptr<ViewController> presenting_;
    std::weak_ptr<Window> previousKeyWindow_;
    std::shared_ptr<Window> window_;
    std::shared_ptr<Control> dim_;
    std::shared_ptr<View> sheet_;
    std::vector<platform::NotificationCenter::Token> keyboardObservers_;
    std::vector<std::function<void()>> dismissCompletions_;
    bool dismissing_ = false;
};

}  // namespace ui
