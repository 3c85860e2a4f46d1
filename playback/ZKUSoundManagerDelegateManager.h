#pragma once
// The sound manager's one delegate, which passes every report on to the
// listeners in its four slots, in the order device (the player screen), car
// (a slot nothing fills), watch link, onboarding preview. A slot gets a report
// when it is filled and implements the operation; a filled slot without
// "playerDidPause" gets playerDidStopWithResetMessage(false) instead.
//
//   auto fanOut = ZKUSoundManagerDelegateManager::sharedInstance();  // becomes the sound manager's delegate
//   fanOut->setDeviceDelegate(playerScreen);
//
// Slots hold their listeners weakly: a listener that goes away empties its
// slot. Threads: reports are passed on in the thread where they arrive (the
// main queue); set the slots on the main queue.

#include <memory>

#include "platform/SharedInstance.h"
#include "platform/WeakDelegate.h"
#include "playback/ZKUSoundManagerDelegate.h"

class ZKUSoundManagerDelegateManager : public ZKUSoundManagerDelegate {
public:
    using Slot = platform::WeakDelegate<ZKUSoundManagerDelegate>;

    // Made on first use; making it sets it as the sound manager's delegate.
    static std::shared_ptr<ZKUSoundManagerDelegateManager> sharedInstance();
    using ScopedSharedInstanceForTesting =
        platform::SharedInstance<ZKUSoundManagerDelegateManager>::ScopedReplacement;

    std::shared_ptr<ZKUSoundManagerDelegate> deviceDelegate() const { return device_.lock(); }
    void setDeviceDelegate(Slot delegate) { device_ = std::move(delegate); }
    std::shared_ptr<ZKUSoundManagerDelegate> carDelegate() const { return car_.lock(); }
    void setCarDelegate(Slot delegate) { car_ = std::move(delegate); }
    std::shared_ptr<ZKUSoundManagerDelegate> wcDelegate() const { return wc_.lock(); }
    void setWcDelegate(Slot delegate) { wc_ = std::move(delegate); }
    std::shared_ptr<ZKUSoundManagerDelegate> onBoardingDelegate() const { return onBoarding_.lock(); }
    void setOnBoardingDelegate(Slot delegate) { onBoarding_ = std::move(delegate); }

    // It passes every optional operation on.
    bool respondsToSelector(std::string_view selector) const override;

    void playerDidStartLoadingObject(const Object& object) override;
    void playerDidStopWithResetMessage(bool reset) override;
    void playerDidStartPlayingObject(const Object& object) override;
    void playerDidReceiveError(const std::string& error) override;
    void playerIsBufferingWithPercentage(std::int32_t percentage) override;
    void playerDidReceiveNewMetaInfo(const std::string& title, bool atAcquisitionTime) override;
    void playerDidGeolocationDeniedToObject(const Object& object) override;
    void recordStateChanged(std::int32_t status) override;
    void didCompleteRecordingWithRadioInfo(const Object& object, const std::string& path) override;
    void didCompleteRecordingWithMusicInfo(const Object& object, const std::string& path,
                                           bool isAutoRecord) override;
    void playerDidReset() override;
    void playerDidComplete() override;
    void playerDidPause() override;
    void updateScrubbableCurrentTime(double currentTime, double totalTime) override;

private:
    // Runs `send` for each filled slot, in slot order.
    template <class Send>
    void forEachSlot(Send send) const;

    Slot device_;
    Slot car_;
    Slot wc_;
    Slot onBoarding_;
};
