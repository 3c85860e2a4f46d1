#pragma once
// The lock screen's now-playing information as the player tells it: the item shown, the song heard on
// it, a status message ("Connecting", the buffering text, the region refusal) and whether it plays; or
// only the playing flag after a stop, reset, end or pause.
//
// FIXME: the information is assembled and published with the lock-screen issue. Until then each call
// is recorded in the call log (sdk::CallLog, sdk "nowPlaying") and nothing is published:
//   "updateWithObject"   "objectID" and "title" of the item, "song" (its title), "message" (each null
//                        when absent), "isPlaying"
//   "updatePlayerState"  "isPlaying"
//
// One shared instance, made on first use. Main thread only. Nothing throws but std::bad_alloc.

#include <memory>
#include <optional>
#include <string>

#include "ZKXDataProvider/entities/ENTMusic.h"
#include "ZKXDataProvider/entities/ENTStreamableObject.h"
#include "platform/SharedInstance.h"

class ZKINowPlayingInfoCenterManager {
public:
    static std::shared_ptr<ZKINowPlayingInfoCenterManager> sharedManager();
    using ScopedSharedInstanceForTesting =
        platform::SharedInstance<ZKINowPlayingInfoCenterManager>::ScopedReplacement;

    void updateWithObject(const std::shared_ptr<ENTStreamableObject>& object,
                          const std::shared_ptr<ENTMusic>& metadata,
                          const std::optional<std::string>& message, bool isPlaying);
    void updatePlayerState(bool isPlaying);
};
