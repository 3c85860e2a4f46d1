#pragma once
// The onboarding's stations page: a country's most popular stations, without their
// city-and-frequency lines.
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include "screens/onboarding/ZKIOnBoardingModel.h"

class ZKIRadiosOnBoardingModel : public ZKIOnBoardingModel {
public:
    static constexpr const char* kScreenName = "ONBOARDING_RADIOS";

    ui::Image imageTitle() const override;
    std::string messageTitle() const override;
    std::shared_ptr<ZKIMenuItem> menuItemForCountry(
        const std::shared_ptr<ENTCountry>& country) const override;
    std::optional<std::string> screenName() const override { return kScreenName; }
};
