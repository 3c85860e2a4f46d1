#pragma once
// The account header: the flag of the catalogue's current country (a tap on it opens the country
// picker, except on a device whose region is China) and, beside it, the account view of the kind of
// sign-in (ZKULoginManager::currentLoginTypeWithFacebookAccessToken with the social SDK's token):
//
//   0 signed out      ZKITypeLogoutView (a "Log in" button)
//   1 own account     ZKITypeOrbelinLogin
//   2 Facebook        ZKITypeFacebook
//   3 Google          ZKITypeGoogleView
//
// any other kind shows none. It follows the sign-in ("K_LOGIN_CHANGE_NOTIFICATION": the account view
// is replaced, the old one removed first) and the country ("K_DEFAULT_COUNTRY_DID_CHANGED_NOTIFICATION":
// the flag) while it lives. The phone's left menu holds it.
//
// Content from the nib "ZKIUserInfoView" (registerScenes(), called by screens::registerScreenScenes()).
// Test ids: "userInfo", "userInfo.flagImageView", "userInfo.changeCountryButton", "userInfo.typeView".
//
// Made by make(). Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>

#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/View.h"
#include "screens/account/ZKITypeLoginView.h"

class ZKIUserInfoView : public ui::View {
public:
    static constexpr const char* kNibName = "ZKIUserInfoView";
    static constexpr double kHeight = 80;

    using ui::View::View;
    static void registerScenes();
    // What the storyboard's building of the header does, in this order: a clear background, the nib's
    // content pinned to the header's edges, the flag, the account view, and the two observers.
    static std::shared_ptr<ZKIUserInfoView> make(const ui::Rect& frame);

    const std::shared_ptr<ui::View>& view() const { return view_; }
    std::shared_ptr<ui::ImageView> flagImageView() const { return flagImageView_.lock(); }
    std::shared_ptr<ui::View> typeView() const { return typeView_.lock(); }
    std::shared_ptr<ZKITypeLoginView> contentTypeView() const { return contentTypeView_.lock(); }

    void setupFlagCountry();
    void setupTypeView();
    void changeCountryButtonAction();

private:
    std::shared_ptr<ui::View> view_;
    std::weak_ptr<ui::ImageView> flagImageView_;
    std::weak_ptr<ui::View> typeView_;
    std::weak_ptr<ZKITypeLoginView> contentTypeView_;
    platform::NotificationCenter::Token loginObserver_;
    platform::NotificationCenter::Token countryObserver_;
};
