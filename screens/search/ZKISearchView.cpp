/*
 * Builds the search overlay from a nib whose builder hands each subview back to its owner, then
 * switches those subviews between hidden and shown as the search manager reports. make() puts the
 * object under a shared_ptr before setupView() runs, because the nib builder and the delegate
 * wiring take weak or shared handles to it. Results arrive as entities, become menu items in
 * items_, and the table reads them back through the data source calls, so a change to items_ is
 * followed by reloadData().
 */
#include "screens/search/ZKISearchView.h"

#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/ZKIFeebackManager.h"
#include "kit/ZKIQuickSandBoldLabel.h"
#include "kit/ZKIQuickSandRegularLabel.h"
#include "kit/ZKITasksManager.h"
#include "platform/SharedFrom.h"
#include "platform/ui/controllers/Nib.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/input/TapGestureRecognizer.h"
#include "platform/ui/resources/Localization.h"
#include "platform/ui/views/AutoLayout.h"
#include "screens/lists/ZKIMenuItemCell.h"
#include "screens/lists/ZKIPodcastEpisodesViewController.h"
#include "screens/menu/ZKIPodcastMenuItem.h"
#include "screens/menu/ZKIRadioItem.h"
#include "screens/settings/ZKISuggestNewRadio.h"
#include "services/ZKUFavoritesManager.h"
#include "services/ZKUSearchManager.h"

namespace {

using ui::Edge;

constexpr double kLoadingHeight = 64;
// Leaves room for both labels: 18 above the title, 24 for it, a gap of 8 and 20 for the subtitle
// make 70, with 26 left below.
constexpr double kNoResultHeight = 96;

// The tappable panel: a tap anywhere on it runs the action.
class NoResultPanel : public ui::View {
public:
    using ui::View::View;
    // Empty until the nib builder sets it; a tap before then does nothing.
    std::function<void()> tapped;
    void viewTapped(ui::TapGestureRecognizer&) {
        if (tapped) tapped();
    }
};

// A white panel along the top of `content`, `height` high, hidden.
template <class Panel = ui::View>
std::shared_ptr<Panel> topPanel(ui::View& content, const char* testId, double height) {
    auto panel = std::make_shared<Panel>(ui::Rect{0, 0, content.bounds().size.width, height});
    panel->setTestId(testId);
    panel->setBackgroundColor(ui::Color::white());
    panel->setHidden(true);
    content.addSubview(panel);
    // Top, sides and height are pinned but not the bottom, so the panel follows the width of
    // `content` and keeps its own height.
    panel->pin(Edge::Top);
    panel->pin(Edge::Leading);
    panel->pin(Edge::Trailing);
    panel->pin(Edge::Height, height);
    ui::Shadow shadow;
    shadow.color = OrbelinColors::mainGrayColor();
    shadow.opacity = 0.5;
    shadow.offset = {0, 1};
    panel->layer().setShadow(shadow);
    return panel;
}

}  // namespace

