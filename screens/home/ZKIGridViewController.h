#pragma once
// The home screen: a bar of tabs over pages swiped sideways, one page per entry of the home tab list
// (ZKITabListCollectionViewController, each showing one tab model).
//
// The tab list is the one in the key-value cache (CacheManager::getTabModelsInfo, the built-in
// recents, favourites, top and near-me tabs while the cache holds none). requestInfo() refreshes it
// from the service, at launch and at every activation, but asks at most once in 30 s
// (lastHomeRequest, in memory) and only when the last download (kTabModelRequestTimestamp) is more
// than a day old. A download replaces the cached list and rebuilds the tabs; a failed request, an
// answer without a list of tabs or a list the cache cannot keep changes nothing, so the next
// activation asks again.
//
// The page shown first is that of the stored tab key (kTabModelKey, "COUNTRY_TOP" by default), the
// first page when no tab has that key; settling on a page stores its key.
//
// The screen keeps the stored current state in step with the device's position, since the top tab
// shows the top stations of that state: a change of position or of the default country looks for
// the state nearest to the position (countries browsed by states) or clears it (other countries),
// and the top tab reloads.
//
// The phone's screen (ZKIGridViewController_iPhone) and the tablet's (_iPad) differ in their pages
// and the tab bar's style. Their scene is kSceneIdentifier in "Main_iPhone" and "Main_iPad".
//
// Test ids: "home", and those of the tab pager ("tabPager.tab.<i>", ...) and of the pages.
//
// Made with std::make_shared (its scene does it). Main thread only. Nothing here throws but
// std::bad_alloc.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ZKIMainViewControllerProtocol.h"
#include "platform/WeakDelegate.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/lists/TabPagerViewController.h"
#include "screens/home/ZKIGridTabModel.h"
#include "screens/home/ZKITabListCollectionViewController.h"

class ZKIGridViewController : public ui::TabPagerViewController,
                              public ui::TabPagerDataSource,
                              public ui::TabPagerDelegate,
                              public ZKITabListCollectionViewControllerDelegate {
public:
    static constexpr const char* kSceneIdentifier = "ZKIGridViewController";
    // Seconds between two refreshes of the tab list, and between two downloads.
    static constexpr double kRequestInterval = 30;
    static constexpr double kDownloadInterval = 86400;

    using Page = std::shared_ptr<ZKITabListCollectionViewController>;

    // The tablet's screen in "Main_iPad", the phone's in any other storyboard.
    static void registerScenes(const std::string& storyboard);

    const std::vector<std::shared_ptr<ZKIGridTabModel>>& tabModels() const { return tabModels_; }
    const std::vector<Page>& pages() const { return pages_; }
    // Seconds since 1970 of the last refresh that passed the 30-second gate; 0 before it.
    double lastHomeRequest() const { return lastHomeRequest_; }

    // Refreshes the tab list from the service when its gates allow.
    void requestInfo();
    // Rebuilds the tabs and the pages from the cached list.
    void reloadHomeContent();
    void reloadTabsInfo() { reloadHomeContent(); }
    // Reloads the first page whose model is a `Model`; nothing while the pages are not those of the
    // models.
    template <class Model>
    void updateCollectionView() {
        updateCollectionView(
            [](const ZKIGridTabModel& model) { return dynamic_cast<const Model*>(&model) != nullptr; });
    }
    void reloadCountryTop() { updateCollectionView<ZKICountryTopTabModel>(); }
    // Brings the stored current state in step with the position; reloads the top tab when it
    // changes, and always when `alwaysReload`.
    void setupCurrentStateWithAlwaysReload(bool alwaysReload);
    void locationDidChange() { setupCurrentStateWithAlwaysReload(false); }
    void defaultCountryDidChange() { setupCurrentStateWithAlwaysReload(true); }

    // Held weakly: the main content owns the container that owns this screen.
    std::shared_ptr<ZKIMainViewControllerProtocol> mainDelegate() const { return mainDelegate_.lock(); }
    // Also the main delegate of every page.
    void setMainDelegate(const std::shared_ptr<ZKIMainViewControllerProtocol>& delegate);
    // The index of the first tab whose key is `key`; 0 when none is.
    int getIndexByKey(const std::optional<std::string>& key) const;
    // The page factory.
    virtual Page tabListCollectionViewControllerWithModel(const std::shared_ptr<ZKIGridTabModel>& model) = 0;

    // ZKITabListCollectionViewControllerDelegate: the main content's openListPodcastEpisodes, when
    // it has one.
    void openPodcastEpisodesList(const std::shared_ptr<ENTPodcast>& podcast) override;

    // ui::TabPagerDataSource and ui::TabPagerDelegate.
    using ui::TabPagerViewController::numberOfTabs;
    int numberOfTabs(ui::TabPagerViewController& pager) override;
    std::string titleForTab(ui::TabPagerViewController& pager, int index) override;
    std::shared_ptr<ui::ViewController> pageAt(ui::TabPagerViewController& pager, int index) override;
    int defaultPage(ui::TabPagerViewController& pager) override;
    void didScrollToPage(ui::TabPagerViewController& pager, int index) override;
    bool respondsToSelector(std::string_view selector) const override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

protected:
    // The tab bar's look.
    virtual void applyStyle() = 0;

private:
    void updateCollectionView(bool (*isOfClass)(const ZKIGridTabModel&));

    std::vector<std::shared_ptr<ZKIGridTabModel>> tabModels_;
    std::vector<Page> pages_;
    platform::WeakDelegate<ZKIMainViewControllerProtocol> mainDelegate_;
    double lastHomeRequest_ = 0;
    platform::NotificationCenter::Token activeObserver_;
    platform::NotificationCenter::Token countryObserver_;
    platform::NotificationCenter::Token locationObserver_;
};

class ZKIGridViewController_iPhone final : public ZKIGridViewController {
public:
    Page tabListCollectionViewControllerWithModel(const std::shared_ptr<ZKIGridTabModel>& model) override;

protected:
    void applyStyle() override;
};

// The tablet's titles are 25 points, smaller where they would not all show (a tablet held upright).
class ZKIGridViewController_iPad final : public ZKIGridViewController {
public:
    static constexpr double kTabTitleSize = 25;
    static constexpr double kSmallestTabTitleSize = 12;

    Page tabListCollectionViewControllerWithModel(const std::shared_ptr<ZKIGridTabModel>& model) override;
    void viewDidLayoutSubviews() override;

protected:
    void applyStyle() override;
};
