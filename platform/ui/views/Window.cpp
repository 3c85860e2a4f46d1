/*
 * Shows windows, tracks which are shown and which is key, and keeps the root controller's view
 * installed and sized. Two function-level statics hold the shared state, both through weak
 * pointers, so a destroyed window drops out of every query by itself. Showing a window moves it to
 * the end of the registry, unhides it and then installs the root view; the front-first list is
 * derived from that order and the levels.
 */
#include "platform/ui/views/Window.h"

#include <algorithm>

#include "platform/SharedFrom.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/MainThread.h"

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

Window::Window(Level level) : Window(Screen::main().bounds(), level) {}

Window::~Window() = default;

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    assertMainThread();
    if (controller == rootViewController_) return;
    // The old controller stays alive in this local until its view is out; viewIfLoaded() avoids
    // loading a view just to remove it.
    auto old = std::move(rootViewController_);
    rootViewController_ = std::move(controller);
    if (old && old->isViewLoaded() && old->viewIfLoaded()->superview().get() == this) {
        old->viewIfLoaded()->removeFromSuperview();
    }
    if (!isHidden()) installRootView();
}

void Window::installRootView() {
    if (!rootViewController_) return;
    auto view = rootViewController_->view();
    if (view->superview().get() != this) {
        view->setFrame(rootViewFrame());
        view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        addSubview(view);
    }
    // Runs even when the view was already installed, so showing a window again also notifies the
    // controller.
    rootViewController_->viewMovedToWindow();
}

Rect Window::rootViewFrame() const {
    if (rootViewController_ && rootViewController_->wantsFullScreenLayout()) return bounds();
    // With an application frame spanning y 20 to 480, a window at y 100 and 200 high gets -80 to
    // 380, clamped to 0 to 200.
    const Rect area = Screen::main().applicationFrame().offsetBy(-frame().minX(), -frame().minY());
    const double top = std::max(0.0, area.minY());
    const double bottom = std::min(bounds().size.height, area.maxY());
    return {0, top, bounds().size.width, std::max(0.0, bottom - top)};
}

void Window::layoutSubviews() {
    View::layoutSubviews();
    auto view = rootViewController_ ? rootViewController_->viewIfLoaded() : nullptr;
    // Comes after the base pass so that this frame has the last word over pins.
    if (view && view->superview().get() == this) view->setFrame(rootViewFrame());
}

void Window::setLevel(Level level) {
    setProperty(level_, level);
}

void Window::makeKeyAndVisible() {
    makeKeyWindow();
    makeVisible();
}

void Window::makeVisible() {
    assertMainThread();
    auto self = platform::sharedFrom(this);
    auto& windows = registry();
    // Dropping this window's earlier entry keeps it listed once, at its latest position.
    std::erase_if(windows, [&](const auto& w) { return w.expired() || w.lock() == self; });
    windows.push_back(self);
    setHidden(false);
    setNeedsRedraw();
    setNeedsLayout();
    installRootView();
}

void Window::makeKeyWindow() {
    assertMainThread();
    key() = platform::sharedFrom(this);
    setNeedsRedraw();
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
    // The stable sort keeps this newest-first order within a level: normal A, alert B, normal C
    // shown in turn give B, C, A.
    std::reverse(windows.begin(), windows.end());
    std::stable_sort(windows.begin(), windows.end(),
                     [](const auto& a, const auto& b) { return a->level() > b->level(); });
    return windows;
}

}  // namespace ui
