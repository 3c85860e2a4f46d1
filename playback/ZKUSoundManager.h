#pragma once
// The one playback facade: everything that plays, pauses, resumes or stops
// goes through it, and learns what happens through its delegate (in the
// application the fan-out ZKUSoundManagerDelegateManager).
//
// Two engines play: a station (ENTRadio) goes through the stream manager once
// the region rule allows it; an item with a seek position (a podcast episode,
// a recording, a chart song's preview) through an episode player of its own
// (ZKUAVStreamPlayer). A podcast show is played as the queue of its episodes.
// The manager keeps the current object (announcing each change with
// "K_CURRENT_PLAYING_OBJECT_DID_CHANGE_NOTIFICATION"), the last station
// played, the play queue, one listening event per episode, and the audio
// session (interruptions, the silencing hint and route changes pause and
// resume playback).
//
//   auto sound = ZKUSoundManager::sharedInstance();
//   sound->configureAudioSession();
//   sound->playObject(radio);       // loading, buffering, playing, titles ...
//   sound->pauseCurrentPlayingObject();
//
// A station that is not in the catalogue (no identifier) but carries an
// address (streamURL) plays that address through the stream manager: that is
// how an address typed by the user is played.
//
// Threads: call it on the main queue; the engines' reports arrive there and
// are passed on in the thread where they arrive. Nothing here throws but
// std::bad_alloc and std::system_error.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/entities/ENTAppPodcastEvent.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ZKXDataProvider/entities/ENTStreamableObject.h"
#include "platform/SharedInstance.h"
#include "platform/WeakDelegate.h"
#include "platform/audio/AudioPlayerDelegate.h"
#include "platform/notifications/Notification.h"
#include "platform/notifications/NotificationCenter.h"
#include "playback/ZKUAVStreamPlayer.h"
#include "playback/ZKUSoundManagerDelegate.h"
#include "playback/ZKXStreamManager.h"

