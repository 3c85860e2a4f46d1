/*
 * Runs one page of the home screen, from asking its tab model for content to placing and filling
 * the cells. Loading the view wires the grid to this object and starts the first request; a usable
 * answer replaces items_, which the grid's data source and tap methods then read by row. An empty
 * or failed answer leaves items_ alone and lays an error view over the grid. Catalogue news asks
 * the model again, while a change of the playing object just redraws the cells. The phone and
 * tablet classes supply the metrics that the mosaic layout asks for.
 */
#include "screens/home/ZKITabListCollectionViewController.h"

#include <cmath>

#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/update/ZKXCatalogueDownload.h"
#include "kit/ZKIFeebackManager.h"
#include "platform/SharedFrom.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Version.h"
#include "platform/ui/views/AutoLayout.h"
#include "playback/ZKUSoundManager.h"
#include "screens/lists/ZKIPodcastEpisodesViewController.h"

namespace {

// Shared by the content's corners and the shadow's path, so that the shadow keeps the cell's
// outline.
constexpr double kCornerRadius = 3;

// The cell's rounded corners and the shadow under them (its path follows the cell's size).
void applyCellLook(ui::CollectionViewCell& cell) {
    // Two layers are needed: the content's layer clips the artwork to the rounded corners, while
    // the cell's own layer must not clip, or the shadow outside its bounds would be cut off.
    auto& content = cell.contentView()->layer();
    content.setCornerRadius(kCornerRadius);
    content.setBorderWidth(1);
    content.setBorderColor(ui::Color::clear());
    content.setMasksToBounds(true);
    cell.layer().setMasksToBounds(false);
    cell.layer().setShadow(
        {.color = ui::Color::rgb255(128, 128, 128),
         .opacity = 0.5,
         .radius = 3,
         .offset = {0, 2},
         .path = ui::RoundedRect{cell.bounds(), ui::AllCorners, {kCornerRadius, kCornerRadius}}});
}

}  // namespace

// The layout exists from here on because loadView hands it to the collection view. Its delegate
// waits for viewDidLoad, as a weak pointer to the page needs the shared owner that is not there
// yet during construction.
ZKITabListCollectionViewController::ZKITabListCollectionViewController(
    std::shared_ptr<ZKIGridTabModel> tabModel)
    : tabModel_(std::move(tabModel)), layout_(std::make_shared<ui::MosaicLayout>()) {}

ZKITabListCollectionViewController::~ZKITabListCollectionViewController() = default;

std::string ZKITabListCollectionViewController::testIdPrefix() const {
    const auto& key = tabModel_->key();
    return key ? "home." + *key : std::string("home.tab");
}

void ZKITabListCollectionViewController::loadView() {
    // A provisional size; the grid is added as an expanding subview and follows the view when it
    // is resized.
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 400});
    root->setTestId(testIdPrefix());
    root->setBackgroundColor(ui::Color::rgb255(244, 244, 247));
    collectionView_ = std::make_shared<ui::CollectionView>(root->bounds(), layout_);
    collectionView_->setTestId(testIdPrefix() + ".grid");
    AutoLayout::addExpandingSubview(*root, collectionView_);
    setView(root);
}

void ZKITabListCollectionViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const auto self = platform::weakFrom(this);
    layout_->setDelegate(self);
    collectionView_->registerNib(ZKITabListCollectionViewCell::kNibName, kReuseIdentifier);
    collectionView_->setDataSource(self);
    collectionView_->setDelegate(self);
    collectionView_->setBackgroundColor(ui::Color::clear());
    auto& center = platform::NotificationCenter::defaultCenter();
    // The observers capture a weak pointer, so a notification neither keeps the page alive nor
    // reaches one that is gone.
    newDataObserver_ =
        center.addObserver(ZKXCatalogueDownload::kNewDataNotification, [self](const platform::Notification&) {
            if (auto page = self.lock()) page->reloadContent();
        });
    playingObserver_ = center.addObserver(ZKUSoundManager::kCurrentPlayingObjectDidChangeNotification,
                                          [self](const platform::Notification&) {
                                              if (auto page = self.lock())
                                                  page->currentPlayingObjectDidChange();
                                          });
    // Must come before the call below, which returns at once while this is false. The flag also
    // keeps an earlier reload from touching a view and grid that are not loaded.
    canDoReload_ = true;
    reloadContent();
}

void ZKITabListCollectionViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // A tab without a key is reported as plain "HOME_".
    ZKIFeebackManager::sendSreenReport("HOME_" + tabModel_->key().value_or(""));
}

