#pragma once
// The player: the one screen-side listener of the playback engine (the device slot of the sound
// manager's fan-out). It turns every report of the engine into what the player views show (the item,
// the player state, the message: "Connecting", the buffering text, an error) and what is told
// elsewhere: the stream-success report once per item, the rating prompt's counters, the lock screen,
// the alert that a station is refused in the user's region. At start it shows the last station played,
// without playing it, so that the player is not empty after the first run.
//
// Each new stream title of a station is looked up in the music store; the song found shows with its
// artwork and opens a song-heard statistic, which is stored when the song ends (marked as zapping
// when nothing followed within 15 s). Only the answer for the title heard now is shown: an answer
// that arrives after another title, a loading, an error or a stop is dropped. An empty title looks
// nothing up and shows no song.
// The lock screen shows the song found with the station; when playing starts (or starts again after
// buffering) the song already found stays there.
//
// The device variants extend the hooks below, each running this base first. Each report reaches the
// full player (ZKIExpandedPlayer.h) that a variant places in expandedPlayer(): the item, the song, the
// player state, the message, the seek position and the borders of its controls; this base is its
// delegate. The phone's (ZKIGlobalPlayerViewController_iPhone.h) adds the mini player and the panel's
// gestures; the tablet's (ZKIGlobalPlayerViewController_iPad.h) shows the full player always. The main
// content controller embeds a variant (segue "global_player_segue") and flies a chosen row's title
// into its title label; this base has no view of its own and answers the title and tip hooks with
// nothing.
//
// Made with std::make_shared (a variant's scene does it). Main thread only. Nothing here throws but
// std::bad_alloc and what the services it calls throw.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ZKXDataProvider/entities/ENTAppSongEvent.h"
#include "ZKXDataProvider/entities/ENTMusic.h"
#include "app/player/ZKIExpandedPlayer.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/ImageView.h"
#include "playback/ZKUSoundManagerDelegate.h"

class ZKIGlobalPlayerViewController : public ui::ViewController,
                                      public ZKUSoundManagerDelegate,
                                      public ZKIExpandedPlayerDelegate {
public:
    // A song heard at most this long, and followed by no other, was zapped past.
    static constexpr double kZappingSeconds = 15;

    // The item the player shows; none before any.
    const Object& streamableObject() const { return streamableObject_; }
    // The player views' state: 0 idle, 1 connecting or buffering, 2 playing.
    int playerState() const { return playerState_; }
    // The stream title accepted for the current station; none when there is none.
    const std::optional<std::string>& metadataStr() const { return metadataStr_; }
    // A title other than the one stored (none always counts as other) is stored and looked up.
    void setMetadataStr(std::optional<std::string> title);
    // The song-heard statistic open for the song shown; none when none.
    const std::shared_ptr<ENTAppSongEvent>& appSongEvent() const { return appSongEvent_; }
    // Stores the open event when its song ends, then keeps `event` open.
    void setAppSongEvent(std::shared_ptr<ENTAppSongEvent> event);
    // The song shown; none when none.
    const std::shared_ptr<ENTMusic>& shownSong() const { return shownSong_; }
    std::shared_ptr<ui::ImageView> backgroungImageView() const { return backgroungImageView_.lock(); }
    // The full player; none until a variant placed it.
    std::shared_ptr<ZKIExpandedPlayer> expandedPlayer() const { return expandedPlayer_.lock(); }

    // Hooks that the device variants extend.
    // Stores the item and shows it (none: the welcome look).
    virtual void updatePlayerWithObject(const Object& object);
    // A song found for the station's stream title, or none.
    virtual void updatePlayerWithMetadata(const std::shared_ptr<ENTMusic>& song);
    virtual void updateMessage(const std::string& message);
    virtual void didStartPlaying();
    virtual void addButtonBorder();
    virtual void setPlayerState(int state);
    // Looks the stored title up (none or empty: shows no song).
    virtual void updateMetadata();

    // For the main content controller's title animation and the first-use tips: nothing here.
    virtual std::shared_ptr<ui::Label> getTitleLabel() const { return nullptr; }
    virtual void hideTitleLabel() {}
    virtual void showTitleLabel() {}
    // The origin of the title label (getTitleLabel()) in the coordinates of `view` (of the same
    // window); (0, 0) without a view or a label, as here.
    virtual ui::Point playerTitleLabelOriginFromView(const ui::View* view) const;
    // The favourite button the favourites tip points at; none here.
    virtual std::shared_ptr<ui::View> getFavoriteButton() const { return nullptr; }

    // ZKIExpandedPlayerDelegate: nothing here.
    void closeExpandedPlayer() override {}
    void presentShareViewController(const std::shared_ptr<ui::ViewController>&) override {}

    // ZKUSoundManagerDelegate.
    void playerDidStartLoadingObject(const Object& object) override;
    void playerDidStopWithResetMessage(bool reset) override;
    void playerDidStartPlayingObject(const Object& object) override;
    void playerDidReceiveError(const std::string& error) override;
    void playerIsBufferingWithPercentage(std::int32_t percentage) override;
    void playerDidReceiveNewMetaInfo(const std::string& title, bool atAcquisitionTime) override;
    void playerDidGeolocationDeniedToObject(const Object& object) override;
    void playerDidReset() override { playerDidEnd(); }
    void playerDidComplete() override { playerDidEnd(); }
    void playerDidPause() override { playerDidEnd(); }
    // The full player reads the item's own times.
    void updateScrubbableCurrentTime(double currentTime, double totalTime) override;
    bool respondsToSelector(std::string_view selector) const override;

    // The start: this player becomes the engine's device listener and shows the last station played;
    // the engine plays it again only when it was already playing.
    void viewDidLoad() override;
    // Every appearance adds the buttons' borders.
    void viewDidAppear(bool animated) override;

protected:
    // The player's artwork, faint, filling `ground`, and the full player over it, `top` points below
    // its top; the artwork's test id is `testIdPrefix` + ".backgroungImageView".
    void placeFullPlayer(ui::View& ground, const std::string& testIdPrefix, double top = 0);

private:
    // A reset, completion or pause.
    void playerDidEnd();
    // The song the store found for the title being looked up, or none.
    void showFoundSong(const std::shared_ptr<ENTMusic>& found);
    void loadBackgroundImage(const std::optional<std::string>& url);
    // The lock screen's two calls.
    void updateLockScreen(const Object& object, const std::shared_ptr<ENTMusic>& song,
                          const std::optional<std::string>& message, bool isPlaying);
    void updateLockScreenState(bool isPlaying);

    Object streamableObject_;
    int playerState_ = 0;
    std::optional<std::string> metadataStr_;
    std::shared_ptr<ENTAppSongEvent> appSongEvent_;
    std::shared_ptr<ENTMusic> shownSong_;
    // The buffering text the lock screen was last told, while nothing else followed.
    std::optional<std::string> lockScreenBuffering_;
    bool isFirstViewDidAppear_ = false;
    // Counts the lookups, so that only the latest one's answer is shown.
    std::uint64_t lookupSerial_ = 0;
    std::weak_ptr<ui::ImageView> backgroungImageView_;
    std::weak_ptr<ZKIExpandedPlayer> expandedPlayer_;
};