void ZKISearchView::registerScenes() {
    ui::Nib::registerNib(kNibName, [](ui::Responder* owner) {
        // The nib has to be loaded with a ZKISearchView as its owner: the reference cast throws
        // std::bad_cast for any other responder.
        auto& search = dynamic_cast<ZKISearchView&>(*owner);
        auto content = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 400});
        content->setTestId("searchView.view");

        // Black at half opacity, added first so that the table and the two panels lie over it.
        auto background = std::make_shared<ui::View>(content->bounds());
        background->setTestId("searchView.backgroundView");
        background->setBackgroundColor(ui::Color::rgb255(0, 0, 0, 0.5));
        AutoLayout::addExpandingSubview(*content, background);
        // The view hierarchy owns the subviews. The search view keeps weak pointers to them, which
        // lock for as long as view_ holds the content.
        search.backgroundView_ = background;

        auto table = std::make_shared<ui::TableView>(content->bounds());
        table->setTestId("searchView.tableView");
        table->setBackgroundColor(ui::Color::white());
        table->setRowHeight(kRowHeight);
        AutoLayout::addExpandingSubview(*content, table);
        search.tableView_ = table;

        auto loading = topPanel(*content, "searchView.loadingView", kLoadingHeight);
        auto spinner = std::make_shared<ui::ActivityIndicator>(ui::ActivityIndicator::Style::Gray);
        spinner->setTestId("searchView.loadingView.spinner");
        // Started once here; the state methods show or hide the panel around it and leave the
        // spinner itself alone.
        spinner->startAnimating();
        loading->addSubview(spinner);
        spinner->pin(Edge::CenterX);
        spinner->pin(Edge::CenterY);
        search.loadingView_ = loading;

        auto noResult = topPanel<NoResultPanel>(*content, "searchView.noResultView", kNoResultHeight);
        // Both labels start with no text; setupView() fills them in once the nib is loaded.
        auto title =
            LabelStyle{kQuicksandBold, 16, OrbelinColors::mainRedColor(), ui::TextAlignment::Center, 0}
                .make<ZKIQuickSandBoldLabel>("searchView.noResultTitleLabel", "");
        noResult->addSubview(title);
        title->pin(Edge::Leading, 16);
        title->pin(Edge::Trailing, 16);
        title->pin(Edge::Top, 18);
        title->pin(Edge::Height, 24);
        search.noResultTitleLabel_ = title;
        auto subtitle =
            LabelStyle{kQuicksandRegular, 14, OrbelinColors::mainGrayColor(), ui::TextAlignment::Center, 0}
                .make<ZKIQuickSandRegularLabel>("searchView.noResultSubTitleLabel", "");
        noResult->addSubview(subtitle);
        subtitle->pin(Edge::Leading, 16);
        subtitle->pin(Edge::Trailing, 16);
        // Hangs from the title's bottom edge, so it moves with the title: 18 + 24 + 8 puts its top
        // at 50.
        subtitle->pin(Edge::Top, title, Edge::Bottom, 8);
        subtitle->pin(Edge::Height, 20);
        search.noResultSubTitleLabel_ = subtitle;
        auto recognizer = std::make_shared<ui::TapGestureRecognizer>();
        recognizer->addTarget(std::weak_ptr(noResult), &NoResultPanel::viewTapped);
        noResult->addGestureRecognizer(recognizer);
        // Weak, because the search view owns this panel through view_: a strong capture would
        // close a cycle and neither would be freed.
        noResult->tapped = [weak = platform::weakFrom(&search)] {
            if (const auto me = weak.lock()) me->noResultButtonAction();
        };
        search.noResultView_ = noResult;
        return std::vector<std::shared_ptr<ui::View>>{content};
    });
}

std::shared_ptr<ZKISearchView> ZKISearchView::make(const ui::Rect& frame) {
    // setupView() calls sharedFrom(this), which needs a shared_ptr to own the object already, so
    // the setup cannot move into the constructor.
    auto search = std::make_shared<ZKISearchView>(frame);
    search->setTestId("searchView");
    search->setupView();
    return search;
}

