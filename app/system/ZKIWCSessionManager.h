#pragma once
// The phone's side of the watch link: publishes the player's state as the watch session's application
// context and answers the watch's messages.
//
// Context keys: "player_object" (the item being loaded or played, as its watch-link dictionary),
// "player_status_tag" (0 stopped, paused, ended, reset or failed; 1 loading or buffering; 2
// playing), "player_metadata" (the song identified, until the next status change),
// "player_object_is_favorite", "player_error_message" (the last failure's text, until the next
// status-only update). Each update starts from the session's current context.
//
// Messages (the first key present decides; only messages that wait for a reply are handled):
//   "player_action" 1    play "current_object_player", else "current_objects_player", else the
//                        automatic start; any other integer stops playback
//   "favorite_action" 0  adds "object_tag" to the favourites (synchronised); any other integer removes it
//   "request" 1          publishes the context again; 3 replies "favorites_objects"; 4 replies
//                        "top_radios_objetcs" (the current country's first 15 stations); 5 replies
//                        "current_country_code"
// The watch's dictionaries only name an item: a station is taken from the catalogue by its id, any
// other kind from what the phone already holds (the item playing or queued, the favourites, the
// recents); the watch's stream address is never played, and an item found nowhere is left out.
//
// It sits in the watch slot of the sound manager's delegate fan-out from its creation on.
//
// Threads: playback callbacks and context updates on the main queue. Messages arrive on the
// session's queue and are handed to the main queue, where the favourites, the catalogue and the
// player are used and replies are sent. Made with sharedManager(); tests install one with
// ScopedSharedInstanceForTesting (and a session with WatchSession::ScopedDefaultForTesting). Nothing
// here throws but std::bad_alloc and what the services it calls throw.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/SharedInstance.h"
#include "platform/watch/WatchSession.h"
#include "playback/ZKUSoundManagerDelegate.h"

class ZKIWCSessionManager : public ZKUSoundManagerDelegate,
                            public platform::WatchSessionDelegate,
                            public std::enable_shared_from_this<ZKIWCSessionManager> {
public:
    static constexpr std::int64_t kTopRadiosLimit = 15;

    // Made on first use (by create()).
    static std::shared_ptr<ZKIWCSessionManager> sharedManager();
    // A new manager in the watch slot of the shared fan-out.
    static std::shared_ptr<ZKIWCSessionManager> create();
    // A new manager (create()) as the shared one for a scope.
    struct ScopedSharedInstanceForTesting {
        std::shared_ptr<ZKIWCSessionManager> manager = create();
        platform::SharedInstance<ZKIWCSessionManager>::ScopedReplacement replacement{manager};
    };

    // The default session, kept when it is supported; the manager becomes its delegate and activates it.
    void setupWCSession();
    const std::shared_ptr<platform::WatchSession>& wcSession() const { return wcSession_; }

    void updateApplicationContext(const std::shared_ptr<ENTStreamableObject>& object, std::int32_t status,
                                  bool isFavorite);
    void updateApplicationContext(std::int32_t status);
    void updateApplicationContext(std::int32_t status, const std::optional<std::string>& errorMessage);
    // The song identified (or none, which removes it).
    void updateMetadata(const std::shared_ptr<ENTStreamableObject>& song);
    // When nothing plays: the last station played, else the first recommended one.
    void autoStartPlay();

    // The item a watch dictionary names, as the phone knows it; none when it knows none.
    static std::shared_ptr<ENTStreamableObject> objectFromDictionary(const nlohmann::json& dictionary);

    // ZKUSoundManagerDelegate
    bool respondsToSelector(std::string_view selector) const override;
    void playerDidStartLoadingObject(const Object& object) override;
    void playerDidStopWithResetMessage(bool reset) override;
    void playerDidStartPlayingObject(const Object& object) override;
    void playerDidReceiveError(const std::string& error) override;
    void playerIsBufferingWithPercentage(std::int32_t percentage) override;
    void playerDidReceiveNewMetaInfo(const std::string& title, bool atAcquisitionTime) override {}
    void playerDidGeolocationDeniedToObject(const Object& object) override {}
    void playerDidReset() override;
    void playerDidComplete() override;
    void playerDidPause() override;

    // platform::WatchSessionDelegate
    void sessionDidReceiveMessage(platform::WatchSession& session, const nlohmann::json& message,
                                  platform::WatchReply replyHandler) override;

private:
    // Sends the context changed by `change`; nothing without a session.
    template <class Change>
    void sendContext(Change change);
    void playerAction(const nlohmann::json& message, std::int64_t action);
    void favoriteAction(const nlohmann::json& message, std::int64_t action);
    void request(std::int64_t request, const platform::WatchReply& replyHandler);

    std::shared_ptr<platform::WatchSession> wcSession_;
};
