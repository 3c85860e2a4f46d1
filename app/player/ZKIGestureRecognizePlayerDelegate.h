#pragma once
// What the phone's player asks of the screen that docks it: follow a drag of its bar, open it and
// close it.
//
// Main thread only.

namespace ui {
class PanGestureRecognizer;
}

class ZKIGestureRecognizePlayerDelegate {
public:
    virtual ~ZKIGestureRecognizePlayerDelegate() = default;
    virtual void updatePlayerPositionWithGesture(ui::PanGestureRecognizer& gesture) = 0;
    virtual void openPlayer() = 0;
    virtual void closePlayer() = 0;
};
