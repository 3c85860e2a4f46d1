#pragma once
// The lock screen's (the desktop's media controls') now-playing information, as the player tells it:
// the item shown, the song heard on it, a status message ("Connecting", the buffering text, the
// region refusal) and whether it plays; or only the playing flag after a stop, reset, end or pause.
//
// The information (platform::NowPlayingInfo) holds:
//   playback rate          1.0 while playing, else 0.0
//   persistent identifier  the item's id in decimal, when it has one
//   title                  the item's title, when it has one
//   album title            a non-empty message; else the song's title; else a station's city and
//                          frequency (none when it has no label); else another item's subtitle or ""
//   artist                 the song's artist, only with a song and no message
//   artwork                the song's image, else the item's (a station's television image), once the
//                          image loader has it
// Each update replaces what waits and publishes 0.3 s after the last of a burst, or 1 s after its
// first when updates keep coming (the buffering percentage), so that what waits is shown all the
// same; the state and the artwork build on what waits, else on what is shown. Before each publication the
// play and pause commands are enabled and the next-track command follows the sound manager's queue
// (Update.h).
//
// The like and dislike commands ("Add to Favorites", "Remove from Favorites") add or remove the item
// playing; only the one that applies is enabled.
//
// One shared instance, made on first use with its commands set up; a test installs one made by
// create(). Main thread only. Nothing throws but std::bad_alloc.

#include <memory>
#include <optional>
#include <string>

#include "ZKXDataProvider/entities/ENTMusic.h"
#include "ZKXDataProvider/entities/ENTStreamableObject.h"
#include "platform/SharedInstance.h"
#include "platform/runloop/Cancelable.h"
#include "platform/runloop/Clock.h"
#include "platform/services/NowPlayingInfoCenter.h"
#include "platform/services/RemoteCommandCenter.h"
#include "platform/ui/resources/Image.h"

class ZKINowPlayingInfoCenterManager : public std::enable_shared_from_this<ZKINowPlayingInfoCenterManager> {
public:
    using Info = platform::NowPlayingInfo;
    using Object = std::shared_ptr<ENTStreamableObject>;

    // How long a burst of updates is gathered before it is published: this long after its last
    // update, at most the longest wait after its first.
    static constexpr double kPublicationDelaySeconds = 0.3;
    static constexpr double kLongestWaitSeconds = 1.0;

    static std::shared_ptr<ZKINowPlayingInfoCenterManager> sharedManager();
    // A manager with the like and dislike commands set up.
    static std::shared_ptr<ZKINowPlayingInfoCenterManager> create();
    using ScopedSharedInstanceForTesting =
        platform::SharedInstance<ZKINowPlayingInfoCenterManager>::ScopedReplacement;

    ZKINowPlayingInfoCenterManager() = default;
    virtual ~ZKINowPlayingInfoCenterManager();
    ZKINowPlayingInfoCenterManager(const ZKINowPlayingInfoCenterManager&) = delete;
    ZKINowPlayingInfoCenterManager& operator=(const ZKINowPlayingInfoCenterManager&) = delete;

    // The information waiting to be published, or none.
    const std::optional<Info>& nowInfo() const { return nowInfo_; }

    // The player's two calls; virtual so that a test of the player can record them.
    virtual void updateWithObject(const Object& object, const std::shared_ptr<ENTMusic>& metadata,
                                  const std::optional<std::string>& message, bool isPlaying);
    virtual void updatePlayerState(bool isPlaying);
    void updateImageWith(const Object& object, const std::shared_ptr<ENTMusic>& metadata);
    void updateWithImage(const ui::Image& image, const std::optional<std::string>& title);
    // What waits, else what is shown; none when neither exists.
    std::optional<Info> currentNowInfo() const;
    void updateWithPlayerInfo(std::optional<Info> info);
    void updateCurrentNowInfo();
    void updateFavoriteButton();
    platform::RemoteCommand::Status addToFavoritesHandler();
    platform::RemoteCommand::Status removeFromFavoritesHandler();

private:
    void setUp();

    std::optional<Info> nowInfo_;
    platform::Cancelable publication_;
    // When the first update of the burst waiting was submitted; none when nothing waits.
    std::optional<platform::Clock::TimePoint> burstStart_;
    platform::Cancelable artworkLoad_;
};
