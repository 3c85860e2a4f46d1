#pragma once
// The phone's top bar: the menu button on the left, the title in the middle and the search button on
// the right, in the application's red; the search button swaps the title for a search field
// (openSearchPanel) and the field's cancel button asks to close the search (hideSearchPanel). Every
// change of the field's text asks the search manager for it; the search results overlay is the
// manager's delegate.
//
// States: the title state (title and search button shown, search field's container hidden) and the
// search state (the container shown with the keyboard, title and search button transparent); each
// change is a 0.2 s fade.
//
// Test ids: "topBar", "topBar.menuButton", "topBar.titleLabel", "topBar.searchButton",
// "topBar.searchBarView", "topBar.searchBar".
//
// Made by make(); main thread only. Nothing here throws but std::bad_alloc.

#include <memory>

#include "app/navigation/phone/ZKITopBarViewDelegate.h"
#include "kit/ZKIQuickSandBoldLabel.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/views/View.h"

class ZKITopBarView : public ui::View {
public:
    static constexpr double kHeight = 46;
    static constexpr double kFadeDuration = 0.2;

    // A bar in its title state, the delegate of its search bar.
    static std::shared_ptr<ZKITopBarView> make();

    const std::shared_ptr<ZKIQuickSandBoldLabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Button>& searchButton() const { return searchButton_; }
    const std::shared_ptr<ui::Button>& menuButton() const { return menuButton_; }
    const std::shared_ptr<ui::SearchBar>& searchBar() const { return searchBar_; }
    const std::shared_ptr<ui::View>& searchBarView() const { return searchBarView_; }
    void setDelegate(const std::shared_ptr<ZKITopBarViewDelegate>& delegate) { delegate_ = delegate; }

    // The menu button's action: the menu tip's action is done, then the delegate's.
    void menuButtonPressed();
    // The search button's action.
    void searchButtonPressed() { openSearchPanel(); }
    void openSearchPanel();
    void restoreSearchButtonState();
    void hideSearchPanel();
    void hideKeyboard();

    explicit ZKITopBarView(const ui::Rect& frame) : ui::View(frame) {}

private:
    void build();

    std::shared_ptr<ZKIQuickSandBoldLabel> titleLabel_;
    std::shared_ptr<ui::Button> searchButton_;
    std::shared_ptr<ui::Button> menuButton_;
    std::shared_ptr<ui::SearchBar> searchBar_;
    std::shared_ptr<ui::View> searchBarView_;
    std::weak_ptr<ZKITopBarViewDelegate> delegate_;
};
