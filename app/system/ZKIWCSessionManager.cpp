/*
 * Turns player callbacks into entries of the watch session's application context, and watch
 * messages into calls on the player, the favourites and the catalogue. Outward, the status
 * callbacks end in sendContext, which edits a copy of the context and sends it back whole; until
 * setupWCSession has stored a session, that path does nothing. Inward, a message is checked for
 * its key and integer on the session's queue and then handled on the main queue. A play request
 * does not write the context itself: that is left to the callbacks the player makes afterwards.
 */
#include "app/system/ZKIWCSessionManager.h"

#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/entities/ENTCountry.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "app/launch/LastOrRecommendedRadio.h"
#include "platform/runloop/BindWeak.h"
#include "platform/runloop/Queue.h"
#include "playback/ZKUSoundManager.h"
#include "playback/ZKUSoundManagerDelegateManager.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUFavoritesManager.h"

namespace {

constexpr const char* kPlayerObject = "player_object";
constexpr const char* kPlayerStatus = "player_status_tag";
constexpr const char* kPlayerMetadata = "player_metadata";
constexpr const char* kPlayerObjectIsFavorite = "player_object_is_favorite";
constexpr const char* kPlayerErrorMessage = "player_error_message";

constexpr std::int32_t kStatusStopped = 0;
constexpr std::int32_t kStatusLoading = 1;
constexpr std::int32_t kStatusPlaying = 2;

using Object = std::shared_ptr<ENTStreamableObject>;

// The integer under `key`; none for an absent key or a value of another type.
std::optional<std::int64_t> integerAt(const nlohmann::json& message, const char* key) {
    // The JSON library's integer test accepts signed and unsigned integers but not floats,
    // booleans or strings, so 1 gives 1 while 1.0 and "1" give none.
    const auto found = message.find(key);
    if (found == message.end() || !found->is_number_integer()) return std::nullopt;
    return found->get<std::int64_t>();
}

// Null entries are left out, so the array can be shorter than the list; an empty list gives an
// empty array, not null.
nlohmann::json dictionaries(const std::vector<Object>& objects) {
    auto list = nlohmann::json::array();
    for (const auto& object : objects)
        if (object) list.push_back(ENTStreamableObject::createDictionaryFromObject(*object));
    return list;
}

// The first of `candidates` that is the same item as `wanted`.
template <class List>
Object sameItemIn(const List& candidates, const ENTStreamableObject& wanted) {
    // The list's order decides between several matches. Null candidates are skipped, so callers
    // need not filter their lists first.
    for (const auto& candidate : candidates)
        if (candidate && ZKUSoundManager::isSameItem(*candidate, wanted)) return candidate;
    return nullptr;
}

}  // namespace

std::shared_ptr<ZKIWCSessionManager> ZKIWCSessionManager::sharedManager() {
    return platform::SharedInstance<ZKIWCSessionManager>::get([] { return create(); });
}

// The fan-out receives the manager only after make_shared has finished, so it is handed a complete
// object that already has an owner. The watch session is not touched here; that takes a separate
// call to setupWCSession.
std::shared_ptr<ZKIWCSessionManager> ZKIWCSessionManager::create() {
    auto manager = std::make_shared<ZKIWCSessionManager>();
    ZKUSoundManagerDelegateManager::sharedInstance()->setWcDelegate(manager);
    return manager;
}

// The session is stored only when it is supported, so a non-null wcSession_ means that updates can
// be attempted. The delegate is set before activation so that a message arriving as soon as the
// session is active finds it. It is passed weakly because the manager owns the session, and a
// strong reference back would keep both alive.
void ZKIWCSessionManager::setupWCSession() {
    auto session = platform::WatchSession::defaultSession();
    if (!session || !session->isSupported()) return;
    wcSession_ = std::move(session);
    wcSession_->setDelegate(weak_from_this());
    wcSession_->activate();
}

// Runs `change` before returning, so callers can let it capture their arguments by reference. Keys
// that `change` leaves alone go out again with their old values.
template <class Change>
void ZKIWCSessionManager::sendContext(Change change) {
    if (!wcSession_) return;
    auto context = wcSession_->applicationContext();
    // Erasing by key throws in this JSON library unless the value is an object, so a null context,
    // for example, is replaced before `change` sees it.
    if (!context.is_object()) context = nlohmann::json::object();
    change(context);
    // A context that cannot be sent is simply not seen by the watch.
    wcSession_->updateApplicationContext(context);
}