class ZKUSoundManager : public ZKXStreamManagerDelegate,
                        public ZKUAVStreamPlayerProtocol,
                        public platform::audio::AudioPlayerDelegate,
                        public std::enable_shared_from_this<ZKUSoundManager> {
    struct Passkey {};

public:
    using Object = std::shared_ptr<ENTStreamableObject>;
    using Objects = std::vector<Object>;

    static constexpr const char* kCurrentPlayingObjectDidChangeNotification =
        "K_CURRENT_PLAYING_OBJECT_DID_CHANGE_NOTIFICATION";
    static constexpr const char* kAudioBeginInterruptionNotification = "AudioBeginInterruptionNotification";
    static constexpr const char* kAudioEndInterruptionNotification = "AudioEndInterruptionNotification";
    // currentPlayer(): which engine is active.
    static constexpr int kItemPlayer = 0;
    static constexpr int kStationPlayer = 1;

    static std::shared_ptr<ZKUSoundManager> sharedInstance();
    using ScopedSharedInstanceForTesting = platform::SharedInstance<ZKUSoundManager>::ScopedReplacement;
    // A new manager, the delegate of the stream manager in place (tests
    // install one with ScopedSharedInstanceForTesting).
    static std::shared_ptr<ZKUSoundManager> create();

    explicit ZKUSoundManager(Passkey);
    ~ZKUSoundManager() override;
    ZKUSoundManager(const ZKUSoundManager&) = delete;
    ZKUSoundManager& operator=(const ZKUSoundManager&) = delete;

    // Playing. A station is stored as the last station played; the queue
    // becomes the object alone.
    void playObject(const Object& object);
    // The queue becomes a copy of the list and its first object plays; no
    // list reports the unavailable message.
    void playObjects(const std::optional<Objects>& objects);
    // Plays the current object again when nothing plays (a station from the
    // start, an item resumes).
    void playCurrentPlayingObject();
    // A station stops; an item pauses.
    void pauseCurrentPlayingObject();
    void stopCurrentPlayingObject();
    // When playing: pauses and plays the current object again.
    void restartPlayer();
    // With two or more queued objects, drops the first and plays the rest.
    void playNextObject();
    bool hasNextObjectToPlay() const { return playingObjects_.size() >= 2; }
    // The stored last station, played when the catalogue still has it.
    static void playLatestPlayedRadio();
    // Tears both engines down and plays `url` in a new item engine.
    void playRadioWithAVPlayer(std::int64_t radioID, const std::string& url);
    // Stores the volume and sets it on both engines.
    void setVolume(float volume);

    // The object is the current one: same kind and identifier, or a show and
    // one of its episodes (either way round).
    bool isCurrentPlayingObject(const Object& object) const;
    // The same item: the same kind (class) and identifier.
    static bool isSameItem(const ENTStreamableObject& a, const ENTStreamableObject& b);

    const Object& currentPlayingObject() const { return currentPlayingObject_; }
    // Posts the change notification, also when the object stays the same.
    void setCurrentPlayingObject(Object object);
    // The user's intent: true after a play or resume request, false after a pause or stop.
    bool playing() const { return playing_; }
    void setPlaying(bool playing) { playing_ = playing; }
    // Status 1, 100 or 200.
    bool isPlaying() const;
    // The station path: the stream manager's status; the item path: 1 while
    // the item plays, else 0.
    std::int32_t currentPlayerStatus() const;
    int currentPlayer() const { return avplayer_ ? kItemPlayer : kStationPlayer; }
    // The item path's elapsed and total seconds; 0 on the station path.
    double currentTime() const;
    double totalTime() const;
    void setCurrentTime(double seconds);

    std::shared_ptr<ZKUSoundManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(platform::WeakDelegate<ZKUSoundManagerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    bool useChinaRestriction() const { return useChinaRestriction_; }
    void setUseChinaRestriction(bool use) { useChinaRestriction_ = use; }
    const std::shared_ptr<ZKUAVStreamPlayer>& avplayer() const { return avplayer_; }
    const Objects& playingObjects() const { return playingObjects_; }
    void setPlayingObjects(Objects objects) { playingObjects_ = std::move(objects); }
    const std::shared_ptr<ENTAppPodcastEvent>& podcastEvent() const { return podcastEvent_; }

    // The region rule: the station's region codes against the stored
    // geolocation codes (or the locale's region), then the China rule.
    bool isRadioAllowedInRegion(const ENTRadio& radio) const;
    // "This %@ is currently unavaiable" with the current object's kind word.
    std::string unavailableStreamError() const;

    // Audio session (once, at launch).
    void configureAudioSession();
    void beginAudioInterruption(const platform::Notification& notification);
    void endAudioInterruption(const platform::Notification& notification);
    // Resumes what an interruption paused, then ignores route changes for 1 s.
    void endAudioInterruption();
    void handleAudioHintChange();
    void routeChanged(const platform::Notification& notification);
    void ignoreChangeRouteNotificationToFalse() { ignoreChangeRouteNotification_ = false; }
    bool isPlayingWhenReceiveCall() const { return isPlayingWhenReceiveCall_; }
    void setIsPlayingWhenReceiveCall(bool value) { isPlayingWhenReceiveCall_ = value; }
    bool ignoreChangeRouteNotification() const { return ignoreChangeRouteNotification_; }
    void setIgnoreChangeRouteNotification(bool value) { ignoreChangeRouteNotification_ = value; }

    // The engines' reports (both protocols share these names).
    bool respondsToSelector(std::string_view selector) const override;
    void streamDidStartLoading() override;
    void streamIsBufferingWithPercentage(std::int32_t percentage) override;
    void streamDidStartPlayingObject(const std::any& object) override;
    void streamDidStopWithResetMessage(bool reset) override;
    void streamDidReceiveError(const std::string& error) override;
    void streamDidReceiveError(const std::optional<platform::Error>& error) override;
    void streamDidComplete() override;
    void streamDidReceiveNewMetaInfo(const std::string& title, bool atAcquisitionTime) override;
    void recordStateChanged(std::int32_t status) override;
    void didCompleteRecordingWithFilePath(const std::string& path) override {}
    // The platform audio player's reports. The system makes no audio player of that kind, so
    // neither is ever sent; both do nothing.
    void audioPlayerDidFinishPlaying(platform::audio::AudioPlayer& player, bool successfully) override {}
    void audioPlayerDecodeErrorDidOccur(platform::audio::AudioPlayer& player,
                                        const std::optional<platform::Error>& error) override {}
    void updateScrubbableCurrentTime(double currentTime, double totalTime) override;
    void playerDidPause();

private:
    void playStreamableObject(const Object& object);
    void playRadio(const std::shared_ptr<ENTRadio>& radio);
    void playRadioWithId(std::int64_t radioID);
    void playRadioAddress(const std::string& address);
    void playPodcast(const Object& item);
    void destroyRadioPlayer();
    void destroyRecordAndAVPlayers() { destroyAVPlayer(); }
    void destroyAVPlayer();
    void reportError(const std::optional<std::string>& error);
    // Runs `work` on the main queue while the manager exists.
    void onMain(std::function<void(ZKUSoundManager& self)> work);

    // Read by route changes on the driver's thread.
    std::atomic<bool> playing_ = false;
    bool useChinaRestriction_ = true;
    std::atomic<bool> isPlayingWhenReceiveCall_ = false;
    std::atomic<bool> ignoreChangeRouteNotification_ = false;
    Object currentPlayingObject_;
    platform::WeakDelegate<ZKUSoundManagerDelegate> delegate_;
    std::shared_ptr<ZKUAVStreamPlayer> avplayer_;
    Objects playingObjects_;
    std::shared_ptr<ENTAppPodcastEvent> podcastEvent_;
    std::vector<platform::NotificationCenter::Token> observers_;
};