void ZKISearchView::setupView() {
    // Registers the nib for the first view made; later ones find it there and load their own copy
    // of the content from it.
    if (!ui::Nib::exists(kNibName)) registerScenes();
    // Loading runs the builder with `this` as owner, which fills the weak outlets. The accessors
    // used further down return null before this line.
    view_ = ui::Nib::loadLast<ui::View>(kNibName, this);
    view_->setFrame({{0, 0}, bounds().size});
    AutoLayout::addExpandingSubview(*this, view_);
    setBackgroundColor(ui::Color::clear());
    view_->setBackgroundColor(ui::Color::clear());

    const auto me = platform::sharedFrom(this);
    const auto table = tableView();
    // The class has several bases, so each cast picks the interface that the receiver expects. The
    // same object answers for all of them.
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    // Has to come before the first dequeue of kItemCell in cellForRow().
    table->registerNib(ZKIMenuItemCell::kNibName, kItemCell);
    // No separators under the last row.
    table->setTableFooterView(std::make_shared<ui::View>(ui::Rect{}));

    // Together with the hidden table this is the idle state. It is set before the search manager
    // gets its delegate, whose calls switch these same views.
    loadingView()->setHidden(true);
    noResultView()->setHidden(true);
    table->setHidden(true);
    ZKUSearchManager::sharedInstance()->setDelegate(std::static_pointer_cast<ZKXSearchDelegate>(me));
    noResultTitleLabel()->setText(ui::L("Tap to add a new radio suggestion"));
    noResultSubTitleLabel()->setText(ui::L("No radios with this name"));
    // The callback holds the view weakly, so the observer does not keep it alive and a
    // notification that comes after its end does nothing.
    favoritesObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        ZKUFavoritesManager::kFavoriteNotification,
        [weak = std::weak_ptr(me)](const platform::Notification&) {
            if (const auto search = weak.lock()) search->updateFavoriteViews();
        });
}

void ZKISearchView::hideBackgroundView() {
    if (const auto background = backgroundView()) background->setHidden(true);
}

void ZKISearchView::updateFavoriteViews() {
    // Leaves items_ as it is: the table asks cellForRow() again, which configures the cells anew
    // from the same items.
    if (const auto table = tableView()) table->reloadData();
}

// ---- The search manager's calls ---------------------------------------------------------------

void ZKISearchView::searchStrIsEmpty() {
    // Hides the rows without clearing items_, so items() still returns them. They come back into
    // sight only when a later search finishes with results.
    tableView()->setHidden(true);
    loadingView()->setHidden(true);
    noResultView()->setHidden(true);
}

void ZKISearchView::requestDidStart() {
    // The table is left out on purpose of the state: visible rows stay visible, and a hidden table
    // stays hidden until results come.
    noResultView()->setHidden(true);
    loadingView()->setHidden(false);
}

void ZKISearchView::requestDidFinish(const std::vector<std::shared_ptr<ENTStreamableObject>>& results,
                                     const std::string&) {
    // Stands before the test for empty results, so that the early return below completes the task
    // too.
    ZKITasksManager::sharedManager()->completeTask(ZKITasksManager::kTaskSearch);
    if (results.empty()) {
        showNoResult();
        return;
    }
    loadingView()->setHidden(true);
    noResultView()->setHidden(true);
    const auto table = tableView();
    table->setHidden(false);
    // Built aside and moved into items_ in one step, so items_ holds the old rows or the new ones
    // and never a part of them. The order of the results is kept.
    Items rows;
    for (const auto& result : results) {
        if (auto radio = std::dynamic_pointer_cast<ENTRadio>(result)) {
            rows.push_back(ZKIRadioItem::radioItemWithRadio(std::move(radio)));
        } else if (const auto podcast = std::dynamic_pointer_cast<ENTPodcast>(result)) {
            // A null row is dropped here, so the code that reads items_ can use its entries
            // without a null test.
            if (auto row = ZKIPodcastMenuItem::podcastMenuItemWithPodcastInfo(podcast))
                rows.push_back(std::move(row));
        }
    }
    // Must precede reloadData(), since the table takes both its row count and its cells from
    // items_.
    items_ = std::move(rows);
    table->reloadData();
}

void ZKISearchView::requestDidFinishWithError(const platform::Error&) {
    showNoResult();
}

void ZKISearchView::showNoResult() {
    // Shared by an empty answer and a failed search, which therefore look the same to the user.
    loadingView()->setHidden(true);
    noResultView()->setHidden(false);
    // The rows answered an earlier text: under "No radios with this name" they would say otherwise.
    items_.clear();
    const auto table = tableView();
    table->reloadData();
    table->setHidden(true);
}

