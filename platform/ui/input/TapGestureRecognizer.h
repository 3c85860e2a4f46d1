#pragma once
// Recognises one tap: the finger goes up within 10 points of where it went down. It yields to
// controls: a touch that lands on an enabled control inside the recogniser's view is the control's.
// Main thread only.

#include "platform/ui/input/GestureRecognizer.h"

namespace ui {

class TapGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kSlop = 10;

protected:
    void began() override;
    void moved() override;
    void ended() override;
};

}  // namespace ui
