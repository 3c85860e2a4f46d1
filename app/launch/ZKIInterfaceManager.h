#pragma once
// Opens the player, the recents, the favourites or the search for a link or a home-screen shortcut,
// once the screens that do it exist: at a cold start they may not yet. Two weak references, set by
// the screens as their views load:
//   delegate      the screen that owns the menu (the phone's left menu, the tablet's main screen);
//   mainDelegate  the main content controller.
//
// The recents wait 1.0 s, the favourites and the search 0.5 s, when no delegate is set yet; with one
// they act at once. A station always waits 0.5 s: then the menu closes (when the delegate answers
// "closeLeftMenuDelegateHandler") and the main content controller plays the station. A delayed call
// is never cancelled by a later one and never retried: a delegate still missing then means the action
// is dropped. Delays run on the main queue's clock.
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>

#include "ZKXDataProvider/entities/ENTStreamableObject.h"
#include "app/launch/ZKIInterfaceDelegate.h"
#include "app/launch/ZKIMainInterfaceDelegate.h"
#include "platform/SharedInstance.h"
#include "platform/WeakDelegate.h"

class ZKIInterfaceManager : public std::enable_shared_from_this<ZKIInterfaceManager> {
public:
    static constexpr double kRecentsDelay = 1.0;
    static constexpr double kFavoritesDelay = 0.5;
    static constexpr double kSearchDelay = 0.5;
    static constexpr double kPlayerDelay = 0.5;

    static std::shared_ptr<ZKIInterfaceManager> sharedInstance();
    using ScopedSharedInstanceForTesting = platform::SharedInstance<ZKIInterfaceManager>::ScopedReplacement;

    std::shared_ptr<ZKIInterfaceDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<ZKIInterfaceDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<ZKIMainInterfaceDelegate> mainDelegate() const { return mainDelegate_.lock(); }
    void setMainDelegate(const std::weak_ptr<ZKIMainInterfaceDelegate>& delegate) {
        mainDelegate_ = delegate;
    }

    void openRecentscShotcutHandler();
    void openFavoritescShotcutHandler();
    void openSearchShotcutHandler();
    void openPlayerHandlerWithRadio(const std::shared_ptr<ENTStreamableObject>& radio);

private:
    using Handler = void (ZKIInterfaceDelegate::*)();
    // Calls `handler` on the delegate at once when there is one, else after `delay`.
    void openWhenReady(Handler handler, double delay);

    platform::WeakDelegate<ZKIInterfaceDelegate> delegate_;
    std::weak_ptr<ZKIMainInterfaceDelegate> mainDelegate_;
};
