#pragma once
// The onboarding's podcasts page: a country's podcast chart.
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include "screens/onboarding/ZKIOnBoardingModel.h"

class ZKIPodcastsOnBoardingModel : public ZKIOnBoardingModel {
public:
    static constexpr const char* kScreenName = "ONBOARDING_PODCASTS";

    ui::Image imageTitle() const override;
    std::string messageTitle() const override;
    std::shared_ptr<ZKIMenuItem> menuItemForCountry(
        const std::shared_ptr<ENTCountry>& country) const override;
    std::optional<std::string> screenName() const override { return kScreenName; }
};
