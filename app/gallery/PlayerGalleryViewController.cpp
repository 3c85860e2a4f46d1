/*
 * Registers a one-scene storyboard whose controller builds its view in code: artwork at the back,
 * the full player over it. loadView hands both to the inherited setters and sets the view last.
 * viewDidLoad then runs the base class's setup and hides the close button of the player stored
 * there.
 */
#include "app/gallery/PlayerGalleryViewController.h"

#include "kit/OrbelinColors.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/Storyboard.h"

void PlayerGalleryViewController::registerScenes() {
    ui::Storyboard::registerScene(kStoryboard, "player",
                                  {.make = [] { return std::make_shared<PlayerGalleryViewController>(); },
                                   .loadView = nullptr,
                                   .segues = {},
                                   .initial = true});
}

void PlayerGalleryViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 548});
    root->setTestId("playerGallery");
    root->setBackgroundColor(OrbelinColors::mainGrayColor());
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    root->setClipsToBounds(true);

    // The player's artwork behind the full player, as on the phone's panel.
    setBackgroungImageView(addFullPlayerArtwork(*root, "playerGallery.backgroungImageView"));

    // Below the status bar, which lies over the screen.
    auto full = ZKIExpandedPlayer::make(root->bounds());
    root->addSubview(full);
    // Only the top is inset. The pins replace the starting frame, which covered the root's full
    // bounds.
    full->pinEdges({ui::Device::kStatusBarHeight, 0, 0, 0});
    setExpandedPlayer(full);
    setView(root);
}

void PlayerGalleryViewController::viewDidLoad() {
    ZKIGlobalPlayerViewController::viewDidLoad();
    expandedPlayer()->hideCloseButton();
}
