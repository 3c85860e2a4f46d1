#pragma once
// The now-playing information and the remote commands of the application (platform/services'
// NowPlayingInfoCenter and RemoteCommandCenter) on the desktop, as an MPRIS2 player on the session
// bus (mpris/MprisService.h):
//   Metadata        the information's title, album title, artist, persistent identifier (the track
//                   "/org/orbelin/track/<id>") and, for artwork the image loader keeps on disk, its
//                   file:// address
//   PlaybackStatus  Playing at a rate above 0, else Paused; Stopped when nothing is shown (no
//                   information, or neither a title nor an identifier)
//   CanPlay, CanPause, CanGoNext   the play, pause and next-track commands' enabled flags
// The desktop's Play, Pause, PlayPause, Next and Stop reach the application as remote-control events
// (ui::Application::deliverRemoteControl; Stop as pause, which stops a station); Quit ends the
// application the normal way (its termination path, then the main run loop stops).
//
// The centres' changes are gathered on the main queue and handed to the bus thread as one snapshot.
// Without a session bus there is none: install() answers nothing and says once per process that the
// desktop's media controls are off; the application runs on without them.
//
// Main thread only. Nothing throws but std::bad_alloc and std::system_error.

#include <memory>
#include <optional>

#include "platform/linux/mpris/MprisService.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/services/NowPlayingInfoCenter.h"
#include "platform/services/RemoteCommandCenter.h"
#include "platform/ui/app/Application.h"

namespace platform {

class DesktopMediaControls : public std::enable_shared_from_this<DesktopMediaControls> {
public:
    // Published on the session bus, or none when there is none (logged once).
    static std::shared_ptr<DesktopMediaControls> install();

    // What the desktop is shown for the centres' content.
    static MprisService::State stateFor(const std::optional<NowPlayingInfo>& info,
                                        RemoteCommandCenter& commands);
    // The remote-control event a desktop command is; none for Quit.
    static std::optional<ui::RemoteControlEvent> eventFor(MprisService::Command command);

    ~DesktopMediaControls();

    const MprisService& service() const { return *service_; }

private:
    DesktopMediaControls() = default;
    void changed();
    void publish();
    static void perform(MprisService::Command command);

    std::unique_ptr<MprisService> service_;
    NotificationCenter::Token infoObserver_;
    NotificationCenter::Token commandsObserver_;
    bool publishing_ = false;
};

}  // namespace platform
