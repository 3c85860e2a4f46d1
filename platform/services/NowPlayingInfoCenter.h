#pragma once
// What the desktop's media controls show of the item playing, in place of the platform's now-playing
// information centre: one information dictionary, or none. The application writes it; the desktop's
// adapter (platform/linux/MediaPlayerRemote.h) and tests read it.
//
// Every change posts kDidChangeNotification on the default notification centre (no object), after
// the information is stored.
//
// Main thread only. Nothing throws but std::bad_alloc.

#include <memory>
#include <optional>
#include <string>

#include "platform/SharedInstance.h"
#include "platform/ui/resources/Image.h"

namespace platform {

// The now-playing keys the application fills; an absent key is left out of the information.
struct NowPlayingInfo {
    std::optional<double> playbackRate;
    std::optional<std::string> persistentIdentifier;
    std::optional<std::string> title;
    std::optional<std::string> albumTitle;
    std::optional<std::string> artist;
    // None when no artwork is shown.
    ui::Image artwork;

    friend bool operator==(const NowPlayingInfo&, const NowPlayingInfo&) = default;
};

class NowPlayingInfoCenter {
public:
    static constexpr const char* kDidChangeNotification = "NowPlayingInfoCenterDidChangeNotification";

    static std::shared_ptr<NowPlayingInfoCenter> defaultCenter();
    using ScopedDefaultCenterForTesting = SharedInstance<NowPlayingInfoCenter>::ScopedReplacement;

    const std::optional<NowPlayingInfo>& nowPlayingInfo() const { return info_; }
    void setNowPlayingInfo(std::optional<NowPlayingInfo> info);

private:
    std::optional<NowPlayingInfo> info_;
};

}  // namespace platform
