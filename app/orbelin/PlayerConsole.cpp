#include "app/orbelin/PlayerConsole.h"

#include <iostream>
#include <utility>

#include "ZKXPlayer/Url.h"
#include "ZKXPlayer/ZKXENTPlayerStreamMaster.h"
#include "platform/runloop/RunLoop.h"
#include "platform/text/Utf8.h"
#include "playback/ZKXStreamManager.h"

namespace orbelin {

bool PlayerConsole::respondsToSelector(std::string_view selector) const {
    return selector == "recordStateChanged:" || selector == "playerDidComplete";
}

void PlayerConsole::print(const std::string& line) {
    // Titles and names come from stations and the catalogue: their control characters must not
    // reach the terminal.
    std::cout << platform::printableText(line) << std::endl;
}

void PlayerConsole::end() {
    platform::RunLoop::stop();
}

void PlayerConsole::playerDidStartLoadingObject(const Object&) {
    // The stream manager reports loading again for each new candidate.
    if (loading_) return;
    loading_ = true;
    buffering_ = -1;
    playing_ = false;
    songHeard_.clear();
    print("Loading");
    // A server that accepts and never answers holds each request for its whole time-out: say what
    // the wait is for.
    loadingSince_ = platform::Clock::current()->now();
    waitReports_ = platform::Timer(platform::Queue::main(), kWaitReportInterval,
                                   platform::Timer::Repeat::Repeating, [this] { reportWait(); });
}

void PlayerConsole::loaded() {
    loading_ = false;
    waitReports_.invalidate();
}

void PlayerConsole::reportWait() const {
    std::string server = "the station's server";
    const auto player = ZKXStreamManager::sharedInstance()->player();
    if (const auto master = player ? player->currentStreamMaster() : nullptr) {
        try {
            const ZKX::Player::Url address(master->streamUrl().absoluteString());
            if (!address.host().empty())
                server = address.host() + (address.port().empty() ? "" : ":" + address.port());
        } catch (const ZKX::Player::Url::parse_error&) {
        }
    }
    const auto waited =
        std::chrono::duration_cast<std::chrono::seconds>(platform::Clock::current()->now() - loadingSince_);
    print("Waiting for " + server + " to answer (" + std::to_string(waited.count()) + " s)");
}

void PlayerConsole::playerIsBufferingWithPercentage(std::int32_t percentage) {
    loaded();
    playing_ = false;
    if (percentage == buffering_) return;
    buffering_ = percentage;
    print("Buffering " + std::to_string(percentage) + "%");
}

void PlayerConsole::playerDidStartPlayingObject(const Object&) {
    loaded();
    buffering_ = -1;
    played_ = true;
    // Playing is reported again by each thing that says so (the buffer filled, the player core), each
    // time with the last song title: one line each while nothing else happens.
    if (std::exchange(playing_, true)) return;
    print("Playing");
}

void PlayerConsole::playerDidReceiveNewMetaInfo(const std::string& title, bool atAcquisitionTime) {
    if (atAcquisitionTime || title.empty() || title == songHeard_) return;
    songHeard_ = title;
    print("Now playing: " + title);
}

void PlayerConsole::playerDidReceiveError(const std::string& error) {
    loaded();
    failed_ = true;
    print(error);
}

void PlayerConsole::playerDidStopWithResetMessage(bool) {
    loaded();
    print("Stopped");
    end();
}

void PlayerConsole::playerDidComplete() {
    loaded();
    print("Finished");
    end();
}

void PlayerConsole::playerDidGeolocationDeniedToObject(const Object& object) {
    loaded();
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
