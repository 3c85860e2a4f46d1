#pragma once
// The screen of every catalogue list: the children of one menu item as a table, and a touch on a row
// turned into playback or into the next level of the drill-down. How things play and how levels are
// stacked is not its business: a playable row goes to the content delegate (the main content), a
// row that opens a sub-list to the content delegate when it takes them (menuItemSelected), else to
// the navigation delegate (the phone's stack, which opens the item in this same screen).
//
// States: loading (the spinner, the table transparent) -> the rows | an empty table, with the item's
// empty message when it has one | the network-error view with the error code's message and "Tap to
// retry"; a tap on it loads again. openMenuItem() starts again from loading. A load starts once the
// table's reload animation has ended, for the item stored then. Each load is matched with its
// answers: a late answer of an earlier load, or a second answer of the same load, is dropped.
//
// The filter bar (items with hasSearch(), above the rows) keeps the rows whose name contains its
// text, leading and trailing "#" removed, ignoring case and accents; clearing it shows every row.
// Selecting a playable row hands the main content the objects of the shown rows from that row on.
// Selecting a row that opens a sub-list through the navigation delegate first plays the option
// selection: the row's arrow flies to the back button as the rows go and the back button slides in;
// then the delegate opens the item and the arrow turns into the back button, mirrored. The back
// button slides out in 0.15 s and is hidden at the end; it comes in after 0.3 s, turning for 0.25 s,
// and is shown at the end.
// The stations near the user, while no position is known, only show the "warning_location" alert.
// Chart lists end with the promotion row, which opens the deployment's store page of the maker's
// chart app ("product_site": "charts_app").
//
// Test ids: "list" (the view), "list.topView", "list.subTitleLabel", "list.backButton",
// "list.tableView" (rows "list.tableView.row.0.<row>", their outlets named after the row),
// "list.searchBar", "list.loadingActivityIndicator"; the empty message is "emptyTable.*", the
// error view "networkError.*" and the arrow that flies to the back button "list.snapshot". The top
// bar's height pin: kTopBarHeightIdentifier; the back button's leading pin:
// kBackButtonLeadingIdentifier.
//
// Made with std::make_shared (its scene does it). Main thread only. Nothing here throws but
// std::bad_alloc and what the delegates and the menu items throw.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/entities/ENTStreamableObject.h"
#include "kit/ZKIEmptyTableView.h"
#include "kit/ZKIMainViewControllerProtocol.h"
#include "kit/ZKISuperMenuViewController.h"
#include "platform/Protocol.h"
#include "platform/WeakDelegate.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/Clock.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Constraint.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "screens/lists/ZKIListNavigationControllerDelegate.h"
#include "screens/lists/ZKIMenuItemCellDelegate.h"
#include "screens/lists/ZKINetworkErrorProtocol.h"
#include "screens/lists/ZKINetworkErrorView.h"
#include "screens/menu/ZKIMenuItem.h"
#include "screens/menu/ZKIMenuRows.h"

// The pop-up that holds a list screen: told once the list has asked for a row to be played.
class ZKIListPopupDelegate : public platform::Protocol {
public:
    virtual void dismissViewController() = 0;
};

// Told when a row's favourite toggle added or removed a favourite.
class ZKIListInteractionDelegate : public platform::Protocol {
public:
    virtual void objectDidAddToFavorites() = 0;
    virtual void objectDidRemoveFromFavorites() = 0;
};

