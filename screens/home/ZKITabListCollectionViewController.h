#pragma once
// One page of the home screen: the grid of one tab model's content, one square cell per station or
// podcast (ZKITabListCollectionViewCell) over a mosaic layout. While the model answers, a spinner
// (ZKIWaitingCollectionView) covers the page; an empty answer or a failure shows the model's error
// text (ZKIErrorView) instead. The page fetches its content once its view has loaded (canDoReload),
// again when the catalogue brings new data and whenever the home screen reloads the tab; an answer
// that arrives after the page is gone is dropped.
//
// The cell of the object playing wears the red frame; it follows the current-object notification. A
// tap on a podcast opens its episodes in the pop-up (ZKIPodcastEpisodesViewController), which plays
// through the main delegate; a tap on anything else plays it through the main delegate,
// with the cell's title label. The delete button of the tabs that allow it asks the model to delete.
//
// Grid metrics (mosaic layout delegate):
// - phone (ZKITabListCollectionViewController_iPhone): every cell big, `cellWidth()` wide (100 on a
//   667-point-high phone screen, 110 on a 736-point-high one, 86 otherwise); as many columns as fit
//   the view, at least one; insets at the sides and spacing between cells share out the width left
//   over: (W mod c) / (W div c + 1), 0 on a view narrower than a cell, which then fills it;
// - tablet (ZKITabListCollectionViewController_iPad): 2 columns (1 where two would make the small
//   cells narrower than 100 points: a tablet held upright), 30-point insets at the sides and
//   spacing; by groups of five cells, the first of an even group and the last of an odd one big,
//   the others small. Its page is white.
//
// Test ids: "home.<key>" (the page; "home.tab" for a tab without key), "home.<key>.grid" (the
// collection; cells "home.<key>.grid.item.<i>" with their outlets below that), and those of the
// waiting and error views.
//
// Made with std::make_shared. Main thread only. Nothing here throws but std::bad_alloc and what the
// model and the main delegate throw.

#include <memory>
#include <string>
#include <vector>

#include "kit/ZKIErrorView.h"
#include "kit/ZKIMainViewControllerProtocol.h"
#include "platform/Protocol.h"
#include "platform/WeakDelegate.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/CollectionView.h"
#include "screens/home/ZKIGridTabModel.h"
#include "screens/home/ZKITabListCollectionViewCell.h"
#include "screens/home/ZKIWaitingCollectionView.h"

class ENTPodcast;

// What a page asks of the home screen.
class ZKITabListCollectionViewControllerDelegate : public platform::Protocol {
public:
    // "openPodcastEpisodesList:"
    virtual void openPodcastEpisodesList(const std::shared_ptr<ENTPodcast>& podcast) = 0;
};

class ZKITabListCollectionViewController : public ui::ViewController,
                                           public ui::CollectionViewDataSource,
                                           public ui::CollectionViewDelegate,
                                           public ui::MosaicLayoutDelegate,
                                           public ZKITabListCollectionViewCellDelegate {
public:
    static constexpr const char* kReuseIdentifier = "tab_list_collection_view";

    // "initWithTabModel:"
    explicit ZKITabListCollectionViewController(std::shared_ptr<ZKIGridTabModel> tabModel);
    ~ZKITabListCollectionViewController() override;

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
    // Asks the model for the content again, once the view has loaded.
    void reloadContent();
    // How many times the page asked its model for content.
    int contentReloads() const { return contentReloads_; }
    // Marks the playing object's cell again.
    void currentPlayingObjectDidChange();

    const std::vector<ZKIGridTabModel::Object>& items() const { return items_; }
    const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
    std::shared_ptr<ZKIWaitingCollectionView> waitingView() const { return waitingView_.lock(); }
    std::shared_ptr<ZKIErrorView> errorView() const { return errorView_.lock(); }

    // The grid's metrics for the view's width.
    virtual int columnsForWidth(double viewWidth) const = 0;
    virtual ui::Insets insetForWidth(double viewWidth) const = 0;
    virtual double spacingForWidth(double viewWidth) const = 0;
    virtual ui::MosaicCellSize sizeForRow(int row) const = 0;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // ui::CollectionViewDataSource and ui::CollectionViewDelegate.
    int numberOfItems(ui::CollectionView& collection, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView& collection,
                                                        ui::IndexPath indexPath) override;
    void didSelectItem(ui::CollectionView& collection, ui::IndexPath indexPath) override;
    // ui::MosaicLayoutDelegate.
    ui::MosaicCellSize sizeForItem(ui::CollectionView& collection, ui::MosaicLayout& layout,
                                   ui::IndexPath indexPath) override;
    int numberOfColumns(ui::CollectionView& collection, ui::MosaicLayout& layout) override;
    ui::Insets insetForSection(ui::CollectionView& collection, ui::MosaicLayout& layout,
                               int section) override;
    double interitemSpacing(ui::CollectionView& collection, ui::MosaicLayout& layout, int section) override;
    // ZKITabListCollectionViewCellDelegate: the model deletes the object (after asking).
    void deleteButtonPressedInStreamableObject(const std::shared_ptr<ENTStreamableObject>& object) override;
    bool respondsToSelector(std::string_view selector) const override;

private:
    std::string testIdPrefix() const;
    void removeMessageViews();
    void showError();

    std::shared_ptr<ZKIGridTabModel> tabModel_;
    std::vector<ZKIGridTabModel::Object> items_;
    bool canDoReload_ = false;
    int contentReloads_ = 0;
    platform::WeakDelegate<ZKIMainViewControllerProtocol> mainDelegate_;
    platform::WeakDelegate<ZKITabListCollectionViewControllerDelegate> delegate_;
    std::shared_ptr<ui::MosaicLayout> layout_;
    std::shared_ptr<ui::CollectionView> collectionView_;
    std::weak_ptr<ZKIWaitingCollectionView> waitingView_;
    std::weak_ptr<ZKIErrorView> errorView_;
    platform::NotificationCenter::Token newDataObserver_;
    platform::NotificationCenter::Token playingObserver_;
};

class ZKITabListCollectionViewController_iPhone final : public ZKITabListCollectionViewController {
public:
    using ZKITabListCollectionViewController::ZKITabListCollectionViewController;

    // The side of a cell on this device's screen.
    static double cellWidth();

    int columnsForWidth(double viewWidth) const override;
    ui::Insets insetForWidth(double viewWidth) const override;
    double spacingForWidth(double viewWidth) const override;
    ui::MosaicCellSize sizeForRow(int row) const override { return ui::MosaicCellSize::Big; }
};

class ZKITabListCollectionViewController_iPad final : public ZKITabListCollectionViewController {
public:
    using ZKITabListCollectionViewController::ZKITabListCollectionViewController;

    static constexpr double kSpacing = 30;
    // Two columns where their small cells are at least this wide, else one.
    static constexpr double kSmallestSmallCell = 100;

    int columnsForWidth(double viewWidth) const override;
    ui::Insets insetForWidth(double) const override { return {0, kSpacing, 0, kSpacing}; }
    double spacingForWidth(double) const override { return kSpacing; }
    ui::MosaicCellSize sizeForRow(int row) const override;

    void viewDidLoad() override;
};
