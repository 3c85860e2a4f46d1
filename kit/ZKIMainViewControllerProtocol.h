#pragma once
// What the list, home grid, search, suggestion and onboarding screens ask of the main content: play
// one object or a list, open a sub-list or a podcast's episodes, toggle the menu, show or hide the
// search. The main content controller implements it; a screen holds it weakly
// (platform::WeakDelegate) and asks before calling an optional operation, named by its selector.
//
// Main thread only. Operations throw what their implementation throws.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Protocol.h"

class ENTStreamableObject;
class ENTPodcast;
namespace ui {
class Label;
}
// Of the screens above this library, only named here.
class ZKIMenuItem;
class ZKIListViewController;

class ZKIMainViewControllerProtocol : public platform::Protocol {
public:
    using Object = std::shared_ptr<ENTStreamableObject>;
    // The on-screen title label of the row that was tapped, when there was one: the main content
    // flies its text into the player.
    using Label = std::shared_ptr<ui::Label>;

    // Plays the one object.
    virtual void streamableObjectSelected(const Object& object, const Label& label) = 0;
    // Plays the list as its first object's kind says.
    virtual void playlistSelected(const std::vector<Object>& objects, const Label& label) = 0;

    // "menuItemSelected:inListViewController:": opens the item's sub-list.
    virtual void menuItemSelected(const std::shared_ptr<ZKIMenuItem>& item,
                                  const std::shared_ptr<ZKIListViewController>& list) {}
    // "menuButtonPressed"
    virtual void menuButtonPressed() {}
    // "menuDidClose"
    virtual void menuDidClose() {}
    // "openListPodcastEpisodes:"
    virtual void openListPodcastEpisodes(const std::shared_ptr<ENTPodcast>& podcast) {}
    // "showSearchView"
    virtual void showSearchView() {}
    // "hideSearchView:": hides the search, then runs `completion` (which may be empty).
    virtual void hideSearchView(std::function<void()> completion) {}
    // "searchHideKeyBoard"
    virtual void searchHideKeyBoard() {}
};
