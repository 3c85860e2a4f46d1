/*
 * Writes each now-playing update to the SDK call log as a named record with its values, through
 * one shared manager. It keeps no state of its own, so a record holds just what the caller passed.
 */
#include "app/ZKINowPlayingInfoCenterManager.h"

#include <nlohmann/json.hpp>

#include "platform/sdk/CallLog.h"

namespace {

constexpr const char* kLogName = "nowPlaying";

// Turns an empty optional into JSON null, which is what a default-constructed json value is; an
// optional holding "Jazz" gives the string "Jazz".
template <class T>
nlohmann::json orNull(const std::optional<T>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json();
}

}  // namespace

std::shared_ptr<ZKINowPlayingInfoCenterManager> ZKINowPlayingInfoCenterManager::sharedManager() {
    return platform::SharedInstance<ZKINowPlayingInfoCenterManager>::get(
        [] { return std::make_shared<ZKINowPlayingInfoCenterManager>(); });
}

void ZKINowPlayingInfoCenterManager::updateWithObject(const std::shared_ptr<ENTStreamableObject>& object,
                                                      const std::shared_ptr<ENTMusic>& metadata,
                                                      const std::optional<std::string>& message,
                                                      bool isPlaying) {
    // Both pointers are tested before use, so a null object logs null for objectID and title, and
    // null metadata logs null for song. The keys are present in every record.
    sdk::CallLog::shared()->record(kLogName, "updateWithObject",
                                   {{"objectID", object ? orNull(object->objectID()) : nullptr},
                                    {"title", object ? orNull(object->title()) : nullptr},
                                    {"song", metadata ? orNull(metadata->title()) : nullptr},
                                    {"message", orNull(message)},
                                    {"isPlaying", isPlaying}});
}

void ZKINowPlayingInfoCenterManager::updatePlayerState(bool isPlaying) {
    sdk::CallLog::shared()->record(kLogName, "updatePlayerState", {{"isPlaying", isPlaying}});
}
