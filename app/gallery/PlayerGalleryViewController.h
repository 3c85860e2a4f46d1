#pragma once
// The full player's scene (`orbelin ui --gallery player`): the player alone over the whole screen
// instead of the root screen, as a tablet shows it always (no close bar), so that its look can be seen
// on a tablet before the tablet's main screen places it. It is the global player controller itself,
// the engine's device listener: it shows the last station played, plays it, and shows its song.
//
// Test ids: "playerGallery" (the view), "playerGallery.backgroungImageView" and the full player's
// ("expandedPlayer", ...). It is the initial scene of the storyboard kStoryboard, which
// registerScenes() registers.
//
// Made with std::make_shared (the scene does it). Main thread only. Nothing here throws but
// std::bad_alloc and what the services it calls throw.

#include "app/player/ZKIGlobalPlayerViewController.h"

class PlayerGalleryViewController : public ZKIGlobalPlayerViewController {
public:
    static constexpr const char* kStoryboard = "PlayerGallery";

    static void registerScenes();

    void loadView() override;
    void viewDidLoad() override;
};
