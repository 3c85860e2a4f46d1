#pragma once
// What the sound manager reports to the screens. Required operations are
// always implemented; an optional one is called only when the receiver names
// its selector in respondsToSelector().

#include <cstdint>
#include <memory>
#include <string>

#include "ZKXDataProvider/entities/ENTStreamableObject.h"
#include "platform/Protocol.h"

class ZKUSoundManagerDelegate : public platform::Protocol {
public:
    using Object = std::shared_ptr<ENTStreamableObject>;

    // An engine starts loading the current object.
    virtual void playerDidStartLoadingObject(const Object& object) = 0;
    // An engine stopped: `reset` is true for a stop (the title shown is to be
    // cleared), false after an error or an item's stop.
    virtual void playerDidStopWithResetMessage(bool reset) = 0;
    // Sound starts, or an item resumes.
    virtual void playerDidStartPlayingObject(const Object& object) = 0;
    // An engine failed, or nothing could be played: the text the user sees.
    virtual void playerDidReceiveError(const std::string& error) = 0;
    // 0 to 99.
    virtual void playerIsBufferingWithPercentage(std::int32_t percentage) = 0;
    // A station's song title, capitalised: `atAcquisitionTime` is true when
    // it was just received, false when its audio is heard.
    virtual void playerDidReceiveNewMetaInfo(const std::string& title, bool atAcquisitionTime) = 0;
    // The region rule refused the station.
    virtual void playerDidGeolocationDeniedToObject(const Object& object) = 0;

    // Optional: "recordStateChanged:" (the stream manager's record status).
    virtual void recordStateChanged(std::int32_t status) {}
    // Optional: "didCompleteRecordingWithRadioInfo:inFilePath:" (never sent).
    virtual void didCompleteRecordingWithRadioInfo(const Object& object, const std::string& path) {}
    // Optional: "didCompleteRecordingWithMusicInfo:inFilePath:isAutoRecord:" (never sent).
    virtual void didCompleteRecordingWithMusicInfo(const Object& object, const std::string& path,
                                                   bool isAutoRecord) {}
    // Optional: "playerDidReset" (never sent).
    virtual void playerDidReset() {}
    // Optional: "playerDidComplete": the last queued item reached its end.
    virtual void playerDidComplete() {}
    // Optional: "playerDidPause": an item was paused.
    virtual void playerDidPause() {}
    // Optional: "updateScrubbableCurrentTime:andTotalTime:", ten times a
    // second while an item plays (seconds).
    virtual void updateScrubbableCurrentTime(double currentTime, double totalTime) {}
};
