/*
 * Stores the now-playing information before announcing it, so observers read the new value;
 * setting an equal value is announced as well.
 */
#include "platform/services/NowPlayingInfoCenter.h"

#include "platform/notifications/NotificationCenter.h"

namespace platform {

std::shared_ptr<NowPlayingInfoCenter> NowPlayingInfoCenter::defaultCenter() {
    return SharedInstance<NowPlayingInfoCenter>::get([] { return std::make_shared<NowPlayingInfoCenter>(); });
}

void NowPlayingInfoCenter::setNowPlayingInfo(std::optional<NowPlayingInfo> info) {
    info_ = std::move(info);
    NotificationCenter::defaultCenter().post(kDidChangeNotification);
}

}  // namespace platform
