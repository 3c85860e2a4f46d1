#pragma once
// What the top bar's view asks of its controller: the menu button, the search button and the
// search field's cancel button were pressed.
//
// Main thread only.

class ZKITopBarViewDelegate {
public:
    virtual ~ZKITopBarViewDelegate() = default;
    virtual void menuButtonPressed() = 0;
    virtual void searchButtonPressed() = 0;
    virtual void hideSearchView() = 0;
};
