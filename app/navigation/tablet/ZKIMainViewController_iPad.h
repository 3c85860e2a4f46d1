#pragma once
// The tablet's main screen: the main content controller (ZKIUniversalMainViewController.h) with a
// narrow menu down its left edge, the content container (the home screen, "containerSegue") beside
// it over the advertising banner, and the player (ZKIGlobalPlayerViewController_iPad.h, always open)
// in a column down its right edge. Choosing a branch does not replace the content: the menu panel
// (ZKIMenuViewController_iPad.h, "MenuSegue") slides out over it from the menu's edge; tapping the
// chosen row again closes the panel.
//
// The menu, as the root menu gives it on a tablet, in three sections spread over the menu's height:
// "Search"; "Radios", "Podcasts", "Tops", "Favorte_menu_left"; "Preferences". A row's position counts
// through the sections from 0 (Search 0, Radios 1 ... Preferences 5). Choosing a row records its tip
// action and asks for its interstitial as the phone's menu does (ZKILeftMenuViewController.h), then:
//
//   "Radios", "Podcasts", "Tops", "Favorte_menu_left"   the panel opens the item's list
//   "Preferences"                                      the panel opens the settings
//   "Search"                                           the panel opens the search
//   any other                                          the home screen, the panel closed
//
// Links and shortcuts reach it as the interface manager's ZKIInterfaceDelegate (it sets itself when
// its view loads): the recents close the panel and show the home screen on its "RECENTS" tab; the
// favourites and the search open their row's screen and select the row; a menu without the row
// leaves everything as it is. The tablet has no top title and no search
// overlay. As the tips' delegate it points the podcasts, charts, favourites, settings and search tips
// at their rows, and the favourite button's at the player's.
//
// Its scene (kSceneIdentifier) is the initial scene of "Main_iPad". Test ids: "main" and the base's
// containers, "main.menusView", "main.menuTableView" (rows "main.menuTableView.row.S.R", each with
// ".icon" and ".title"), "main.menuContainer" (the panel's host). Pins: "main.menuContainerWidth",
// "main.menuContainerHorizontalSpace".
//
// Made with std::make_shared (its scene does it). Main thread only. Throws what the base throws.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/launch/ZKIInterfaceDelegate.h"
#include "app/navigation/ZKIContainerViewController.h"
#include "app/navigation/ZKIUniversalMainViewController.h"
#include "app/navigation/tablet/ZKIMenuViewController_iPad.h"
#include "app/player/ZKIGlobalPlayerViewController_iPad.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Constraint.h"
#include "screens/menu/ZKIMenuItem.h"

class ZKIMainViewController_iPad : public ZKIUniversalMainViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public ZKIInterfaceDelegate {
public:
    static constexpr const char* kSceneIdentifier = "ZKIMainViewController_iPad";
    static constexpr const char* kContainerSegue = "containerSegue";
    static constexpr const char* kMenuSegue = "MenuSegue";
    static constexpr const char* kCellIdentifier = "MenuItemCell";
    static constexpr double kMenuWidth = 96;
    static constexpr double kMenuRowHeight = 74;
    static constexpr double kPlayerWidth = 320;
    static constexpr double kBannerHeight = 90;
    // The home tab the recents shortcut selects.
    static constexpr const char* kRecentsTabKey = "RECENTS";

    using Sections = std::vector<std::vector<std::shared_ptr<ZKIMenuItem>>>;

    // Registers the scene as the initial one of `storyboard`, with the scenes it embeds.
    static void registerScenes(const std::string& storyboard);

    // Fields.
    std::shared_ptr<ui::TableView> menuTableView() const { return menuTableView_.lock(); }
    const Sections& menuItems() const { return menuItems_; }
    const std::string& currentMenuItem() const { return currentMenuItem_; }
    std::shared_ptr<ui::View> menusView() const { return menusView_.lock(); }
    std::shared_ptr<ZKIMenuViewController_iPad> menuViewController() const {
        return menuViewController_.lock();
    }
    std::shared_ptr<ZKIContainerViewController> containerViewController() const { return container_.lock(); }
    std::shared_ptr<ui::View> menuContainer() const { return menuContainer_.lock(); }
    int indexSelectedMenu() const { return indexSelectedMenu_; }
    // Every change reloads the menu.
    void setIndexSelectedMenu(int index);

    // Another root menu than the tablet's, as a test needs one.
    void showMenuItemsForTesting(Sections sections) { showMenuItems(std::move(sections)); }

    void openHome();
    void openMenuItem(const std::shared_ptr<ZKIMenuItem>& item);
    // The row's position counted through the sections from 0; -1 for a negative section.
    int indexFromIndexPath(ui::IndexPath indexPath) const;
    // The height of a section's header: the rows' leftover height shared by the sections after the first.
    double heightForSection(int section);
    void setTopTitleWithString(const std::string&) override {}

    // ZKIMainViewControllerProtocol.
    void menuDidClose() override;
    // The podcast's episodes in the panel, as a branch of their own.
    void openListPodcastEpisodes(const std::shared_ptr<ENTPodcast>& podcast) override;
    void hideSearchView(std::function<void()> completion) override;

    // ZKIInterfaceDelegate.
    void openRecentsDelegateHandler() override;
    void openFavoritesDelegateHandler() override;
    void openSearchDelegateHandler() override;

    // ZKITutorialDelegate.
    std::shared_ptr<ui::View> viewForAnchor(int kind) override;

    // ui::TableViewDataSource and ui::TableViewDelegate.
    int numberOfSections(ui::TableView& table) override;
    int numberOfRows(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    std::shared_ptr<ui::View> viewForHeader(ui::TableView& table, int section) override;
    double heightForHeader(ui::TableView& table, int section) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath indexPath) override;
    bool respondsToSelector(std::string_view selector) const override;

    void loadView() override;
    void prepareForSegue(ui::Segue& segue) override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    void showMenuItems(Sections sections);
    // The index path and the position of the first item named `name`; none when the menu has none.
    std::optional<std::pair<ui::IndexPath, int>> find(const std::string& name) const;
    // The cell of the first item named `name`, when it is on screen.
    std::shared_ptr<ui::View> cellNamed(const std::string& name) const;

    std::weak_ptr<ui::TableView> menuTableView_;
    Sections menuItems_;
    std::string currentMenuItem_;
    std::weak_ptr<ui::View> menusView_;
    std::weak_ptr<ZKIMenuViewController_iPad> menuViewController_;
    std::weak_ptr<ZKIContainerViewController> container_;
    std::weak_ptr<ui::View> menuContainer_;
    std::weak_ptr<ui::Constraint> menuContainerWidth_;
    std::weak_ptr<ui::Constraint> menuContainerHorizontalSpace_;
    int indexSelectedMenu_ = -1;
    double laidOutHeight_ = 0;
    platform::NotificationCenter::Token activeObserver_;
};
