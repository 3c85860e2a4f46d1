#pragma once
// What the phone's left menu asks of the slide-out container that holds it.
//
// Main thread only.

#include <memory>

class ZKIMenuItem;

class ZKILeftDelegate {
public:
    virtual ~ZKILeftDelegate() = default;
    // The main screen shows the item's content; the menu then closes.
    virtual void openMenuWithMenuItem(const std::shared_ptr<ZKIMenuItem>& item) = 0;
    // The menu closes and the main screen opens its search field.
    virtual void openSearchView() = 0;
    // The main screen's container reloads the home tabs.
    virtual void reloadHome() = 0;
    virtual void closeMenuleft() = 0;
};