void ZKISearchView::noResultButtonAction() {
    mainDelegate_.callOptional("searchHideKeyBoard", &ZKIMainViewControllerProtocol::searchHideKeyBoard);
    ZKISuggestNewRadio::presentPanel();
}

// ---- Rows ---------------------------------------------------------------------------------------

int ZKISearchView::numberOfRows(ui::TableView&, int) {
    return static_cast<int>(items_.size());
}

std::shared_ptr<ui::TableViewCell> ZKISearchView::cellForRow(ui::TableView& table, ui::IndexPath indexPath) {
    // The static cast relies on setupView() having registered ZKIMenuItemCell's nib under
    // kItemCell.
    auto cell = std::static_pointer_cast<ZKIMenuItemCell>(table.dequeue(kItemCell, indexPath));
    // A row outside items_ gets a cell that is not configured, rather than a read past the end.
    if (indexPath.row >= 0 && indexPath.row < static_cast<int>(items_.size())) {
        // Row 3, for example, names its outlets after "searchView.tableView.row.0.3"; the 0 is the
        // section.
        cell->nameOutlets("searchView.tableView.row.0." + std::to_string(indexPath.row));
        cell->configureCellWithMenuItem(items_[static_cast<std::size_t>(indexPath.row)], indexPath.row);
    }
    return cell;
}

double ZKISearchView::heightForRow(ui::TableView&, ui::IndexPath) {
    return kRowHeight;
}

void ZKISearchView::didSelectRow(ui::TableView& table, ui::IndexPath indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(items_.size())) return;
    // The row stays while the delegate runs, whatever it does to the rows.
    const auto item = items_[static_cast<std::size_t>(indexPath.row)];
    // Comes before the kind of row is looked at, so podcast rows are reported as well as stations.
    ZKIFeebackManager::sendReportGlobalSearch(item->menuItemName());
    if (const auto podcast = std::dynamic_pointer_cast<ZKIPodcastMenuItem>(item)) {
        // The closing is handed over as a callback, not done here: the search stays open behind
        // the pop-up. The weak capture makes the callback do nothing if the view has gone by then.
        ZKIPodcastEpisodesViewController::openPopupWithPodcast(podcast->podcast(), mainDelegate(),
                                                               [weak = platform::weakFrom(this)] {
                                                                   if (const auto me = weak.lock())
                                                                       me->hideSearch();
                                                               });
        return;
    }
    if (const auto station = std::dynamic_pointer_cast<ZKIRadioItem>(item)) {
        // The table may have no cell for the row; the station is then still played, with a null
        // label.
        const auto cell = std::dynamic_pointer_cast<ZKIMenuItemCell>(table.cellForRow(indexPath));
        mainDelegate_.call(&ZKIMainViewControllerProtocol::streamableObjectSelected,
                           station->streamableObject(), cell ? cell->itemName() : nullptr);
        hideSearch();
    }
}

void ZKISearchView::hideSearch() const {
    mainDelegate_.callOptional("hideSearchView:", &ZKIMainViewControllerProtocol::hideSearchView,
                               std::function<void()>());
}

void ZKISearchView::scrollViewWillBeginDragging(ui::ScrollView&) {
    mainDelegate_.callOptional("searchHideKeyBoard", &ZKIMainViewControllerProtocol::searchHideKeyBoard);
}

bool ZKISearchView::respondsToSelector(std::string_view selector) const {
    // These strings have to match the selectors that callers ask about, letter for letter. When
    // one of these callbacks is added, renamed or removed, change this list with it.
    return selector == "searchStrIsEmpty" || selector == "requestDidStart" ||
           selector == "requestDidFinish:toSearchTerms:" || selector == "requestDidFinishWithError:" ||
           selector == "tableView:heightForRowAtIndexPath:" ||
           selector == "tableView:didSelectRowAtIndexPath:" || selector == "scrollViewWillBeginDragging:";
}
