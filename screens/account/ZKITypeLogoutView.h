#pragma once
// The account view of a signed-out user: one button, "Log in" (localised), that opens the sign-in
// sheet from the key window's root screen. Content from the nib "ZKITypeLogoutView" (registerScenes(),
// called by screens::registerScreenScenes()). Test id: "typeLogout.loginButton".
//
// Main thread only.

#include <memory>

#include "kit/ZKIQuickSandBoldButton.h"
#include "screens/account/ZKITypeLoginView.h"

class ZKITypeLogoutView : public ZKITypeLoginView {
public:
    static constexpr const char* kNibName = "ZKITypeLogoutView";

    using ZKITypeLoginView::ZKITypeLoginView;
    static void registerScenes();
    static std::shared_ptr<ZKITypeLogoutView> make(const ui::Rect& frame);

    std::shared_ptr<ZKIQuickSandBoldButton> loginButton() const { return loginButton_.lock(); }
    void loginButtonAction();

private:
    std::weak_ptr<ZKIQuickSandBoldButton> loginButton_;
};
