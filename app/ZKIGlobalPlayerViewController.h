#pragma once
// The player: the one screen-side listener of the playback engine (the device slot of the sound
// manager's fan-out), which shows the item it is given, the engine's messages ("Connecting", the
// buffering text, an error) and, on the phone, the player state. At start it shows the last station
// played, so that the player is not empty after the first run.
//
// The device variants extend the hooks below, each running this base first; the phone's
// (ZKIGlobalPlayerViewController_iPhone.h) adds the mini player and the panel's gestures. Until the full
// player is built, this base shows a placeholder bar in its place: the item's title and subtitle (or
// the player's message), or an invitation to choose a station while there is none. The main content
// controller embeds it at the bottom of its screen (segue "global_player_segue") and flies a chosen
// row's title into its title label.
//
// FIXME: what the engine's reports do beyond the item and the message (the full player's state, the
// song lookup and its statistics, the lock screen, the watch, the rating prompt's counters, the
// region alert, the stream-success report), and the engine's restart at the start, come with the
// global player issue.
//
// Test ids of the placeholder bar: "player", "player.artwork", "player.titleLabel",
// "player.subtitleLabel".
//
// Made with std::make_shared (the scene does it). Main thread only. Nothing here throws but
// std::bad_alloc and what the services it calls throw.

#include <memory>
#include <string>
#include <string_view>

#include "ZKXDataProvider/entities/ENTMusic.h"
#include "app/kit/ZKIQuickSandBoldLabel.h"
#include "app/kit/ZKIQuickSandRegularLabel.h"
#include "platform/ui/controllers/ViewController.h"
#include "playback/ZKUSoundManagerDelegate.h"

class ZKIGlobalPlayerViewController : public ui::ViewController, public ZKUSoundManagerDelegate {
public:
    static constexpr const char* kSceneIdentifier = "ZKIGlobalPlayerViewController";
    static constexpr double kBarHeight = 46;

    // Registers the player's scene under kSceneIdentifier in `storyboard`.
    static void registerScene(const std::string& storyboard);

    // The item the player shows; none before any.
    const Object& streamableObject() const { return streamableObject_; }

    // Hooks that the device variants extend.
    // Stores the item and shows it (none: the welcome look).
    virtual void updatePlayerWithObject(const Object& object);
    // A song found for the station's stream title, or none.
    virtual void updatePlayerWithMetadata(const std::shared_ptr<ENTMusic>&) {}
    virtual void updateMessage(const std::string& message);
    virtual void didStartPlaying();
    virtual void addButtonBorder() {}

    // For the main content controller's title animation and the first-use tips.
    virtual std::shared_ptr<ui::Label> getTitleLabel() const { return titleLabel_.lock(); }
    virtual void hideTitleLabel();
    virtual void showTitleLabel();
    // The origin of the title label in the coordinates of `view` (of the same window); (0, 0) without
    // a view.
    virtual ui::Point playerTitleLabelOriginFromView(const ui::View* view) const;
    // The favourite button the favourites tip points at; none here.
    virtual std::shared_ptr<ui::View> getFavoriteButton() const { return nullptr; }

    // What the full player asks of its owner; nothing here.
    virtual void closeExpandedPlayer() {}
    virtual void presentShareViewController(const std::shared_ptr<ui::ViewController>&) {}

    // ZKUSoundManagerDelegate.
    void playerDidStartLoadingObject(const Object& object) override;
    void playerDidStopWithResetMessage(bool) override {}
    void playerDidStartPlayingObject(const Object& object) override;
    void playerDidReceiveError(const std::string& error) override;
    void playerIsBufferingWithPercentage(std::int32_t percentage) override;
    void playerDidReceiveNewMetaInfo(const std::string&, bool) override {}
    void playerDidGeolocationDeniedToObject(const Object& object) override;
    void playerDidReset() override {}
    void playerDidComplete() override {}
    void playerDidPause() override {}
    void updateScrubbableCurrentTime(double, double) override {}
    bool respondsToSelector(std::string_view selector) const override;

    void loadView() override;
    // The start: this player becomes the engine's device listener and shows the last station played.
    void viewDidLoad() override;

private:
    Object streamableObject_;
    std::weak_ptr<ZKIQuickSandBoldLabel> titleLabel_;
    std::weak_ptr<ZKIQuickSandRegularLabel> subtitleLabel_;
};
