/*
 * Requests from links and shortcuts are passed to the screens through weak references, directly or
 * by a delayed task on the main queue. Each task looks its receiver up when it runs, so a screen
 * that registers during the delay still gets the request.
 */
#include "app/launch/ZKIInterfaceManager.h"

#include "platform/runloop/Queue.h"

std::shared_ptr<ZKIInterfaceManager> ZKIInterfaceManager::sharedInstance() {
    return platform::SharedInstance<ZKIInterfaceManager>::get(
        [] { return std::make_shared<ZKIInterfaceManager>(); });
}

void ZKIInterfaceManager::openWhenReady(Handler handler, double delay) {
    if (delegate_) {
        delegate_.call(handler);
        return;
    }
    // The task holds the manager weakly and reads `delegate_` only when due, not the empty one
    // seen above.
    platform::Queue::main().after(platform::Clock::fromSeconds(delay), [weak = weak_from_this(), handler] {
        if (const auto self = weak.lock()) self->delegate_.call(handler);
    });
}

void ZKIInterfaceManager::openRecentscShotcutHandler() {
    openWhenReady(&ZKIInterfaceDelegate::openRecentsDelegateHandler, kRecentsDelay);
}

void ZKIInterfaceManager::openFavoritescShotcutHandler() {
    openWhenReady(&ZKIInterfaceDelegate::openFavoritesDelegateHandler, kFavoritesDelay);
}

void ZKIInterfaceManager::openSearchShotcutHandler() {
    openWhenReady(&ZKIInterfaceDelegate::openSearchDelegateHandler, kSearchDelay);
}

void ZKIInterfaceManager::openPlayerHandlerWithRadio(const std::shared_ptr<ENTStreamableObject>& radio) {
    // Delayed even when both screens are set. The task shares ownership of `radio`, which
    // therefore outlives the caller's reference.
    platform::Queue::main().after(
        platform::Clock::fromSeconds(kPlayerDelay), [weak = weak_from_this(), radio] {
            const auto self = weak.lock();
            if (!self) return;
            self->delegate_.callOptional("closeLeftMenuDelegateHandler",
                                         &ZKIInterfaceDelegate::closeLeftMenuDelegateHandler);
            if (const auto main = self->mainDelegate_.lock()) main->openPlayerDelegateHandlerWithRadio(radio);
        });
}
