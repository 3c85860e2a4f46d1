#pragma once
// The application as an MPRIS2 media player on the session bus ("org.mpris.MediaPlayer2.orbelin" at
// /org/mpris/MediaPlayer2, interfaces org.mpris.MediaPlayer2 and org.mpris.MediaPlayer2.Player), so
// that the desktop's media controls, media keys and playerctl show what plays and command it.
//
// The main thread hands it state snapshots (publish()); the bus thread (sdbus/BusThread.h) answers
// the properties from the latest one and signals PropertiesChanged for what changed. The methods
// Play, Pause, PlayPause, Next, Stop and Quit reach `commanded` on the main queue; Next only while
// the snapshot says it can go next, Play and Pause likewise. Previous, Seek, SetPosition, OpenUri and
// Raise do nothing, as the player's Can* properties say.
//
// When another instance holds the name, this one takes "org.mpris.MediaPlayer2.orbelin.instance<pid>".
//
// Thread-safe: publish() from any thread; the destructor stops the bus thread, after which
// `commanded` is not called. Nothing throws but std::bad_alloc and std::system_error.

#include <functional>
#include <memory>
#include <string>

namespace platform {

namespace sdbus {
class BusThread;
}

class MprisService {
public:
    static constexpr const char* kBusName = "org.mpris.MediaPlayer2.orbelin";
    static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
    static constexpr const char* kIdentity = "Orbelin";
    static constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

    enum class Command { Play, Pause, PlayPause, Next, Stop, Quit };

    // What the player shows, as MPRIS names it.
    struct State {
        enum class Status { Stopped, Playing, Paused };
        Status status = Status::Stopped;
        // An object path; kNoTrack without an item.
        std::string trackId = kNoTrack;
        std::string title;
        std::string album;
        // Empty: no artist.
        std::string artist;
        // A file:// address; empty: none.
        std::string artUrl;
        bool canPlay = false;
        bool canPause = false;
        bool canGoNext = false;

        friend bool operator==(const State&, const State&) = default;
    };

    using Commanded = std::function<void(Command command)>;

    // On the session bus, or none with the reason in `why` when there is none or the name cannot be
    // taken.
    static std::unique_ptr<MprisService> connect(Commanded commanded, std::string* why);

    ~MprisService();
    MprisService(const MprisService&) = delete;
    MprisService& operator=(const MprisService&) = delete;

    void publish(State state);
    // The bus name taken.
    const std::string& busName() const { return busName_; }

private:
    struct Published;

    MprisService() = default;

    std::string busName_;
    // Declared before the bus thread, which calls into it, so that the thread stops first.
    std::shared_ptr<Published> published_;
    std::unique_ptr<sdbus::BusThread> bus_;
};

}  // namespace platform
