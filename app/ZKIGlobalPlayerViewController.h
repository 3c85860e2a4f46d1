#pragma once
// The player as the main content controller reaches it. For now a placeholder bar, until the
// player screens are built: the artwork placeholder, and the title and subtitle of the sound
// manager's current item (followed through "K_CURRENT_PLAYING_OBJECT_DID_CHANGE_NOTIFICATION"), or
// an invitation to choose a station while there is none. The main content controller embeds it at
// the bottom of its screen (segue "global_player_segue") and flies a chosen row's title into its
// title label.
//
// Test ids: "player", "player.artwork", "player.titleLabel", "player.subtitleLabel".
//
// Made with std::make_shared (the scene does it). Main thread only. Nothing here throws but
// std::bad_alloc.

#include <memory>
#include <string>

#include "app/kit/ZKIQuickSandBoldLabel.h"
#include "app/kit/ZKIQuickSandRegularLabel.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/controllers/ViewController.h"

class ZKIGlobalPlayerViewController : public ui::ViewController {
public:
    static constexpr const char* kSceneIdentifier = "ZKIGlobalPlayerViewController";
    static constexpr double kBarHeight = 46;

    // Registers the player's scene under kSceneIdentifier in `storyboard`.
    static void registerScene(const std::string& storyboard);

    std::shared_ptr<ui::Label> getTitleLabel() const { return titleLabel_.lock(); }
    void hideTitleLabel();
    void showTitleLabel();
    // The origin of the title label in the coordinates of `view` (of the same window).
    ui::Point playerTitleLabelOriginFromView(const ui::View& view) const;

    void loadView() override;
    void viewDidLoad() override;

private:
    void showCurrentPlayingObject();

    std::weak_ptr<ZKIQuickSandBoldLabel> titleLabel_;
    std::weak_ptr<ZKIQuickSandRegularLabel> subtitleLabel_;
    platform::NotificationCenter::Token currentObjectObserver_;
};
