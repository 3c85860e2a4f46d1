#pragma once
// The delegate protocol of the platform's audio player: the player of one sound file or of sound
// data in memory, apart from the media player of platform/media. The desktop has no such player and
// the system makes none; the protocol is here for the objects that conform to it (the sound
// manager). Both operations are optional, named by the platform's selectors.
//
// Threads: the player would call its delegate on the main queue. Nothing here throws.

#include <optional>

#include "platform/Error.h"
#include "platform/Protocol.h"

namespace platform::audio {

// The platform's audio player, which a delegate's reports name. The desktop has none: this one plays
// nothing, and only a test makes one, to report with.
class AudioPlayer {};

class AudioPlayerDelegate : public platform::Protocol {
public:
    // "audioPlayerDidFinishPlaying:successfully:": the player reached the end of its sound, or
    // (`successfully` false) stopped because it could not decode it.
    virtual void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) {}
    // "audioPlayerDecodeErrorDidOccur:error:": the player met data it cannot decode.
    virtual void audioPlayerDecodeErrorDidOccur(AudioPlayer& player, const std::optional<Error>& error) {}
};

}  // namespace platform::audio
