/*
 * Finds the view that pop-ups are laid over, adds them to it, and runs delayed closes on the main
 * queue. The host lives in one function-local weak pointer that setHostView() writes and
 * hostView() reads.
 */
#include "kit/PopUpPresenter.h"

#include "platform/runloop/Queue.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Window.h"

void PopUpPresenter::setHostView(std::weak_ptr<ui::View> view) {
    host() = std::move(view);
}

std::shared_ptr<ui::View> PopUpPresenter::hostView() {
    if (auto view = host().lock()) return view;
    const auto window = ui::Application::keyWindow();
    // Reached when no host was set or the one set has died. Without a key window or root
    // controller the answer is null, which present() turns into false.
    if (!window || !window->rootViewController()) return nullptr;
    return window->rootViewController()->view();
}

bool PopUpPresenter::present(const std::shared_ptr<ui::View>& popUp) {
    const auto host = hostView();
    if (!host) return false;
    host->addFillingSubview(popUp);
    return true;
}

void PopUpPresenter::closeAfter(std::weak_ptr<const void> owner, double seconds,
                                std::function<void()> close) {
    platform::Queue::main().after(platform::Clock::fromSeconds(seconds),
                                  [owner = std::move(owner), close = std::move(close)] {
                                      // Tested when the time is up, not when it is set.
                                      if (!owner.expired()) close();
                                  });
}

std::weak_ptr<ui::View>& PopUpPresenter::host() {
    static std::weak_ptr<ui::View> view;
    return view;
}