// ---- Content --------------------------------------------------------------------------------------

void ZKITabListCollectionViewController::reloadContent() {
    if (!canDoReload_) return;
    ++contentReloads_;
    // A request may still be waiting for its answer, so its spinner goes first and two do not pile
    // up. An error view from an earlier answer stays under the new spinner until the next answer
    // removes both.
    if (auto waiting = waitingView()) waiting->removeFromSuperview();
    // Without a waiting view the request still goes out, just with no spinner.
    if (auto waiting = ZKIWaitingCollectionView::customView()) {
        waiting->setFrame({0, 0, view()->bounds().size.width, view()->bounds().size.height});
        AutoLayout::addExpandingSubview(*view(), waiting);
        waitingView_ = waiting;
    }
    const auto self = platform::weakFrom(this);
    tabModel_->contentWithCompletionBlock(
        [self](const ZKIGridTabModel::Content& content) {
            // The lock holds the page for the length of the callback; a page already destroyed
            // ends it here.
            const auto page = self.lock();
            if (!page) return;
            page->removeMessageViews();
            // Returning before items_ is assigned keeps the earlier items, and the grid is not
            // reloaded.
            if (content.empty()) return page->showError();
            page->items_ = content;
            page->collectionView_->reloadData();
        },
        [self] {
            const auto page = self.lock();
            if (!page) return;
            page->removeMessageViews();
            page->showError();
        });
}

void ZKITabListCollectionViewController::removeMessageViews() {
    if (auto waiting = waitingView()) waiting->removeFromSuperview();
    if (auto error = errorView()) error->removeFromSuperview();
}

// Both callers run removeMessageViews first, so errorView_ refers to the one error view on the
// page.
void ZKITabListCollectionViewController::showError() {
    auto error = ZKIErrorView::create(view()->bounds(), tabModel_->errorMessage());
    // The items shown before stay, hidden under it.
    error->setBackgroundColor(view()->backgroundColor());
    AutoLayout::addExpandingSubview(*view(), error);
    errorView_ = error;
}

void ZKITabListCollectionViewController::currentPlayingObjectDidChange() {
    // Redrawing the whole grid sends both the cell that was playing and the one that now is
    // through cellForItem, which picks their looks. The model is not asked again.
    collectionView_->reloadData();
}

// ---- Cells and taps -------------------------------------------------------------------------------

int ZKITabListCollectionViewController::numberOfItems(ui::CollectionView&, int) {
    return static_cast<int>(items_.size());
}

std::shared_ptr<ui::CollectionViewCell> ZKITabListCollectionViewController::cellForItem(
    ui::CollectionView& collection, ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<ZKITabListCollectionViewCell>(
        collection.dequeue(kReuseIdentifier, indexPath));
    if (!cell) return nullptr;
    // A row past the end gets the bare cell, so items_ is not read out of range.
    if (indexPath.row >= static_cast<int>(items_.size())) return cell;
    const auto& item = items_[static_cast<std::size_t>(indexPath.row)];
    const auto self = platform::weakFrom(this);
    cell->configureWith(item, tabModel_->canDelete(), self);
    cell->nameOutlets(collection.testId() + ".item." + std::to_string(indexPath.row));
    applyCellLook(*cell);
    // One of the two looks must be set each time, since a dequeued cell may still wear the one
    // from its last use and configureWith does not change it.
    if (ZKUSoundManager::sharedInstance()->isCurrentPlayingObject(item)) {
        cell->updateToSelect();
    } else {
        cell->updateToUnSelect();
    }
    return cell;
}

void ZKITabListCollectionViewController::didSelectItem(ui::CollectionView& collection,
                                                       ui::IndexPath indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(items_.size())) return;
    // The item stays while the delegates run, whatever they do to the grid.
    const auto item = items_[static_cast<std::size_t>(indexPath.row)];
    // Podcasts leave here, so streamableObjectSelected receives just the other kinds of object.
    if (auto podcast = std::dynamic_pointer_cast<ENTPodcast>(item)) {
        ZKIPodcastEpisodesViewController::openPopupWithPodcast(podcast, mainDelegate_.lock());
        return;
    }
    // The grid may have no cell for the row, in which case the main delegate gets a null label.
    const auto cell =
        std::dynamic_pointer_cast<ZKITabListCollectionViewCell>(collection.cellForItem(indexPath));
    mainDelegate_.call(&ZKIMainViewControllerProtocol::streamableObjectSelected, item,
                       cell ? cell->titleLabel() : nullptr);
}