// For a change of the item itself. A null object removes the key instead of storing a null, and
// the song is dropped because it was identified in what played before.
void ZKIWCSessionManager::updateApplicationContext(const Object& object, std::int32_t status,
                                                   bool isFavorite) {
    sendContext([&](nlohmann::json& context) {
        if (object)
            context[kPlayerObject] = ENTStreamableObject::createDictionaryFromObject(*object);
        else
            context.erase(kPlayerObject);
        context[kPlayerStatus] = status;
        context.erase(kPlayerMetadata);
        context[kPlayerObjectIsFavorite] = isFavorite;
    });
}

void ZKIWCSessionManager::updateApplicationContext(std::int32_t status) {
    updateApplicationContext(status, std::nullopt);
}

// Leaves the item and its favourite flag in place, so a stopped or paused item is still named in
// the context. Without a message the old text is erased: after a failure, the next buffering
// callback sends status 1 and no text.
void ZKIWCSessionManager::updateApplicationContext(std::int32_t status,
                                                   const std::optional<std::string>& errorMessage) {
    sendContext([&](nlohmann::json& context) {
        context[kPlayerStatus] = status;
        context.erase(kPlayerMetadata);
        if (errorMessage)
            context[kPlayerErrorMessage] = *errorMessage;
        else
            context.erase(kPlayerErrorMessage);
    });
}

// Does not touch the status. Every status update erases the song, so this has to come after the
// status change it belongs to, or the song is lost.
void ZKIWCSessionManager::updateMetadata(const Object& song) {
    sendContext([&](nlohmann::json& context) {
        if (song)
            context[kPlayerMetadata] = ENTStreamableObject::createDictionaryFromObject(*song);
        else
            context.erase(kPlayerMetadata);
    });
}

// Running playback is left alone, so a play message that names nothing usable does not replace
// what is being heard.
void ZKIWCSessionManager::autoStartPlay() {
    const auto sound = ZKUSoundManager::sharedInstance();
    if (sound->playing()) return;
    if (auto radio = lastOrRecommendedRadio()) sound->playObject(radio);
}

// The dictionary must yield a typed object with an id before any lookup. A station returns
// straight from the catalogue, without a search of the phone's lists. For other kinds the item
// playing is tried first, then the queue, the favourites and the recents, so an object already in
// use is preferred to an equal one from a stored list.
Object ZKIWCSessionManager::objectFromDictionary(const nlohmann::json& dictionary) {
    const auto named = ENTStreamableObject::createObjectFromDictionary(dictionary);
    if (!named || !named->objectID()) return nullptr;
    if (std::dynamic_pointer_cast<ENTRadio>(named)) return ZKXDataProvider::radioWithID(*named->objectID());
    const auto sound = ZKUSoundManager::sharedInstance();
    const std::vector<Object> playing = {sound->currentPlayingObject()};
    if (auto found = sameItemIn(playing, *named)) return found;
    if (auto found = sameItemIn(sound->playingObjects(), *named)) return found;
    const auto favorites = ZKUFavoritesManager::sharedManager();
    if (auto found = sameItemIn(favorites->allFavorites(), *named)) return found;
    return sameItemIn(favorites->recentPodcastsAndRadios(), *named);
}

// An exact, case-sensitive match. Some callbacks overridden below, such as playerDidReceiveError,
// answer false here, so this is not a list of everything the class handles.
bool ZKIWCSessionManager::respondsToSelector(std::string_view selector) const {
    return selector == "playerDidReset" || selector == "playerDidComplete" || selector == "playerDidPause" ||
           selector == "session:didReceiveMessage:replyHandler:";
}

// A kind whose dictionary has no "class" leaves the whole context as it was, the status included.
void ZKIWCSessionManager::playerDidStartLoadingObject(const Object& object) {
    if (!object) return;
    // Only the kinds that the watch can tell apart.
    if (!ENTStreamableObject::createDictionaryFromObject(*object).contains("class")) return;
    updateApplicationContext(object, kStatusLoading,
                             ZKUFavoritesManager::sharedManager()->isFavorite(object));
}

void ZKIWCSessionManager::playerDidStopWithResetMessage(bool) {
    updateApplicationContext(kStatusStopped);
}

void ZKIWCSessionManager::playerDidStartPlayingObject(const Object&) {
    updateApplicationContext(kStatusPlaying);
}

// The text lasts only until the next status-only callback: a stop or reset that follows the error
// erases it.
void ZKIWCSessionManager::playerDidReceiveError(const std::string& error) {
    updateApplicationContext(kStatusStopped, error);
}

// The percentage is not passed on, so each step of one buffering run writes the same status.
void ZKIWCSessionManager::playerIsBufferingWithPercentage(std::int32_t) {
    updateApplicationContext(kStatusLoading);
}

void ZKIWCSessionManager::playerDidReset() {
    updateApplicationContext(kStatusStopped);
}

