#pragma once
// The phone's left menu: the root menu's items (ZKILeftMenu), one row each with its icon, below the
// application's logo. The rows share 65% of the menu's height (at least 50 points each), so the six
// phone items fill the same part of any phone. Choosing a row records the row's tip action and asks for the
// row's interstitial, then the slide-out container routes the item and closes the menu:
//
//   item                  tip action         interstitial kind
//   "Home"                none               none
//   "Radios"              none               0
//   "Podcasts"            0 (podcasts)       1
//   "Tops"                1 (charts)         2
//   "Favorte_menu_left"   2 (favourites)     none
//   "Preferences"         3 (settings)       none
//
// Items are recognised by their names, the localised texts of those keys. Row 0 is selected on the
// first appearance. Links and shortcuts reach it as ZKIInterfaceDelegate: the recents select the
// home tab "RECENTS" and open "Home" (and the home tabs reload in any case), the favourites open
// "Favorte_menu_left", the search closes the menu into the search field. As the tips' delegate it
// points the podcasts, charts, favourites and settings tips at rows 2 to 5.
//
// Its scene (kSceneIdentifier) is embedded by the slide-out container's segue "leftSegue". Test ids:
// "leftMenu.view", "leftMenu.logo", "leftMenu" (the table; rows "leftMenu.row.0.N", each with its
// ".title" and ".icon"), and the account header at the top (userInfoView(), ZKIUserInfoView.h: "userInfo").
//
// Made with std::make_shared (its scene does it). Main thread only. Nothing here throws but
// std::bad_alloc.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/launch/ZKIInterfaceDelegate.h"
#include "app/navigation/phone/ZKILeftDelegate.h"
#include "kit/ZKITutorialDelegate.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Constraint.h"
#include "screens/account/ZKIUserInfoView.h"
#include "screens/menu/ZKIMenuItem.h"

class ZKILeftMenuViewController : public ui::ViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public ZKIInterfaceDelegate,
                                  public ZKITutorialDelegate {
public:
    static constexpr const char* kSceneIdentifier = "ZKILeftMenuViewController";
    static constexpr const char* kCellIdentifier = "MenuItemCell";
    // The part of the menu's height the rows share, and the least height of a row.
    static constexpr double kRowsShare = 0.65;
    static constexpr double kMinimumRowHeight = 50;
    // The home tab the recents shortcut selects.
    static constexpr const char* kRecentsTabKey = "RECENTS";

    static void registerScenes(const std::string& storyboard);

    // The row height for `count` rows in a menu `menuHeight` points high.
    static double rowHeightFor(double menuHeight, std::size_t count);
    // The tip action and the interstitial kind of an item, by its name; none for -1.
    static int tipActionFor(const std::string& name);
    static int interstitialKindFor(const std::string& name);

    const std::vector<std::shared_ptr<ZKIMenuItem>>& menuItems() const { return menuItems_; }
    double heightCell() const { return heightCell_; }
    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    std::shared_ptr<ZKIUserInfoView> userInfoView() const { return userInfoView_.lock(); }
    void setLeftDelegate(const std::shared_ptr<ZKILeftDelegate>& delegate) { leftDelegate_ = delegate; }

    // Another root menu than the phone's, as a test needs one.
    void showMenuItemsForTesting(std::vector<std::shared_ptr<ZKIMenuItem>> items) {
        showMenuItems(std::move(items));
    }

    // ZKIInterfaceDelegate.
    void openRecentsDelegateHandler() override;
    void openFavoritesDelegateHandler() override;
    void openSearchDelegateHandler() override;
    void closeLeftMenuDelegateHandler() override;

    // ZKITutorialDelegate.
    std::shared_ptr<ui::View> viewForAnchor(int kind) override;

    // ui::TableViewDataSource and ui::TableViewDelegate.
    int numberOfRows(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    double heightForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath indexPath) override;
    bool respondsToSelector(std::string_view selector) const override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    // Takes the root menu's items and sizes the rows for them.
    void showMenuItems(std::vector<std::shared_ptr<ZKIMenuItem>> items);
    // Rows sharing the menu's height as it is now.
    void sizeRows();
    // Opens the first item named `name` and selects its row; answers whether there was one.
    bool openItemNamed(const std::string& name);

    std::vector<std::shared_ptr<ZKIMenuItem>> menuItems_;
    double heightCell_ = kMinimumRowHeight;
    double sizedForHeight_ = 0;
    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<ui::Constraint> tableViewHeightConstraint_;
    std::weak_ptr<ui::Constraint> imageBottomSpaceConstraint_;
    std::weak_ptr<ZKIUserInfoView> userInfoView_;
    bool isFirstTime_ = true;
    std::weak_ptr<ZKILeftDelegate> leftDelegate_;
};
