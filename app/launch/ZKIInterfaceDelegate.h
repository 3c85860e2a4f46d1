#pragma once
// What links and home-screen shortcuts ask of the screen that owns the menu (the phone's left menu,
// the tablet's main screen): open the recents, the favourites or the search, or close the menu. Only
// a slide-out menu closes, so that operation is optional ("closeLeftMenuDelegateHandler").
//
// Main thread only.

#include "platform/Protocol.h"

class ZKIInterfaceDelegate : public platform::Protocol {
public:
    virtual void openRecentsDelegateHandler() = 0;
    virtual void openFavoritesDelegateHandler() = 0;
    virtual void openSearchDelegateHandler() = 0;
    virtual void closeLeftMenuDelegateHandler() {}
};