void ZKIWCSessionManager::playerDidComplete() {
    updateApplicationContext(kStatusStopped);
}

void ZKIWCSessionManager::playerDidPause() {
    updateApplicationContext(kStatusStopped);
}

void ZKIWCSessionManager::sessionDidReceiveMessage(platform::WatchSession&, const nlohmann::json& message,
                                                   platform::WatchReply replyHandler) {
    // On the session's queue: everything it touches (player, favourites, catalogue) is the main queue's.
    if (!message.is_object()) return;
    // The queued blocks hold the manager weakly, so waiting work does not prolong its life. They
    // hold their own copy of the message, since the reference is only certain to last for this
    // call.
    const auto weak = weak_from_this();
    if (message.contains("player_action")) {
        const auto action = integerAt(message, "player_action");
        // A value of the wrong type ends the handling; later keys are not tried. A message with
        // "player_action" as the string "1" and "request" 3 therefore gets no reply.
        if (!action) return;
        platform::Queue::main().async(platform::bindWeak(
            weak,
            [message, action = *action](ZKIWCSessionManager& self) { self.playerAction(message, action); }));
    } else if (message.contains("favorite_action")) {
        const auto action = integerAt(message, "favorite_action");
        if (!action) return;
        platform::Queue::main().async(
            platform::bindWeak(weak, [message, action = *action](ZKIWCSessionManager& self) {
                self.favoriteAction(message, action);
            }));
    } else if (message.contains("request")) {
        const auto request = integerAt(message, "request");
        if (!request) return;
        platform::Queue::main().async(
            platform::bindWeak(weak, [request = *request, replyHandler](ZKIWCSessionManager& self) {
                self.request(request, replyHandler);
            }));
    }
}

// Each form falls through to the next when it yields nothing to play. An unknown single item leads
// to the list; a list of three with one unknown item plays the other two; a list with none known
// leads to the automatic start.
void ZKIWCSessionManager::playerAction(const nlohmann::json& message, std::int64_t action) {
    const auto sound = ZKUSoundManager::sharedInstance();
    if (action != 1) {
        sound->stopCurrentPlayingObject();
        return;
    }
    if (const auto found = message.find("current_object_player"); found != message.end()) {
        if (auto object = objectFromDictionary(*found)) {
            sound->playObject(object);
            return;
        }
    }
    if (const auto found = message.find("current_objects_player");
        found != message.end() && found->is_array()) {
        ZKUSoundManager::Objects objects;
        for (const auto& dictionary : *found)
            if (auto object = objectFromDictionary(dictionary)) objects.push_back(std::move(object));
        if (!objects.empty()) {
            sound->playObjects(objects);
            return;
        }
    }
    autoStartPlay();
}

// A missing tag and an unknown item both end as a null object. The lookup comes first because the
// favourites are given the phone's own object, not the one built from the watch's dictionary.
void ZKIWCSessionManager::favoriteAction(const nlohmann::json& message, std::int64_t action) {
    const auto found = message.find("object_tag");
    const auto object = found == message.end() ? nullptr : objectFromDictionary(*found);
    // An item the phone does not know is neither added nor removed.
    if (!object) return;
    const auto favorites = ZKUFavoritesManager::sharedManager();
    if (action == 0)
        favorites->addToFavorite(object, ZKUFavoritesManager::Synchronise::Yes);
    else
        favorites->removeFromFavorites(object, ZKUFavoritesManager::Synchronise::Yes);
}

// Request 1 and unknown numbers never call the reply handler. Requests 3 and 5 reply before
// returning, request 4 once the catalogue answers.
void ZKIWCSessionManager::request(std::int64_t request, const platform::WatchReply& replyHandler) {
    switch (request) {
        case 1:
            sendContext([](nlohmann::json&) {});
            break;
        case 3:
            replyHandler(
                {{"favorites_objects",
                  dictionaries(ZKUFavoritesManager::sharedManager()->getFavoritesPodcastsAndRadios())}});
            break;
        case 4:
            // The callback captures the reply handler by value and not the manager, so it depends
            // on neither this call's arguments nor the manager's lifetime.
            ZKXDataProvider::topRadiosByCountryId(
                ZKUDefaults::currentCountry()->countryID, kTopRadiosLimit,
                [replyHandler](ENTList<ENTRadio> radios) {
                    replyHandler({{"top_radios_objetcs", dictionaries({radios.begin(), radios.end()})}});
                });
            break;
        case 5:
            replyHandler({{"current_country_code", ZKUDefaults::currentCountry()->countryCode.value_or("")}});
            break;
        default:
            break;
    }
}
