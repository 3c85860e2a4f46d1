/*
 * Shows the opened menu item as heading and text under a round back button. The button's state
 * lives in topButtonIn_ and not in the button, so it can be set before the view has loaded. A tap
 * runs backButton(), which asks the navigation delegate first and then leaves the change of
 * content to it.
 */
#include "screens/ZKIListViewController.h"

#include "app/kit/OrbelinColors.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/resources/Localization.h"

namespace {

// Kept untranslated, as openMenuItem uses it as the localisation key.
constexpr const char* kEmptyListText = "Its radios, podcasts and songs will be listed here.";

}  // namespace

ZKIListViewController::ZKIListViewController()
    : ContentPlaceholderViewController({.name = "list", .heading = "", .text = kEmptyListText}) {}

void ZKIListViewController::registerScene(const std::string& storyboard) {
    ui::Storyboard::registerControllerScene<ZKIListViewController>(storyboard, kSceneIdentifier);
}

void ZKIListViewController::loadView() {
    ContentPlaceholderViewController::loadView();
    auto button = std::make_shared<ui::Button>(ui::Rect{16, 16, kBackButtonSize, kBackButtonSize});
    button->setTestId("list.backButton");
    button->setTitle("<");
    button->setTitleColor(OrbelinColors::mainGrayColor());
    button->setBackgroundColor(ui::Color::white());
    // Half the side, 36 / 2 = 18, turns the square into a circle.
    button->layer().setCornerRadius(kBackButtonSize / 2);
    button->layer().setBorderWidth(1);
    button->layer().setBorderColor(OrbelinColors::mainGrayColor());
    // Applies what animateTopButtonOut or animatedTopButtonIn asked for before the view was there.
    button->setHidden(!topButtonIn_);
    button->addTarget(ui::TouchUpInside,
                      std::weak_ptr(std::static_pointer_cast<ZKIListViewController>(shared_from_this())),
                      &ZKIListViewController::backButton);
    viewIfLoaded()->addSubview(button);
    backButton_ = button;
}

void ZKIListViewController::openMenuItem(const std::shared_ptr<ZKIMenuItem>& item) {
    menuItem_ = item;
    setHeading(item ? item->menuItemName() : std::string());
    const auto description = item ? item->contentDescription() : std::nullopt;
    // Only a missing description brings up the standard line; an empty one is shown as it is.
    setText(description.value_or(ui::L(kEmptyListText)));
}

void ZKIListViewController::animateTopButtonOut() {
    topButtonIn_ = false;
    if (auto button = backButton_.lock()) button->setHidden(true);
}

void ZKIListViewController::animatedTopButtonIn() {
    topButtonIn_ = true;
    if (auto button = backButton_.lock()) button->setHidden(false);
}

void ZKIListViewController::backButton() {
    // The local shared pointer keeps the delegate alive through both calls below.
    const auto navigation = navigationDelegate();
    if (!navigation || !navigation->canPressBackButton()) return;
    navigation->backPressedInListViewController(
        std::static_pointer_cast<ZKIListViewController>(shared_from_this()), true);
}
