/*
 * Remote-control events are handled in two steps: a static function maps the event and the
 * player's status to a command, and the receiver carries that command out on the shared sound
 * manager. The mapping touches no state, so it can be checked without a player. The only thing
 * kept between events is the set of ignored kinds already logged.
 */
#include "app/launch/ZKIApplication.h"

#include "platform/Log.h"
#include "playback/ZKUSoundManager.h"
#include "playback/ZKXStreamManager.h"

using ui::RemoteControlEvent;

ZKIApplication::RemoteCommand ZKIApplication::commandForEvent(const RemoteControlEvent& event,
                                                              std::int32_t playerStatus) {
    if (event.type != RemoteControlEvent::RemoteControl) return RemoteCommand::None;
    const bool playing = playerStatus == ZKXStreamManager::kStatusPlaying ||
                         playerStatus == ZKXStreamManager::kStatusLoading ||
                         playerStatus == ZKXStreamManager::kStatusBuffering;
    switch (event.subtype) {
        case RemoteControlEvent::Play:
            return playing ? RemoteCommand::None : RemoteCommand::Play;
        case RemoteControlEvent::Pause:
            return playing ? RemoteCommand::Pause : RemoteCommand::None;
        case RemoteControlEvent::TogglePlayPause:
            // Narrower than `playing`: while the stream is loading or buffering, a toggle asks to
            // play, whereas an explicit pause at the same status does pause.
            return playerStatus == ZKXStreamManager::kStatusPlaying ? RemoteCommand::Pause
                                                                    : RemoteCommand::Play;
        case RemoteControlEvent::NextTrack:
            return RemoteCommand::PlayNext;
        default:
            return RemoteCommand::None;
    }
}

void ZKIApplication::remoteControlReceived(const RemoteControlEvent& event) {
    auto sound = ZKUSoundManager::sharedInstance();
    switch (commandForEvent(event, sound->currentPlayerStatus())) {
        case RemoteCommand::Play:
            sound->playCurrentPlayingObject();
            break;
        case RemoteCommand::Pause:
            sound->pauseCurrentPlayingObject();
            break;
        case RemoteCommand::PlayNext:
            platform::logDebug("Received - UIEventSubtypeRemoteControlNextTrack");
            sound->playNextObject();
            break;
        case RemoteCommand::None:
            // None also results from ordinary events, such as play while already playing. Those,
            // and previous track, are left out of the log; stop and subtypes outside the range are
            // logged.
            const bool known = event.type == RemoteControlEvent::RemoteControl &&
                               event.subtype >= RemoteControlEvent::Play &&
                               event.subtype <= RemoteControlEvent::PreviousTrack &&
                               event.subtype != RemoteControlEvent::Stop;
            if (!known) logUnknownEventOnce(event);
            break;
    }
    beginReceivingRemoteControlEvents();
}

void ZKIApplication::logUnknownEventOnce(const RemoteControlEvent& event) {
    // The insertion fails for a type and subtype seen before, so a repeated event cannot flood the
    // log.
    if (!loggedUnknownEvents_.insert({event.type, event.subtype}).second) return;
    platform::logDebug("ZKIApplication: remote-control event of type %d and subtype %d ignored", event.type,
                       event.subtype);
}
