/*
 * Builds the account header and keeps it in step with the country and the sign-in. make() loads
 * the nib, whose builder creates the flag, the country button and an empty slot;
 * setupFlagCountry() fills the flag and setupTypeView() puts the matching account view in the
 * slot. Two notification observers call the same two methods again later, so both must be
 * repeatable.
 */
#include "screens/account/ZKIUserInfoView.h"

#include "platform/SharedFrom.h"
#include "platform/sdk/Sdks.h"
#include "platform/ui/controllers/Nib.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "platform/ui/views/AutoLayout.h"
#include "screens/account/ZKITypeFacebook.h"
#include "screens/account/ZKITypeGoogleView.h"
#include "screens/account/ZKITypeLogoutView.h"
#include "screens/account/ZKITypeOrbelinLogin.h"
#include "screens/settings/ZKICountrySelectionViewController.h"
#include "services/ZKIDeviceInfo.h"
#include "services/ZKUDefaults.h"
#include "services/ZKULoginManager.h"

namespace {

using ui::Edge;

constexpr double kFlagLeading = 16;
constexpr ui::Size kFlagSize{36, 24};
constexpr double kTypeLeading = 60;

// Maps the sign-in kind to its view; an unknown kind gives null, which the caller takes as an
// empty slot.
std::shared_ptr<ZKITypeLoginView> makeAccountView(int kind, const ui::Rect& frame) {
    switch (kind) {
        case ZKULoginManager::kNotLogged:
            return ZKITypeLogoutView::make(frame);
        case ZKULoginManager::kOwnAccount:
            return ZKITypeOrbelinLogin::make(frame);
        case ZKULoginManager::kFacebook:
            return ZKITypeFacebook::make(frame);
        case ZKULoginManager::kWithPicture:
            return ZKITypeGoogleView::make(frame);
        default:
            return nullptr;
    }
}

}  // namespace

void ZKIUserInfoView::registerScenes() {
    ui::Nib::registerNib(kNibName, [](ui::Responder* owner) {
        auto& header = dynamic_cast<ZKIUserInfoView&>(*owner);
        auto content = std::make_shared<ui::View>(ui::Rect{0, 0, 260, kHeight});
        content->setTestId("userInfo");

        auto flag = std::make_shared<ui::ImageView>(ui::Image());
        flag->setTestId("userInfo.flagImageView");
        flag->setContentMode(ui::ContentMode::AspectFit);
        content->addSubview(flag);
        flag->pin(Edge::Leading, kFlagLeading);
        flag->pin(Edge::CenterY);
        flag->pin(Edge::Width, kFlagSize.width);
        flag->pin(Edge::Height, kFlagSize.height);
        header.flagImageView_ = flag;

        auto button = std::make_shared<ui::Button>();
        button->setTestId("userInfo.changeCountryButton");
        button->addTarget(ui::TouchUpInside, platform::weakFrom(&header),
                          &ZKIUserInfoView::changeCountryButtonAction);
        content->addSubview(button);
        button->pin(Edge::Leading, 0);
        button->pin(Edge::Top, 0);
        button->pin(Edge::Bottom, 0);
        // The tap area is 60 - 4 = 56 points wide and as high as the header. It covers the flag,
        // which ends at 16 + 36 = 52, and stops short of the account view at 60.
        button->pin(Edge::Width, kTypeLeading - 4);

        auto slot = std::make_shared<ui::View>();
        slot->setTestId("userInfo.typeView");
        slot->setBackgroundColor(ui::Color::clear());
        content->addSubview(slot);
        slot->pin(Edge::Leading, kTypeLeading);
        // In the 260-point content this leaves the account view 260 - 60 - 8 = 192 points.
        slot->pin(Edge::Trailing, 8);
        slot->pin(Edge::Top, 0);
        slot->pin(Edge::Bottom, 0);
        header.typeView_ = slot;
        return std::vector<std::shared_ptr<ui::View>>{content};
    });
}

std::shared_ptr<ZKIUserInfoView> ZKIUserInfoView::make(const ui::Rect& frame) {
    auto header = std::make_shared<ZKIUserInfoView>(frame);
    header->setBackgroundColor(ui::Color::clear());
    header->view_ = ui::Nib::loadLast<ui::View>(kNibName, header.get());
    header->view_->setFrame(header->bounds());
    AutoLayout::addExpandingSubview(*header, header->view_);
    // Lays out the slot first, because setupTypeView() makes the account view at the slot's
    // current bounds.
    header->layoutIfNeeded();
    header->setupFlagCountry();
    header->setupTypeView();

    // The header holds the observer tokens, so callbacks that held the header strongly would form
    // a cycle and keep it alive.
    const std::weak_ptr weak(header);
    auto& centre = platform::NotificationCenter::defaultCenter();
    header->loginObserver_ =
        centre.addObserver(ZKULoginManager::kLoginChangeNotification, [weak](const platform::Notification&) {
            if (auto self = weak.lock()) self->setupTypeView();
        });
    header->countryObserver_ = centre.addObserver(ZKUDefaults::kDefaultCountryDidChangeNotification,
                                                  [weak](const platform::Notification&) {
                                                      if (auto self = weak.lock()) self->setupFlagCountry();
                                                  });
    return header;
}

void ZKIUserInfoView::setupFlagCountry() {
    if (auto flag = flagImageView())
        flag->setImage(ui::ImageCatalog::named(ZKUDefaults::defaultCountryCode()));
}

void ZKIUserInfoView::setupTypeView() {
    // The old view goes first, so that two account views never share the slot, and the reference
    // is cleared so that an early return below leaves none behind.
    if (auto shown = contentTypeView()) shown->removeFromSuperview();
    contentTypeView_.reset();

    std::optional<std::string> facebookToken;
    // With no Facebook session the token stays empty, and the login manager decides the kind from
    // that.
    if (const auto token = sdk::Sdks::shared()->social->currentAccessToken()) facebookToken = token->token;
    const auto slot = typeView();
    if (!slot) return;
    auto account = makeAccountView(ZKULoginManager::currentLoginTypeWithFacebookAccessToken(facebookToken),
                                   slot->bounds());
    if (!account) return;
    AutoLayout::addExpandingSubview(*slot, account);
    // Runs once the view is in the slot. The slot then keeps it alive, since contentTypeView_ is
    // only a weak reference.
    account->setupView();
    contentTypeView_ = account;
}

void ZKIUserInfoView::changeCountryButtonAction() {
    // The catalogue country is fixed in China.
    if (ZKIDeviceInfo::currentCountryCode() == "cn") return;
    ZKICountrySelectionViewController::presentPanel();
}
