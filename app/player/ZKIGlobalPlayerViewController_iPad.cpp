/*
 * Puts the full player into a root view and answers title, heart and share requests from there, so
 * the tablet keeps no second title label or heart in step. loadView has to run before viewDidLoad,
 * which already reaches for the full player. Only a weak pointer remembers the share sheet, so
 * this class never keeps a dismissed one alive.
 */
#include "app/player/ZKIGlobalPlayerViewController_iPad.h"

#include "kit/OrbelinColors.h"
#include "platform/ui/controllers/Popover.h"
#include "platform/ui/controllers/Storyboard.h"

void ZKIGlobalPlayerViewController_iPad::registerScenes(const std::string& storyboard) {
    ui::Storyboard::registerControllerScene<ZKIGlobalPlayerViewController_iPad>(storyboard, kSceneIdentifier);
}

void ZKIGlobalPlayerViewController_iPad::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 748});
    root->setTestId("tabletPlayer");
    root->setBackgroundColor(OrbelinColors::mainGrayColor());
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    root->setClipsToBounds(true);
    // Without its close bar, a margin above the full player's artwork.
    placeFullPlayer(*root, "tabletPlayer", kTopMargin);
    setView(root);
}

void ZKIGlobalPlayerViewController_iPad::viewDidLoad() {
    // The full player is used unchecked after this call, unlike in the title and heart methods, so
    // it must be in place by now.
    ZKIGlobalPlayerViewController::viewDidLoad();
    // Always open: nothing to close.
    expandedPlayer()->hideCloseButton();
}

std::shared_ptr<ui::Label> ZKIGlobalPlayerViewController_iPad::getTitleLabel() const {
    const auto full = expandedPlayer();
    return full ? full->getTitleLabel() : nullptr;
}

void ZKIGlobalPlayerViewController_iPad::hideTitleLabel() {
    ZKIGlobalPlayerViewController::hideTitleLabel();
    if (const auto full = expandedPlayer()) full->hideTitleLabel();
}

void ZKIGlobalPlayerViewController_iPad::showTitleLabel() {
    ZKIGlobalPlayerViewController::showTitleLabel();
    if (const auto full = expandedPlayer()) full->showTitleLabel();
}

std::shared_ptr<ui::View> ZKIGlobalPlayerViewController_iPad::getFavoriteButton() const {
    const auto full = expandedPlayer();
    return full ? full->getFavoriteButton() : nullptr;
}

std::shared_ptr<ui::ViewController> ZKIGlobalPlayerViewController_iPad::popOver() const {
    // A live pointer alone does not prove that the sheet is on screen, since others may still hold
    // it after it closes; it must also be the controller presented now.
    auto shown = popOver_.lock();
    return shown && presentedViewController() == shown ? shown : nullptr;
}

void ZKIGlobalPlayerViewController_iPad::presentShareViewController(
    const std::shared_ptr<ui::ViewController>& share) {
    // Returns before the dismissal, so a null sheet leaves the popover on screen as it is.
    if (!share) return;
    // The previous popover goes at once.
    if (popOver()) dismiss(false);
    const auto root = view();
    const auto size = root->bounds().size;
    share->setModalPresentationStyle(ui::PresentationStyle::Popover);
    // A one-point target: with bounds of 320 by 748 it lies at x = 160 + 50 = 210 and y = 374 +
    // 200 = 574.
    share->popoverSource() = {
        .view = root,
        .rect = {size.width / 2 + kShareOffsetX, size.height / 2 + kShareOffsetY, 1, 1},
        .arrowDirections = ui::ArrowDown,
    };
    popOver_ = share;
    present(share, true);
}
