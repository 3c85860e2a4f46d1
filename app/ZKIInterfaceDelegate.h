#pragma once
// What links and home-screen shortcuts ask of the screen that owns the menu (on a phone, the left
// menu): open the recents, the favourites or the search, or close the menu.
//
// Main thread only.

class ZKIInterfaceDelegate {
public:
    virtual ~ZKIInterfaceDelegate() = default;
    virtual void openRecentsDelegateHandler() = 0;
    virtual void openFavoritesDelegateHandler() = 0;
    virtual void openSearchDelegateHandler() = 0;
    virtual void closeLeftMenuDelegateHandler() = 0;
};
