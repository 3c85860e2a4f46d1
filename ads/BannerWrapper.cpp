#include "ads/BannerWrapper.h"

#include "ads/AdServices.h"

BannerWrapper::BannerWrapper(platform::WeakDelegate<BannerObjectDelegate> delegate,
                             std::shared_ptr<sdk::CallLog> log)
    : priority_(AdServices::bannerPriority()), delegate_(std::move(delegate)), log_(std::move(log)) {
    log_->record("bannerWrapper", "init", {{"priority", priority_}});
}

void BannerWrapper::destroy() {
    log_->record("bannerWrapper", "destroy");
}