class ZKIListViewController : public ZKISuperMenuViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public ZKIMenuItemCellDelegate,
                              public ZKINetworkErrorProtocol {
public:
    static constexpr const char* kSceneIdentifier = "ZKIListViewController";
    static constexpr const char* kTopBarHeightIdentifier = "list.heightTopBarConstraint";
    static constexpr const char* kBackButtonLeadingIdentifier = "list.backButtonLeadingConstraint";
    static constexpr const char* kItemCell = "ItemCell";
    static constexpr const char* kTopDefaultCell = "TopDefaultCell";
    static constexpr const char* kLocationWarning = "warning_location";
    static constexpr double kTopBarHeight = 44;
    static constexpr double kBackButtonSize = 36;
    static constexpr double kPromotionRowHeight = 72;
    // The empty message sits this far below the table's top.
    static constexpr double kEmptyMessageOffset = 10;
    // The back button slides out; it comes in after a pause, turning.
    static constexpr double kTopButtonOutDuration = 0.15;
    static constexpr double kTopButtonInDelay = 0.3;
    static constexpr double kTopButtonInDuration = 0.25;
    // Each half of the option selection: the arrow flies to the back button, then turns.
    static constexpr double kOptionSelectionDuration = 0.25;
    static constexpr double kSnapshotPerspective = -0.002;
    static constexpr double kSnapshotDepth = 100;

    using Items = std::vector<std::shared_ptr<ZKIMenuItem>>;
    using Rows = ZKIMenuRows;

    static void registerScenes(const std::string& storyboard);

    const std::shared_ptr<ZKIMenuItem>& menuItem() const { return menuItem_; }
    // Shows the item: stores it and, when it is not none, loads its children; its screen name, when
    // it has one, becomes the screen's.
    void openMenuItem(const std::shared_ptr<ZKIMenuItem>& item);
    // Loads the children of the stored item again.
    void reloadMenuItem();

    // The children as loaded (rowsWithCompletionBlock: a station list's rows are read a page at a
    // time); storing a non-empty list hides the spinner and clears the filter text.
    const Rows& listItems() const { return listItems_; }
    void setListItems(Items items) { setListRows(Rows(std::move(items))); }
    void setListRows(Rows rows);
    const Rows& filteredList() const { return filteredList_; }
    // The rows shown: the filtered rows while the filter has text, else every child.
    const Rows& currentCells() const;
    void setCurrentCells(Items items);
    // The objects of the shown playable rows from `index` to the end, in order.
    std::vector<std::shared_ptr<ENTStreamableObject>> playlistFromIndex(int index) const;

    std::shared_ptr<ZKIMainViewControllerProtocol> contentDelegate() const { return contentDelegate_.lock(); }
    void setContentDelegate(const std::shared_ptr<ZKIMainViewControllerProtocol>& delegate) {
        contentDelegate_ = delegate;
    }
    std::shared_ptr<ZKIListNavigationControllerDelegate> navigationDelegate() const {
        return navigationDelegate_.lock();
    }
    void setNavigationDelegate(const std::shared_ptr<ZKIListNavigationControllerDelegate>& delegate) {
        navigationDelegate_ = delegate;
    }
    void setPopuDelegate(const std::shared_ptr<ZKIListPopupDelegate>& delegate) { popuDelegate_ = delegate; }
    void setInteratitionDelegate(const std::shared_ptr<ZKIListInteractionDelegate>& delegate) {
        interatitionDelegate_ = delegate;
    }

    // Touched rows highlight (they act either way).
    bool userInteractionEnable() const { return userInteractionEnable_; }
    void setUserInteractionEnable(bool enable);
    // Touched rows act.
    bool userInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    // The touched row's title label goes with a play request.
    bool animateTitleLabel() const { return animateTitleLabel_; }
    void setAnimateTitleLabel(bool animate) { animateTitleLabel_ = animate; }

    std::shared_ptr<ZKINetworkErrorView> errorView() const { return errorView_.lock(); }
    const std::shared_ptr<ZKIEmptyTableView>& emptyTableView() const { return emptyTableView_; }
    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    const std::shared_ptr<ui::SearchBar>& searchBar() const { return searchBar_; }
    std::shared_ptr<ui::Label> subTitleLabel() const { return subTitleLabel_.lock(); }
    std::shared_ptr<ui::ActivityIndicator> loadingActivityIndicator() const {
        return loadingActivityIndicator_.lock();
    }

    // The top bar's shadow, which the pop-up's top bar wears too.
    static void shadeTopBar(ui::View& top);
    // Folds the top bar away (the pop-up and the onboarding pages).
    void hideTopBar();
    // The circular back button moves out of or into the top bar.
    void animateTopButtonOut();
    void animatedTopButtonIn();
    bool isTopButtonIn() const { return topButtonIn_; }
    // The back button's action.
    void backButton();
    // The filter bar gives up the keyboard.
    void hideKeyboard();
    // "setSubTitle:"
    void setSubTitle(const std::string& text);

    // ui::TableViewDataSource, ui::TableViewDelegate.
    int numberOfRows(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    double heightForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

    // ZKIMenuItemCellDelegate: passed on to the interaction delegate.
    void objectDidAddToFavorites() override;
    void objectDidRemoveFromFavorites() override;
    // ZKINetworkErrorProtocol: loads again.
    void networkErrorViewTapped() override;

    bool respondsToSelector(std::string_view selector) const override;

    void loadView() override;
    void viewDidLoad() override;

private:
    // The second half of a load, once the table's reload animation has ended.
    void startLoad(unsigned load);
    void childrenArrived(unsigned load, const Rows& rows);
    void loadFailed(unsigned load, const platform::Error& error);
    // Whether answers of `load` are still awaited; the first one ends the wait.
    bool takeAnswer(unsigned load);
    void showSpinner(bool shown);
    void updateTopBar();
    void filter(const std::string& text);
    // Opens the sub-list of a row that is not playable, through the navigation delegate, once the
    // row's arrow has flown to the back button (the option selection).
    void openSubList(const std::shared_ptr<ZKIMenuItem>& item, ui::IndexPath indexPath);
    // The option selection's second half, once the rows have gone.
    void optionSelected(const std::shared_ptr<ZKIMenuItem>& item,
                        const std::shared_ptr<ui::ImageView>& snapshot, platform::Clock::TimePoint started);
    void openListMenuItem(const std::shared_ptr<ZKIMenuItem>& item);
    // A white circle with a grey rim around `image`.
    void makeCircularBackButton(ui::Image image);

    std::shared_ptr<ZKIMenuItem> menuItem_;
    Rows listItems_;
    Rows filteredList_;
    platform::WeakDelegate<ZKIMainViewControllerProtocol> contentDelegate_;
    platform::WeakDelegate<ZKIListNavigationControllerDelegate> navigationDelegate_;
    platform::WeakDelegate<ZKIListPopupDelegate> popuDelegate_;
    platform::WeakDelegate<ZKIListInteractionDelegate> interatitionDelegate_;
    bool userInteractionEnable_ = false;
    bool userInteractionEnabled_ = false;
    bool animateTitleLabel_ = false;
    bool topButtonIn_ = false;
    std::weak_ptr<ZKINetworkErrorView> errorView_;
    std::shared_ptr<ZKIEmptyTableView> emptyTableView_;
    std::weak_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::SearchBar> searchBar_;
    std::weak_ptr<ui::Label> subTitleLabel_;
    std::weak_ptr<ui::Button> backButton_;
    std::weak_ptr<ui::View> topView_;
    std::weak_ptr<ui::Constraint> heightTopBarConstraint_;
    std::weak_ptr<ui::Constraint> backButtonLeadingConstraint_;
    std::weak_ptr<ui::ActivityIndicator> loadingActivityIndicator_;
    int backButtonLeadingConstraintInit_ = 0;
    // The latest load asked for, and the one whose answer is awaited (0: none).
    unsigned lastLoad_ = 0;
    unsigned awaitedLoad_ = 0;
    platform::NotificationCenter::Token favoritesObserver_;
};
