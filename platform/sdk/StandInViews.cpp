#include "platform/sdk/StandInViews.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Label.h"

namespace sdk {
namespace {

const ui::Color kGrey = ui::Color::rgb255(190, 190, 190);
const ui::Color kText = ui::Color::rgb255(51, 51, 51);

}  // namespace

std::shared_ptr<ui::View> captionedBox(const std::string& caption, ui::Size size) {
    auto box = std::make_shared<ui::View>(ui::Rect{{0, 0}, size});
    box->setBackgroundColor(kGrey);
    auto label = std::make_shared<ui::Label>(ui::Rect{{0, 0}, size});
    label->setText(caption);
    label->setTextColor(kText);
    label->setAlignment(ui::TextAlignment::Center);
    label->setFont({"OpenSans-Regular", 13});
    box->addSubview(label);
    return box;
}

std::shared_ptr<ui::Window> showCaptionedWindow(const std::string& caption, ui::Size boxSize,
                                                const std::string& buttonTitle,
                                                const std::string& buttonTestId,
                                                std::function<void()> onButton) {
    auto key = ui::Window::keyWindow();
    const ui::Rect screen = key ? key->frame() : ui::Rect{0, 0, 375, 667};
    auto window = std::make_shared<ui::Window>(screen, ui::Window::Level::Presenter);
    const ui::Size size = boxSize.width > 0 ? boxSize : screen.size;
    auto box = captionedBox(caption, size);
    box->setFrame({{(screen.size.width - size.width) / 2, (screen.size.height - size.height) / 2}, size});
    auto button = std::make_shared<ui::Button>(ui::Rect{size.width - 80, 8, 72, 32});
    button->setTitle(buttonTitle);
    button->setTitleColor(kText);
    button->setTestId(buttonTestId);
    button->addTarget(ui::TouchUpInside, [onButton = std::move(onButton)](ui::Control&) {
        if (onButton) onButton();
    });
    box->addSubview(button);
    window->addSubview(box);
    window->makeKeyAndVisible();
    return window;
}

}  // namespace sdk
