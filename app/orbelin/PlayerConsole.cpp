#include "app/orbelin/PlayerConsole.h"

#include <iostream>

#include "platform/runloop/RunLoop.h"
#include "playback/ZKXStreamManager.h"

namespace orbelin {

bool PlayerConsole::respondsToSelector(std::string_view selector) const {
    return selector == "recordStateChanged:" || selector == "playerDidComplete";
}

void PlayerConsole::print(const std::string& line) {
    std::cout << line << std::endl;
}

void PlayerConsole::end() {
    platform::RunLoop::stop();
}

void PlayerConsole::playerDidStartLoadingObject(const Object&) {
    // The stream manager reports loading again for each new candidate.
    if (loading_) return;
    loading_ = true;
    buffering_ = -1;
    print("Loading");
}

void PlayerConsole::playerIsBufferingWithPercentage(std::int32_t percentage) {
    loading_ = false;
    if (percentage == buffering_) return;
    buffering_ = percentage;
    print("Buffering " + std::to_string(percentage) + "%");
}

void PlayerConsole::playerDidStartPlayingObject(const Object&) {
    loading_ = false;
    buffering_ = -1;
    played_ = true;
    print("Playing");
}

void PlayerConsole::playerDidReceiveNewMetaInfo(const std::string& title, bool atAcquisitionTime) {
    if (atAcquisitionTime || title.empty()) return;
    print("Now playing: " + title);
}

void PlayerConsole::playerDidReceiveError(const std::string& error) {
    failed_ = true;
    print(error);
}

void PlayerConsole::playerDidStopWithResetMessage(bool) {
    print("Stopped");
    end();
}

void PlayerConsole::playerDidComplete() {
    print("Finished");
    end();
}

void PlayerConsole::playerDidGeolocationDeniedToObject(const Object& object) {
    failed_ = true;
    print("Not available in your region: " + object->title().value_or(""));
    end();
}

void PlayerConsole::recordStateChanged(std::int32_t status) {
    auto manager = ZKXStreamManager::sharedInstance();
    if (status == ZKXStreamManager::kRecordRecordable && record_ && !recordingPlayer_) {
        recordingPlayer_ = manager->player();
        manager->startRecordStream();
    } else if (status == ZKXStreamManager::kRecordRecording) {
        print("Recording");
    }
}

}  // namespace orbelin
