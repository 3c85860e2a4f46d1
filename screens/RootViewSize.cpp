/*
 * Measures the space that sheets are sized against, reading the bounds at each call, so a kept
 * result can go stale.
 */
#include "screens/RootViewSize.h"

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Window.h"

namespace screens {

ui::Size rootViewSize() {
    const auto window = ui::Window::keyWindow();
    if (window && window->rootViewController()) return window->rootViewController()->view()->bounds().size;
    return window ? window->bounds().size : ui::Size{320, 480};
}

}  // namespace screens
