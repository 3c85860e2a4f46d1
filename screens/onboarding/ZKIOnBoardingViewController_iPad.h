#pragma once
// The onboarding on a tablet: the same pager, with Previous and Next outlined in white (1 point,
// corners rounded by 5).
//
// Made with std::make_shared (its scene in "Main_iPad" does it). Main thread only.

#include "screens/onboarding/ZKIOnBoardingViewController.h"

class ZKIOnBoardingViewController_iPad : public ZKIOnBoardingViewController {
public:
    static constexpr double kButtonBorderWidth = 1;
    static constexpr double kButtonCornerRadius = 5;

    void viewDidLoad() override;
};
