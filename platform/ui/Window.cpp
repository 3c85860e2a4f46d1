/*
 * Tracks shown windows in a process-wide list and remembers the key one. Showing a window moves it
 * to the end of the list, and that order decides which is in front within a level. Expired entries
 * are skipped on reading and dropped the next time a window is shown.
 */
#include "platform/ui/Window.h"

#include <algorithm>

#include "platform/ui/MainThread.h"

namespace ui {

namespace {

// In the order shown, the most recent last.
std::vector<std::weak_ptr<Window>>& registry() {
    static std::vector<std::weak_ptr<Window>> windows;
    return windows;
}

std::weak_ptr<Window>& key() {
    static std::weak_ptr<Window> window;
    return window;
}

}  // namespace

Window::Window(const Rect& frame, Level level) : View(frame), level_(level) {
    setHidden(true);
}

void Window::setLevel(Level level) {
    setProperty(level_, level);
}

void Window::makeKeyAndVisible() {
    assertMainThread();
    // The window must already be owned by a shared_ptr, or shared_from_this() throws.
    auto self = std::static_pointer_cast<Window>(shared_from_this());
    auto& windows = registry();
    // Taking out the old entry first keeps a window shown twice from being listed twice.
    std::erase_if(windows, [&](const auto& w) { return w.expired() || w.lock() == self; });
    windows.push_back(self);
    key() = self;
    setHidden(false);
    noteChange();
    setNeedsLayout();
}

bool Window::isKeyWindow() const {
    return key().lock().get() == this;
}

std::shared_ptr<Window> Window::keyWindow() {
    return key().lock();
}

std::vector<std::shared_ptr<Window>> Window::allWindows() {
    std::vector<std::shared_ptr<Window>> windows;
    for (const auto& weak : registry()) {
        if (auto window = weak.lock()) windows.push_back(window);
    }
    return windows;
}

std::vector<std::shared_ptr<Window>> Window::visibleWindows() {
    auto windows = allWindows();
    std::erase_if(windows, [](const auto& window) { return window->isHidden(); });
    // Reversed before a stable sort, so equal levels stay most recent first: A (Normal), B
    // (Alert), C (Normal) gives B, C, A.
    std::reverse(windows.begin(), windows.end());
    std::stable_sort(windows.begin(), windows.end(),
                     [](const auto& a, const auto& b) { return a->level() > b->level(); });
    return windows;
}

}  // namespace ui
