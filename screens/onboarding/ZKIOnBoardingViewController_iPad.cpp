/*
 * Adds a white rounded outline to the pager's two navigation buttons once the base class has
 * finished its own view setup.
 */
#include "screens/onboarding/ZKIOnBoardingViewController_iPad.h"

void ZKIOnBoardingViewController_iPad::viewDidLoad() {
    ZKIOnBoardingViewController::viewDidLoad();
    for (const auto& button : {previousButton(), nextButton()}) {
        button->layer().setBorderWidth(kButtonBorderWidth);
        button->layer().setBorderColor(ui::Color::white());
        button->layer().setCornerRadius(kButtonCornerRadius);
    }
}
