#pragma once
// The player screen of the command-line front end: it sits in the device slot
// of the sound manager's fan-out and prints what the user would see, one line
// per event, flushed at once:
//   Loading
//   Waiting for stream.example:8000 to answer (10 s)   (every 10 s until it does)
//   Buffering 40%
//   Playing                         (once until the state changes)
//   Now playing: Artist - Song      (a title, when its audio is heard; once per song)
//   Recording
//   Error: Try other radio.         (the player's own message)
//   Stopped
//   Not available in your region: FIP
// The run ends (RunLoop::stop) when playback stops by itself or the station is
// refused. Main queue only.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "ZKXPlayer/ZKXENTPlayer.h"
#include "platform/runloop/Clock.h"
#include "platform/runloop/Timer.h"
#include "playback/ZKUSoundManagerDelegate.h"

namespace orbelin {

class PlayerConsole : public ZKUSoundManagerDelegate {
public:
    // With `record`, recording starts as soon as the stream can be recorded.
    explicit PlayerConsole(bool record) : record_(record) {}

    bool respondsToSelector(std::string_view selector) const override;

    void playerDidStartLoadingObject(const Object& object) override;
    void playerDidStopWithResetMessage(bool reset) override;
    void playerDidStartPlayingObject(const Object& object) override;
    void playerDidReceiveError(const std::string& error) override;
    void playerIsBufferingWithPercentage(std::int32_t percentage) override;
    void playerDidReceiveNewMetaInfo(const std::string& title, bool atAcquisitionTime) override;
    void playerDidGeolocationDeniedToObject(const Object& object) override;
    void recordStateChanged(std::int32_t status) override;
    void playerDidComplete() override;

    // Prints one line, its control characters escaped (platform::printableText).
    static void print(const std::string& line);

    bool played() const { return played_; }
    bool failed() const { return failed_; }
    // The station player that recorded, kept for its files once the stream
    // manager lets it go.
    const std::shared_ptr<ZKXENTPlayer>& recordingPlayer() const { return recordingPlayer_; }

    // How often a load that has not answered yet says what it waits for.
    static constexpr std::chrono::seconds kWaitReportInterval{10};

private:
    void end();
    // Loading is over (playing, an error, a stop): no more waiting lines.
    void loaded();
    // "Waiting for HOST to answer (N s)": the server of the address being tried.
    void reportWait() const;

    const bool record_;
    bool played_ = false;
    bool failed_ = false;
    bool loading_ = false;
    // "Playing" was the last state printed.
    bool playing_ = false;
    // The title of the last "Now playing" line since the stream began loading.
    std::string songHeard_;
    platform::Clock::TimePoint loadingSince_{};
    platform::Timer waitReports_;
    std::int32_t buffering_ = -1;
    std::shared_ptr<ZKXENTPlayer> recordingPlayer_;
};

}  // namespace orbelin
