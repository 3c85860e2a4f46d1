/*
 * Sits between the sound manager and up to four listeners: each report that comes in is sent on to
 * the filled slots, one after another and in the same thread. Required operations go straight to a
 * slot, while optional ones first ask it whether it names the selector. The slots are the only
 * state, and no report is kept, so a listener set later does not hear earlier ones.
 */
#include "playback/ZKUSoundManagerDelegateManager.h"

#include <array>

#include "playback/ZKUSoundManager.h"

namespace {
using Delegate = ZKUSoundManagerDelegate;
}  // namespace

// The factory registers the new object with the sound manager before the first caller gets it
// back, so a screen that fills a slot through this call can count on reports being routed here.
std::shared_ptr<ZKUSoundManagerDelegateManager> ZKUSoundManagerDelegateManager::sharedInstance() {
    return platform::SharedInstance<ZKUSoundManagerDelegateManager>::get([] {
        auto fanOut = std::make_shared<ZKUSoundManagerDelegateManager>();
        ZKUSoundManager::sharedInstance()->setDelegate(fanOut);
        return fanOut;
    });
}

// Answers for the fan-out itself, whatever the slots hold, because the check for each listener is
// made on sending. "playerDidPause" therefore has to be listed even when no listener names it:
// otherwise the stop that replaces it would never be sent. The strings must match in full, colons
// included; a required operation's name gives false.
bool ZKUSoundManagerDelegateManager::respondsToSelector(std::string_view selector) const {
    static constexpr std::array<std::string_view, 7> kForwarded = {
        "recordStateChanged:",
        "didCompleteRecordingWithRadioInfo:inFilePath:",
        "didCompleteRecordingWithMusicInfo:inFilePath:isAutoRecord:",
        "playerDidReset",
        "playerDidComplete",
        "playerDidPause",
        "updateScrubbableCurrentTime:andTotalTime:"};
    for (auto forwarded : kForwarded)
        if (forwarded == selector) return true;
    return false;
}

// Calls `send` before it returns, which is why the lambdas below may capture their arguments by
// reference. A slot changed during a round takes effect with the next report: if the device
// listener replaces the watch listener, the old one, if still alive, gets this report.
template <class Send>
void ZKUSoundManagerDelegateManager::forEachSlot(Send send) const {
    // Copies: a listener may change the slots while it is called.
    for (const Slot& slot : std::array<Slot, 4>{device_, car_, wc_, onBoarding_})
        if (slot) send(slot);
}

// Required operations are pure virtual in the protocol, so every listener has them and no selector
// is asked for.
void ZKUSoundManagerDelegateManager::playerDidStartLoadingObject(const Object& object) {
    forEachSlot([&](const Slot& slot) { slot.call(&Delegate::playerDidStartLoadingObject, object); });
}

void ZKUSoundManagerDelegateManager::playerDidStopWithResetMessage(bool reset) {
    forEachSlot([&](const Slot& slot) { slot.call(&Delegate::playerDidStopWithResetMessage, reset); });
}

void ZKUSoundManagerDelegateManager::playerDidStartPlayingObject(const Object& object) {
    forEachSlot([&](const Slot& slot) { slot.call(&Delegate::playerDidStartPlayingObject, object); });
}

void ZKUSoundManagerDelegateManager::playerDidReceiveError(const std::string& error) {
    forEachSlot([&](const Slot& slot) { slot.call(&Delegate::playerDidReceiveError, error); });
}

void ZKUSoundManagerDelegateManager::playerIsBufferingWithPercentage(std::int32_t percentage) {
    forEachSlot([&](const Slot& slot) { slot.call(&Delegate::playerIsBufferingWithPercentage, percentage); });
}

void ZKUSoundManagerDelegateManager::playerDidReceiveNewMetaInfo(const std::string& title,
                                                                 bool atAcquisitionTime) {
    forEachSlot([&](const Slot& slot) {
        slot.call(&Delegate::playerDidReceiveNewMetaInfo, title, atAcquisitionTime);
    });
}

void ZKUSoundManagerDelegateManager::playerDidGeolocationDeniedToObject(const Object& object) {
    forEachSlot([&](const Slot& slot) { slot.call(&Delegate::playerDidGeolocationDeniedToObject, object); });
}

// Each slot is asked on its own: a listener without the selector is passed over and the later ones
// still get the status.
void ZKUSoundManagerDelegateManager::recordStateChanged(std::int32_t status) {
    forEachSlot([&](const Slot& slot) {
        slot.callOptional("recordStateChanged:", &Delegate::recordStateChanged, status);
    });
}

void ZKUSoundManagerDelegateManager::didCompleteRecordingWithRadioInfo(const Object& object,
                                                                       const std::string& path) {
    forEachSlot([&](const Slot& slot) {
        slot.callOptional("didCompleteRecordingWithRadioInfo:inFilePath:",
                          &Delegate::didCompleteRecordingWithRadioInfo, object, path);
    });
}

void ZKUSoundManagerDelegateManager::didCompleteRecordingWithMusicInfo(const Object& object,
                                                                       const std::string& path,
                                                                       bool isAutoRecord) {
    forEachSlot([&](const Slot& slot) {
        slot.callOptional("didCompleteRecordingWithMusicInfo:inFilePath:isAutoRecord:",
                          &Delegate::didCompleteRecordingWithMusicInfo, object, path, isAutoRecord);
    });
}

void ZKUSoundManagerDelegateManager::playerDidReset() {
    forEachSlot([](const Slot& slot) { slot.callOptional("playerDidReset", &Delegate::playerDidReset); });
}

void ZKUSoundManagerDelegateManager::playerDidComplete() {
    forEachSlot(
        [](const Slot& slot) { slot.callOptional("playerDidComplete", &Delegate::playerDidComplete); });
}

// If the device listener names the selector and the watch listener does not, the first gets
// playerDidPause() and the second a stop with false; true would clear its title.
void ZKUSoundManagerDelegateManager::playerDidPause() {
    forEachSlot([](const Slot& slot) {
        // A listener that knows no pause shows a stop that keeps its title.
        if (slot.respondsTo("playerDidPause"))
            slot.call(&Delegate::playerDidPause);
        else
            slot.call(&Delegate::playerDidStopWithResetMessage, false);
    });
}

void ZKUSoundManagerDelegateManager::updateScrubbableCurrentTime(double currentTime, double totalTime) {
    forEachSlot([&](const Slot& slot) {
        slot.callOptional("updateScrubbableCurrentTime:andTotalTime:", &Delegate::updateScrubbableCurrentTime,
                          currentTime, totalTime);
    });
}
