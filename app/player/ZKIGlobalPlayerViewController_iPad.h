#pragma once
// The tablet's player, always open: the full player (ZKIExpandedPlayer.h) without its close bar over
// the player's artwork, faint on a dark ground. The tablet's main screen places it in a column of its
// own ("Main_iPad"); `orbelin ui --gallery player` shows it alone. The main screen's title flight and
// the favourites tip use the full player's title label and station heart.
//
// Share shows the sheet in a popover that points down at a spot below the player's middle (half the
// width + 50, half the height + 200); a new share replaces the popover still shown.
//
// Test ids: "tabletPlayer" (the view), "tabletPlayer.backgroungImageView" and the full player's
// ("expandedPlayer", ...); the popover's ("popover", "popover.outside") with the sheet's in it.
//
// Made with std::make_shared (the scene does it). Main thread only. Nothing here throws but
// std::bad_alloc and what the services it calls throw.

#include <memory>
#include <string>

#include "app/player/ZKIGlobalPlayerViewController.h"

class ZKIGlobalPlayerViewController_iPad : public ZKIGlobalPlayerViewController {
public:
    static constexpr const char* kSceneIdentifier = "ZKIGlobalPlayerViewController_iPad";
    // Where the share popover points, from the view's middle.
    static constexpr double kShareOffsetX = 50;
    static constexpr double kShareOffsetY = 200;
    static constexpr double kTopMargin = 12;

    static void registerScenes(const std::string& storyboard);

    // The share sheet in the popover, while it is shown.
    std::shared_ptr<ui::ViewController> popOver() const;

    // The full player's.
    std::shared_ptr<ui::Label> getTitleLabel() const override;
    void hideTitleLabel() override;
    void showTitleLabel() override;
    std::shared_ptr<ui::View> getFavoriteButton() const override;
    void presentShareViewController(const std::shared_ptr<ui::ViewController>& share) override;

    void loadView() override;
    void viewDidLoad() override;

private:
    std::weak_ptr<ui::ViewController> popOver_;
};
