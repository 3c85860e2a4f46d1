/*
 * Builds the signed-out account view, a single button that opens the sign-in sheet. The nib
 * builder creates the button and wires its tap to loginButtonAction(); make() gives it its
 * localised title afterwards. There is no user data to show, so setupView() stays the base's empty
 * one.
 */
#include "screens/account/ZKITypeLogoutView.h"

#include "platform/SharedFrom.h"
#include "platform/ui/controllers/Nib.h"
#include "platform/ui/resources/Localization.h"
#include "platform/ui/views/Window.h"
#include "screens/account/ZKILoginOrRegisterViewController.h"

namespace {

using ui::Edge;

}  // namespace

void ZKITypeLogoutView::registerScenes() {
    ui::Nib::registerNib(kNibName, [](ui::Responder* owner) {
        auto& account = dynamic_cast<ZKITypeLogoutView&>(*owner);
        auto content = std::make_shared<ui::View>(ui::Rect{0, 0, 180, 80});
        // The frame already agrees with the pins below: centred in 80 points, a 36-point button
        // starts at (80 - 36) / 2 = 22.
        auto button = std::make_shared<ZKIQuickSandBoldButton>(ui::Rect{0, 22, 120, 36});
        button->setTestId("typeLogout.loginButton");
        button->setTitleColor(ui::Color::white());
        button->titleLabel().setFont({"System", 16});
        button->layer().setBorderWidth(1);
        button->layer().setBorderColor(ui::Color::white());
        // The target is weak, so the button doesn't keep the view that contains it alive.
        button->addTarget(ui::TouchUpInside, platform::weakFrom(&account),
                          &ZKITypeLogoutView::loginButtonAction);
        content->addSubview(button);
        button->pin(Edge::Leading, 0);
        button->pin(Edge::CenterY);
        button->pin(Edge::Width, 120);
        button->pin(Edge::Height, 36);
        account.loginButton_ = button;
        return std::vector<std::shared_ptr<ui::View>>{content};
    });
}

std::shared_ptr<ZKITypeLogoutView> ZKITypeLogoutView::make(const ui::Rect& frame) {
    auto account = std::make_shared<ZKITypeLogoutView>(frame);
    account->loadNib(kNibName, Attach::Plain);
    // loginButton() is filled by the nib builder, so this must follow loadNib().
    account->loginButton()->setTitle(ui::L("Log in"));
    return account;
}

void ZKITypeLogoutView::loginButtonAction() {
    const auto window = ui::Window::keyWindow();
    ZKILoginOrRegisterViewController::presentLoginPanel(window ? window->rootViewController() : nullptr);
}
