#pragma once
// The plain grey views the SDK stand-ins show in place of what an SDK would draw (an ad, a store
// sheet), so a person sees the layout: a box with a caption, and a full-screen window with a caption
// and one button that closes it. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/views/Window.h"

namespace sdk {

// A grey box of `size` with `caption` centred in it.
std::shared_ptr<ui::View> captionedBox(const std::string& caption, ui::Size size);

// A window in front of the application's (presenter level, the size of the key window or 375 x 667)
// holding a grey box of `boxSize` (full screen when empty) with `caption` and a button titled
// `buttonTitle` (test id `buttonTestId`) that calls `onButton`. The window shows, as the key window,
// at once; close() or the end of the object hides it and gives the key back to the window that had
// it, so that the application finds its own root screen again.
class CaptionedWindow {
public:
    CaptionedWindow(const std::string& caption, ui::Size boxSize, const std::string& buttonTitle,
                    const std::string& buttonTestId, std::function<void()> onButton);
    ~CaptionedWindow() { close(); }
    CaptionedWindow(const CaptionedWindow&) = delete;
    CaptionedWindow& operator=(const CaptionedWindow&) = delete;

    void close();

private:
    std::shared_ptr<ui::Window> window_;
    std::weak_ptr<ui::Window> previousKeyWindow_;
};

}  // namespace sdk
