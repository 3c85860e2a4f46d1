#pragma once
// The application object: it turns the platform's remote-control events (headphone buttons, the lock
// screen, the desktop's media keys) into playback commands of the sound manager and holds no state.
//
// Only events of the remote-control type act, by the player's status (ZKUSoundManager's
// currentPlayerStatus: 1 playing, 100 loading, 200 buffering count as playing for play and pause,
// only 1 for the toggle):
//
//   play (100)          play the current object, unless it is playing
//   pause (101)         pause it, when it is playing
//   toggle (103)        pause at status 1, otherwise play
//   next track (104)    play the next object of the queue
//   anything else       nothing (logged the first time each kind arrives)
//
// Reception is armed again after every event, whatever it was.
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <cstdint>
#include <set>
#include <utility>

#include "platform/ui/app/Application.h"

class ZKIApplication : public ui::Application {
public:
    enum class RemoteCommand { None, Play, Pause, PlayNext };

    // What an event does at the player's status.
    static RemoteCommand commandForEvent(const ui::RemoteControlEvent& event, std::int32_t playerStatus);

    bool canBecomeFirstResponder() const override { return true; }
    void remoteControlReceived(const ui::RemoteControlEvent& event) override;

private:
    void logUnknownEventOnce(const ui::RemoteControlEvent& event);

    std::set<std::pair<int, int>> loggedUnknownEvents_;
};
