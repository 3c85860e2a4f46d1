#pragma once
// The tablet's search screen, shown in the menu panel: a search bar over the search results.
// Loading: the screen becomes its search bar's delegate, the search results below the bar
// (ZKISearchView.h) get the screen's delegate as their main delegate and lose their dimmed
// background, and the bar's placeholder is the localised "Search all radios". Appearing, the bar takes the
// keyboard; once the screen has gone, it gives it up. Every change of the text asks the search manager for
// it, with no delegate: the results view, the manager's delegate since it was made, shows the answers. The
// Cancel button does nothing.
//
// Scene: kSceneIdentifier ("SearchVC"). Test ids: "search", "search.searchBar", and the results'
// "searchView.*".
//
// Made with std::make_shared (the scene does it). Main thread only. Throws std::bad_alloc and what
// the search manager throws.

#include <memory>
#include <string>

#include "kit/ZKIMainViewControllerProtocol.h"
#include "platform/WeakDelegate.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/SearchBar.h"
#include "screens/search/ZKISearchView.h"

class ZKISearchViewController : public ui::ViewController {
public:
    static constexpr const char* kSceneIdentifier = "SearchVC";
    static constexpr double kSearchBarHeight = 44;

    // Registers the scene under kSceneIdentifier in `storyboard`.
    static void registerScenes(const std::string& storyboard);

    // The tablet's main screen, set by the panel before the screen loads.
    void setDelegate(std::weak_ptr<ZKIMainViewControllerProtocol> delegate) {
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<ZKIMainViewControllerProtocol> delegate() const { return delegate_.lock(); }
    std::shared_ptr<ui::SearchBar> searchBar() const { return searchBar_.lock(); }
    std::shared_ptr<ZKISearchView> searchView() const { return searchView_.lock(); }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    platform::WeakDelegate<ZKIMainViewControllerProtocol> delegate_;
    std::weak_ptr<ui::SearchBar> searchBar_;
    std::weak_ptr<ZKISearchView> searchView_;
};
