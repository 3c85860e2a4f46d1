#pragma once
// The content area of the main screen: one content screen at a time (the home screen, the list screen
// of a menu branch or the settings page), and over it the search results, which fade in and out, and
// the episodes of one podcast, which flip in from the right and back out to the left.
//
// Content screens come from the container's segues, whose perform does nothing (ZKIEmptySegue): the
// container makes each switch while the segue is prepared. Each kind is made once and reused: the
// first destination of "home_segue", "embedMenuItems", "settingsSegue" or "favorite_segue" is kept,
// later ones are dropped. A segue to the content shown now changes nothing. A switch swaps the
// content screen shown now for the kept one at once, in its place below the overlays, which stay as
// they are; the old one leaves the container when the swap completes (on the main queue).
//
//   openHomeWithDelegate       "home_segue"; the home screen gets the main delegate
//   openMenuItemsWithMenuItem  "embedMenuItems"; the list's back button moves out, a new phone stack
//                              around the list opens the item, the list gets the content delegate
//   openSettings               "settingsSegue"
//   openFavoritesWithDelegate  "favorite_segue"; the favourites grid gets the main delegate
//   openPodcastEpisodesList    "embedPodcastEpisodes_home": a list of its own flips in over the
//                              content (0.3 s) and its back button moves in; a new phone stack opens
//                              the podcast's item with the container as its podcast-list delegate,
//                              so that leaving the first level (pressBackButton) flips the list out
//   showSearchViewWithDelegate a new search overlay fills the container and fades in (0.5 s); one
//                              shown before goes at once
//   hideSearchView             that overlay fades out (0.5 s), goes, then the completion runs
//
// The favourites and recents notifications of the favourites manager reload the home screen's
// favourites or recents tab, from loading until the container goes away.
//
// Its scene (kSceneIdentifier) is embedded by the phone main screen's segue "containerSegue". Test id:
// "container".
//
// Made with std::make_shared (its scene does it). Main thread only. Throws what the storyboard throws
// for a scene that is not registered.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "kit/ZKIMainViewControllerProtocol.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/controllers/ViewController.h"
#include "screens/home/ZKIGridViewController.h"
#include "screens/lists/ZKIListNavigationController_iPhone.h"
#include "screens/lists/ZKIListViewController.h"
#include "screens/lists/ZKIPodcastListEpisodesDelegate.h"
#include "screens/search/ZKISearchView.h"

class ENTPodcast;

class ZKIContainerViewController : public ui::ViewController, public ZKIPodcastListEpisodesDelegate {
public:
    static constexpr const char* kSceneIdentifier = "ZKIContainerViewController";
    static constexpr const char* kHomeSegue = "home_segue";
    static constexpr const char* kMenuItemsSegue = "embedMenuItems";
    static constexpr const char* kSettingsSegue = "settingsSegue";
    static constexpr const char* kFavoriteSegue = "favorite_segue";
    static constexpr const char* kPodcastEpisodesSegue = "embedPodcastEpisodes_home";
    static constexpr double kSearchFadeDuration = 0.5;
    static constexpr double kEpisodesFlipDuration = 0.3;

    using MainDelegate = std::shared_ptr<ZKIMainViewControllerProtocol>;

    // Registers the scene in `storyboard`; the screens' scenes it shows must be registered there too.
    static void registerScenes(const std::string& storyboard);

    const std::shared_ptr<ZKIGridViewController>& homeViewController() const { return homeViewController_; }
    const std::shared_ptr<ZKIListViewController>& listViewController() const { return listViewController_; }
    const std::shared_ptr<ui::ViewController>& settingsViewController() const {
        return settingsViewController_;
    }
    const std::shared_ptr<ZKIGridViewController>& favoritesViewController() const {
        return favoritesViewController_;
    }
    const std::shared_ptr<ZKIListNavigationController_iPhone>& navigationController() const {
        return navigationController_;
    }
    std::shared_ptr<ZKISearchView> searchView() const { return searchView_.lock(); }
    const std::string& currentSegueIdentifier() const { return currentSegueIdentifier_; }
    const std::shared_ptr<ZKIListNavigationController_iPhone>& navigationControllerPodcastEpisodes() const {
        return navigationControllerPodcastEpisodes_;
    }
    const std::shared_ptr<ZKIListViewController>& listViewControllerPodcastEpisodes() const {
        return listViewControllerPodcastEpisodes_;
    }

    void openHomeWithDelegate(const MainDelegate& delegate);
    void openUserDataWithDelegate(const MainDelegate& delegate);
    void openMenuItemsWithMenuItem(const std::shared_ptr<ZKIMenuItem>& item, const MainDelegate& delegate);
    void openSettings();
    void openFavoritesWithDelegate(const MainDelegate& delegate);
    // Does nothing.
    void goBackFromDetail() {}
    void showSearchViewWithDelegate(const MainDelegate& delegate);
    // `completion` may be empty.
    void hideSearchView(std::function<void()> completion);
    void openPodcastEpisodesList(const std::shared_ptr<ENTPodcast>& podcast, const MainDelegate& delegate);
    // The home screen rebuilds its tabs.
    void reloadHome();
    // The kept screen of a content segue; none for any other identifier, or before the first.
    std::shared_ptr<ui::ViewController> viewControllerForSegueIdentifier(std::string_view identifier) const;

    // ZKIPodcastListEpisodesDelegate: the episodes list flips out.
    void pressBackButton() override;
    bool respondsToSelector(std::string_view selector) const override {
        return selector == "pressBackButton";
    }

    void loadView() override;
    void viewDidLoad() override;
    void prepareForSegue(ui::Segue& segue) override;

private:
    // Shows the content screen of `identifier`, from `destination` when none is kept yet.
    void switchContent(const std::string& identifier, const std::shared_ptr<ui::ViewController>& destination);
    void showPodcastEpisodes(const std::shared_ptr<ui::ViewController>& destination);

    std::shared_ptr<ZKIGridViewController> homeViewController_;
    std::shared_ptr<ZKIListViewController> listViewController_;
    std::shared_ptr<ui::ViewController> settingsViewController_;
    std::shared_ptr<ZKIGridViewController> favoritesViewController_;
    std::shared_ptr<ZKIListNavigationController_iPhone> navigationController_;
    std::weak_ptr<ZKISearchView> searchView_;
    std::string currentSegueIdentifier_;
    std::shared_ptr<ZKIListNavigationController_iPhone> navigationControllerPodcastEpisodes_;
    std::shared_ptr<ZKIListViewController> listViewControllerPodcastEpisodes_;
    // The content screen shown now.
    std::weak_ptr<ui::ViewController> content_;
    platform::NotificationCenter::Token favoritesObserver_;
    platform::NotificationCenter::Token recentsObserver_;
};