void ZKITabListCollectionViewController::deleteButtonPressedInStreamableObject(
    const std::shared_ptr<ENTStreamableObject>& object) {
    // items_ is not changed here; the grid shows the deletion once a later reloadContent brings
    // the model's new list.
    tabModel_->deleteObject(object);
}

bool ZKITabListCollectionViewController::respondsToSelector(std::string_view selector) const {
    // Lists the optional delegate methods this page answers to. The first must stay equal to the
    // string the cell passes to callOptional, or the delete button would do nothing.
    return selector == "deleteButtonPressedInStreamableObject:" ||
           selector == "collectionView:didSelectItemAtIndexPath:" ||
           selector == "numberOfColumnsInCollectionView:mosaicLayout:" ||
           selector == "collectionView:mosaicLayout:insetForSectionAtIndex:" ||
           selector == "collectionView:mosaicLayout:interitemSpacingForSectionAtIndex:";
}

// ---- Grid metrics ---------------------------------------------------------------------------------

ui::MosaicCellSize ZKITabListCollectionViewController::sizeForItem(ui::CollectionView&, ui::MosaicLayout&,
                                                                   ui::IndexPath indexPath) {
    return sizeForRow(indexPath.row);
}

int ZKITabListCollectionViewController::numberOfColumns(ui::CollectionView&, ui::MosaicLayout&) {
    return columnsForWidth(view()->bounds().size.width);
}

ui::Insets ZKITabListCollectionViewController::insetForSection(ui::CollectionView&, ui::MosaicLayout&, int) {
    return insetForWidth(view()->bounds().size.width);
}

double ZKITabListCollectionViewController::interitemSpacing(ui::CollectionView&, ui::MosaicLayout&, int) {
    return spacingForWidth(view()->bounds().size.width);
}

double ZKITabListCollectionViewController_iPhone::cellWidth() {
    if (Version::isIpad()) return 86;
    const double height = ui::Screen::main().bounds().size.height;
    // The heights are compared exactly, so a screen of any other height falls through to 86.
    if (height == 667) return 100;
    if (height == 736) return 110;
    return 86;
}

int ZKITabListCollectionViewController_iPhone::columnsForWidth(double viewWidth) const {
    // A width of 375 with cells of 100 gives 3.75, cut to 3 columns; a width of 80 would give 0,
    // which is raised to 1.
    return std::max(1, static_cast<int>(viewWidth / cellWidth()));
}

double ZKITabListCollectionViewController_iPhone::spacingForWidth(double viewWidth) const {
    const auto width = static_cast<long>(viewWidth);
    const auto cell = static_cast<long>(cellWidth());
    // A view narrower than a cell has one column filling it.
    if (width < cell) return 0;
    // There is one more gap than there are columns, counting both sides. For 375 and cells of 100,
    // 75 points are left for 4 gaps of 18.75, and 3 * 100 + 4 * 18.75 fills the 375 again. The
    // whole-number types are needed for the remainder and the rounded-down column count.
    return static_cast<double>(width % cell) / static_cast<double>(width / cell + 1);
}

ui::Insets ZKITabListCollectionViewController_iPhone::insetForWidth(double viewWidth) const {
    const double side = spacingForWidth(viewWidth);
    return {0, side, 0, side};
}

int ZKITabListCollectionViewController_iPad::columnsForWidth(double viewWidth) const {
    // Two columns between the insets, each holding two small cells side by side.
    const double column = (viewWidth - 3 * kSpacing) / 2;
    return (column - kSpacing) / 2 >= kSmallestSmallCell ? 2 : 1;
}

ui::MosaicCellSize ZKITabListCollectionViewController_iPad::sizeForRow(int row) const {
    // Rows 0 to 4 form group 0, whose row 0 is big; rows 5 to 9 form group 1, whose row 9 is big.
    // The big rows are therefore 0, 9, 10, 19, 20 and so on.
    const bool evenGroup = (row / 5) % 2 == 0;
    return row % 5 == (evenGroup ? 0 : 4) ? ui::MosaicCellSize::Big : ui::MosaicCellSize::Small;
}

void ZKITabListCollectionViewController_iPad::viewDidLoad() {
    ZKITabListCollectionViewController::viewDidLoad();
    // Replaces the grey set in loadView; the grid's own background is clear, so this colour shows
    // between the cells.
    view()->setBackgroundColor(ui::Color::white());
}
