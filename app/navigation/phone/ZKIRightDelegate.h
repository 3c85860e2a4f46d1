#pragma once
// What the phone's main screen asks of the slide-out container that holds it: toggle the menu.
//
// Main thread only.

class ZKIRightDelegate {
public:
    virtual ~ZKIRightDelegate() = default;
    // Closes the menu when it is open, else opens it.
    virtual void hamburgerButtonPressed() = 0;
};
