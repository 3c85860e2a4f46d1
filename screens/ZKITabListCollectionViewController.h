#pragma once
// One page of the home screen: the grid of one tab model's content. Until the grid is built it is a
// placeholder that shows the tab's title and counts the reloads asked of it, so that the home
// screen's roads to its pages can be followed. A reload counts only once the page's view has loaded
// (canDoReload), as the grid fetches its content only then; loading the view reloads once.
//
// The phone's and the tablet's pages (ZKITabListCollectionViewController_iPhone, _iPad) differ in
// the grid's metrics only.
//
// Test ids: "home.<key>" (the page; "home.tab" for a tab without key), "home.<key>.heading",
// "home.<key>.text".
//
// Made with std::make_shared. Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>
#include <string>

#include "app/kit/ZKIMainViewControllerProtocol.h"
#include "platform/Protocol.h"
#include "platform/WeakDelegate.h"
#include "platform/ui/controllers/ViewController.h"
#include "screens/ZKIGridTabModel.h"

class ENTPodcast;

// What a page asks of the home screen.
class ZKITabListCollectionViewControllerDelegate : public platform::Protocol {
public:
    // "openPodcastEpisodesList:"
    virtual void openPodcastEpisodesList(const std::shared_ptr<ENTPodcast>& podcast) = 0;
};

class ZKITabListCollectionViewController : public ui::ViewController {
public:
    // "initWithTabModel:"
    explicit ZKITabListCollectionViewController(std::shared_ptr<ZKIGridTabModel> tabModel)
        : tabModel_(std::move(tabModel)) {}

    const std::shared_ptr<ZKIGridTabModel>& tabModel() const { return tabModel_; }
    // Held weakly: the main content owns the screens that own the pages.
    std::shared_ptr<ZKIMainViewControllerProtocol> mainDelegate() const { return mainDelegate_.lock(); }
    void setMainDelegate(platform::WeakDelegate<ZKIMainViewControllerProtocol> delegate) {
        mainDelegate_ = std::move(delegate);
    }
    std::shared_ptr<ZKITabListCollectionViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(platform::WeakDelegate<ZKITabListCollectionViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    bool canDoReload() const { return canDoReload_; }
    // Fetches the tab's content again, once the view has loaded.
    void reloadContent();
    int contentReloads() const { return contentReloads_; }

    void loadView() override;
    void viewDidLoad() override;

private:
    std::shared_ptr<ZKIGridTabModel> tabModel_;
    platform::WeakDelegate<ZKIMainViewControllerProtocol> mainDelegate_;
    platform::WeakDelegate<ZKITabListCollectionViewControllerDelegate> delegate_;
    bool canDoReload_ = false;
    int contentReloads_ = 0;
};

class ZKITabListCollectionViewController_iPhone final : public ZKITabListCollectionViewController {
public:
    using ZKITabListCollectionViewController::ZKITabListCollectionViewController;
};

class ZKITabListCollectionViewController_iPad final : public ZKITabListCollectionViewController {
public:
    using ZKITabListCollectionViewController::ZKITabListCollectionViewController;
};
