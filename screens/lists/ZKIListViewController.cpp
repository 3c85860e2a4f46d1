/*
 * Shows one level of the menu as a table with a filter, a spinner and empty and error views, and
 * turns taps into playback, a menu choice or a deeper level. openMenuItem() empties the table;
 * when that transaction ends, startLoad() asks the item for rows, and childrenArrived() or
 * loadFailed() takes the answer if its load number is still awaited. The table's counts, cells,
 * heights and taps go through currentCells(), which picks the loaded or the filtered rows. A
 * sub-list opens after the row's arrow has flown to the back button.
 */
#include "screens/lists/ZKIListViewController.h"

#include <chrono>
#include <numbers>

#include "ZKXDataProvider/ZKXLocationManager.h"
#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/Snapshot.h"
#include "kit/Transformations.h"
#include "kit/ZKIQuickSandRegularLabel.h"
#include "platform/Log.h"
#include "platform/SharedFrom.h"
#include "platform/config/DeploymentSettings.h"
#include "platform/text/Text.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Version.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "platform/ui/resources/Localization.h"
#include "platform/ui/views/Animation.h"
#include "screens/lists/ZKIMenuItemCell.h"
#include "screens/lists/ZKITopDefaultCell.h"
#include "screens/menu/ZKIStreamableMenuItem.h"
#include "screens/menu/radios/ZKINearRadiosMenuItem.h"
#include "services/ZKUFavoritesManager.h"

namespace {

using ui::Edge;

constexpr double kBackButtonLeading = 8;
constexpr double kSearchBarHeight = 44;

// The screen's view: a touch outside the table (which keeps its own) gives up the keyboard.
class ListView : public ui::View {
public:
    using ui::View::View;
    // loadView() sets this with a weak reference, so the view does not keep its own controller
    // alive.
    std::function<void()> touched;
    void touchesBegan(const ui::Touch& touch) override {
        if (touched) touched();
        ui::View::touchesBegan(touch);
    }
};

// The error view's text for an error code of the menu items.
std::string errorMessageForCode(long code) {
    switch (code) {
        case 299:
            return ui::L("No itunes Info");
        case 199:
            return ui::L("There are no Podcasts available for this country");
        case 1999:
            return ui::L("There are no episodes available for this podcast");
        default:
            return ui::L("Network Error");
    }
}

}  // namespace

void ZKIListViewController::registerScenes(const std::string& storyboard) {
    ui::Storyboard::registerControllerScene<ZKIListViewController>(storyboard, kSceneIdentifier);
}

// ---- Views ------------------------------------------------------------------------------------

void ZKIListViewController::loadView() {
    auto root = std::make_shared<ListView>(ui::Rect{0, 0, 320, 406});
    root->setTestId("list");
    root->setBackgroundColor(ui::Color::white());
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    root->touched = [weak = platform::weakFrom(this)] {
        if (const auto me = weak.lock()) me->hideKeyboard();
    };

    auto table = std::make_shared<ui::TableView>(ui::Rect{0, kTopBarHeight, 320, 406 - kTopBarHeight});
    table->setTestId("list.tableView");
    table->setBackgroundColor(ui::Color::white());
    table->setRowHeight(ZKIMenuItemCell::kRowHeight);
    tableView_ = table;

    auto top = std::make_shared<ui::View>(ui::Rect{0, 0, 320, kTopBarHeight});
    top->setTestId("list.topView");
    top->setBackgroundColor(ui::Color::white());
    topView_ = top;

    // The top bar first: the table is pinned below it.
    root->addSubview(top);
    root->addSubview(table);
    top->pin(Edge::Top);
    top->pin(Edge::Leading);
    top->pin(Edge::Trailing);
    // The constraint is remembered so that hideTopBar() can bring it to 0; the table hangs from
    // the bar's bottom edge and moves up with it.
    const auto height = top->pin(Edge::Height, kTopBarHeight);
    height->setIdentifier(kTopBarHeightIdentifier);
    heightTopBarConstraint_ = height;
    table->pin(Edge::Top, top, Edge::Bottom);
    table->pin(Edge::Leading);
    table->pin(Edge::Trailing);
    table->pin(Edge::Bottom);

    auto subTitle =
        LabelStyle{kQuicksandRegular, 14, OrbelinColors::mainGrayColor(), ui::TextAlignment::Center}
            .make<ZKIQuickSandRegularLabel>("list.subTitleLabel", "");
    top->addSubview(subTitle);
    // Both sides leave room for the button and its two margins of 8, which keeps the text centred
    // in the bar and clear of the button.
    subTitle->pinEdges(
        {0, kBackButtonLeading * 2 + kBackButtonSize, 0, kBackButtonLeading * 2 + kBackButtonSize});
    subTitleLabel_ = subTitle;

    auto button =
        std::make_shared<ui::Button>(ui::Rect{kBackButtonLeading, 4, kBackButtonSize, kBackButtonSize});
    button->setTestId("list.backButton");
    // topButtonIn_ can be set before the view exists, since animatedTopButtonIn() stores it before
    // it looks for the button. The new button follows it here.
    button->setHidden(!topButtonIn_);
    button->addTarget(ui::TouchUpInside, platform::weakFrom(this), &ZKIListViewController::backButton);
    top->addSubview(button);
    const auto leading = button->pin(Edge::Leading, kBackButtonLeading);
    leading->setIdentifier(kBackButtonLeadingIdentifier);
    backButtonLeadingConstraint_ = leading;
    button->pin(Edge::CenterY);
    button->pin(Edge::Width, kBackButtonSize);
    button->pin(Edge::Height, kBackButtonSize);
    backButton_ = button;

    auto spinner = std::make_shared<ui::ActivityIndicator>(ui::ActivityIndicator::Style::Gray);
    spinner->setTestId("list.loadingActivityIndicator");
    root->addSubview(spinner);
    spinner->pin(Edge::CenterX);
    // Half the bar's height below the middle of the screen is the middle of the table, which
    // starts under the bar.
    spinner->pin(Edge::CenterY, kTopBarHeight / 2);
    loadingActivityIndicator_ = spinner;

    // Not added to the root: updateTopBar() makes it the table's header for items that have a
    // search. The member keeps it alive while it is not on show.
    searchBar_ = std::make_shared<ui::SearchBar>(ui::Rect{0, 0, 320, kSearchBarHeight});
    searchBar_->setTestId("list.searchBar");
    setView(root);
}

void ZKIListViewController::viewDidLoad() {
    ZKISuperMenuViewController::viewDidLoad();
    // The callbacks below belong to objects this screen holds, so a strong reference in them would
    // keep the screen alive for good.
    const auto weak = platform::weakFrom(this);
    searchBar_->setSearchIcon(ui::ImageCatalog::named("menu_filter"));
    searchBar_->textDidChange = [weak](ui::SearchBar&, const std::string& text) {
        if (const auto me = weak.lock()) me->filter(text);
    };
    searchBar_->searchButtonClicked = [weak](ui::SearchBar&) {
        if (const auto me = weak.lock()) me->hideKeyboard();
    };
    searchBar_->didEndEditing = [weak](ui::SearchBar&) {
        if (const auto me = weak.lock()) me->hideKeyboard();
    };

    const auto table = tableView();
    // cellForRow() dequeues by these two identifiers, so both are registered before the table gets
    // its data source.
    table->registerNib(ZKITopDefaultCell::kNibName, kTopDefaultCell);
    table->registerNib(ZKIMenuItemCell::kNibName, kItemCell);
    // No separators under the last row.
    table->setTableFooterView(std::make_shared<ui::View>(ui::Rect{}));
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(platform::sharedFrom(this)));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(platform::sharedFrom(this)));

    // Two flags with nearly the same name: userInteractionEnable_ only picks the highlight colour
    // in cellForRow(), while userInteractionEnabled_ decides whether didSelectRow() acts. A screen
    // covered by another on the tablet loses the first, and its rows still act.
    userInteractionEnable_ = true;
    userInteractionEnabled_ = true;
    animateTitleLabel_ = true;
    // The resting position is saved because animateTopButtonOut() overwrites the constant;
    // animatedTopButtonIn() and openSubList() put it back.
    if (const auto leading = backButtonLeadingConstraint_.lock())
        backButtonLeadingConstraintInit_ = static_cast<int>(leading->constant());
    if (const auto top = topView_.lock()) shadeTopBar(*top);
    // Reloading configures the visible rows again, so they can follow a change of favourites made
    // elsewhere.
    favoritesObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        ZKUFavoritesManager::kFavoriteNotification, [weak](const platform::Notification&) {
            const auto me = weak.lock();
            if (const auto table = me ? me->tableView() : nullptr) table->reloadData();
        });
}

void ZKIListViewController::shadeTopBar(ui::View& top) {
    ui::Shadow shadow;
    shadow.color = OrbelinColors::mainGrayColor();
    shadow.opacity = 0.8;
    shadow.offset = {-1, 0};
    // The shadow falls outside the layer's bounds, so clipping to them would cut it off.
    top.layer().setMasksToBounds(false);
    top.layer().setShadow(shadow);
}

void ZKIListViewController::showSpinner(bool shown) {
    // The table turns transparent but stays in the layout, so its frame can still place the empty
    // and error views.
    if (const auto table = tableView()) table->setAlpha(shown ? 0 : 1);
    if (const auto spinner = loadingActivityIndicator()) {
        if (shown) {
            spinner->startAnimating();
        } else {
            spinner->stopAnimating();
        }
    }
}

// Without an item the text becomes empty and the search bar goes. The same bar serves one item
// after another, so typed text survives this call; setListRows() clears it when new rows arrive.
void ZKIListViewController::updateTopBar() {
    const auto description = menuItem_ ? menuItem_->contentDescription() : std::nullopt;
    if (const auto label = subTitleLabel()) label->setText(description.value_or(""));
    if (const auto table = tableView())
        table->setTableHeaderView(menuItem_ && menuItem_->hasSearch() ? searchBar_ : nullptr);
}

void ZKIListViewController::setUserInteractionEnable(bool enable) {
    userInteractionEnable_ = enable;
    // The highlight colour is given to a row in cellForRow(), so visible rows need a reload to
    // take the new setting.
    if (const auto table = tableView()) table->reloadData();
}

void ZKIListViewController::setSubTitle(const std::string& text) {
    if (const auto label = subTitleLabel()) label->setText(text);
}

void ZKIListViewController::hideTopBar() {
    const auto top = topView_.lock();
    // The zero height is what lets the table move up to the top edge. The layout runs before the
    // bar is hidden, and only if the view is already loaded, so that this call does not load it.
    if (const auto height = heightTopBarConstraint_.lock()) height->setConstant(0);
    if (const auto& root = viewIfLoaded()) root->layoutIfNeeded();
    if (top) top->setHidden(true);
}

void ZKIListViewController::animateTopButtonOut() {
    // Stored even when there is no button yet, so that loadView() can create it in the right
    // state.
    topButtonIn_ = false;
    const auto button = backButton_.lock();
    if (!button) return;
    // Moves the button fully past the leading edge. At x 8 with a width of 40, say, the constant
    // becomes -48 and the button ends at -8.
    if (const auto leading = backButtonLeadingConstraint_.lock())
        leading->setConstant(-(button->frame().minX() + button->frame().size.width));
    const auto weak = platform::weakFrom(this);
    ui::animate(
        {.duration = kTopButtonOutDuration,
         .delay = 0,
         .curve = ui::Curve::EaseInOut,
         .options = ui::AllowUserInteraction},
        [&] { view()->layoutIfNeeded(); },
        [weak](bool) {
            // Unless it came back in meanwhile.
            const auto me = weak.lock();
            if (const auto button = me ? me->backButton_.lock() : nullptr; button && !me->topButtonIn_)
                button->setHidden(true);
        });
}

void ZKIListViewController::makeCircularBackButton(ui::Image image) {
    const auto button = backButton_.lock();
    if (!button) return;
    button->setImage(std::move(image));
    button->setBackgroundColor(ui::Color::white());
    // Half the width gives a full circle because width and height are pinned to the same size.
    button->layer().setCornerRadius(button->frame().size.width / 2);
    button->layer().setBorderWidth(1);
    button->layer().setBorderColor(OrbelinColors::mainGrayColor());
}

void ZKIListViewController::animatedTopButtonIn() {
    topButtonIn_ = true;
    const auto button = backButton_.lock();
    if (!button) return;
    const auto image = ui::ImageCatalog::named("detailButton");
    makeCircularBackButton(Version::isRTL() ? Transformations::invertedImage(image) : image);
    const auto subTitle = subTitleLabel();
    // The subtitle starts transparent and fades in together with the slide.
    if (subTitle) subTitle->setAlpha(0);
    // Back at its place; the animation's layout slides it in from wherever it was.
    if (const auto leading = backButtonLeadingConstraint_.lock())
        leading->setConstant(backButtonLeadingConstraintInit_);
    const auto weak = platform::weakFrom(this);
    ui::animate(
        {.duration = kTopButtonInDuration,
         .delay = kTopButtonInDelay,
         .curve = ui::Curve::EaseInOut,
         .options = 0},
        [&] {
            // Half a turn about the vertical axis: the arrow points back.
            button->layer().setTransform({.rotateY = std::numbers::pi});
            if (subTitle) subTitle->setAlpha(1);
            view()->layoutIfNeeded();
        },
        [weak](bool) {
            const auto me = weak.lock();
            // A hidden button appears only when the slide is over, and not if
            // animateTopButtonOut() has cleared the flag in the meantime.
            if (const auto button = me ? me->backButton_.lock() : nullptr; button && me->topButtonIn_)
                button->setHidden(false);
        });
}

// ---- Loading ----------------------------------------------------------------------------------

void ZKIListViewController::openMenuItem(const std::shared_ptr<ZKIMenuItem>& item) {
    platform::logDebug("openMenuItem - 1 - %s",
                       item && item->screenName() ? item->screenName()->c_str() : "");
    // None is stored as well; no reload starts then, and listItems_ stays as it is.
    menuItem_ = item;
    if (menuItem_) {
        platform::logDebug("if (self.menuItem) {");
        reloadMenuItem();
    }
    if (item && item->screenName()) setScreenName(item->screenName());
}

void ZKIListViewController::reloadMenuItem() {
    platform::logDebug("reloadMenuItem");
    // Emptied before the section is reloaded, so that the old rows leave the table.
    // childrenArrived() also accepts rows only while this list is empty.
    listItems_ = {};
    // Not left to show with the next list's rows or its empty message.
    filteredList_ = {};
    // Answers of an earlier load are dropped from now on.
    awaitedLoad_ = 0;
    const auto table = tableView();
    if (!table) return;
    platform::logDebug("reloadMenuItem-1");
    // lastLoad_ numbers the reloads and awaitedLoad_ names the one whose answer is wanted, 0 for
    // none. If reload 5 follows 4 at once, the completion of 4 finds lastLoad_ at 5 and stops, so
    // only 5 asks for rows.
    const unsigned load = ++lastLoad_;
    ui::Transaction::begin();
    // The rows are requested when the removal has ended, so that a quick answer cannot insert rows
    // in the middle of it.
    ui::Transaction::setCompletion([weak = platform::weakFrom(this), load] {
        if (const auto me = weak.lock()) me->startLoad(load);
    });
    table->reloadSections({0}, ui::RowAnimation::Top);
    ui::Transaction::commit();
}

void ZKIListViewController::startLoad(unsigned load) {
    // A later reload took over.
    if (load != lastLoad_) return;
    showSpinner(true);
    // loadFailed() adds no second error view while one is there, so the old one goes before the
    // new attempt.
    if (const auto error = errorView()) error->removeFromSuperview();
    if (emptyTableView_) emptyTableView_->removeFromSuperview();
    updateTopBar();
    // This copy keeps the item alive through the request, even if another item is opened during
    // it.
    const auto item = menuItem_;
    if (!item) return;
    platform::logDebug("subMenusWithCompletionBlock -> %s", item->menuItemName().c_str());
    // Set before the request, because takeAnswer() would otherwise drop an answer given from
    // inside the call.
    awaitedLoad_ = load;
    const auto weak = platform::weakFrom(this);
    item->rowsWithCompletionBlock(
        [weak, load](const Rows& rows) {
            if (const auto me = weak.lock()) me->childrenArrived(load, rows);
        },
        [weak, load](const platform::Error& error) {
            if (const auto me = weak.lock()) me->loadFailed(load, error);
        });
}

// Lets one answer through for the awaited load. With 5 awaited, an answer to 4 is refused, the
// first answer to 5 passes and resets the number to 0, and a second answer to 5 is refused. So one
// load cannot both fill the table and show an error.
bool ZKIListViewController::takeAnswer(unsigned load) {
    if (load == 0 || load != awaitedLoad_) return false;
    awaitedLoad_ = 0;
    return true;
}

void ZKIListViewController::childrenArrived(unsigned load, const Rows& rows) {
    if (!takeAnswer(load) || !listItems_.empty()) return;
    platform::logDebug("----->> Setting menu items for MENU NAME %s", menuItem_->menuItemName().c_str());
    const auto table = tableView();
    if (rows.empty()) {
        platform::logDebug("LOADING");
        showSpinner(false);
        // An item without an empty message leaves the blank table on show.
        const auto message = menuItem_->emptyMessage();
        if (!message || !table) return;
        ui::Rect frame = table->frame();
        frame.origin.y += kEmptyMessageOffset;
        emptyTableView_ = ZKIEmptyTableView::create(frame, *message);
        emptyTableView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
        view()->addSubview(emptyTableView_);
        return;
    }
    // The rows have to be stored before the section reload below, because the table counts them
    // through currentCells() as it updates.
    setListRows(rows);
    if (!table) return;
    ui::Transaction::begin();
    table->beginUpdates();
    table->reloadSections({0}, ui::RowAnimation::Bottom);
    table->endUpdates();
    ui::Transaction::commit();
}

void ZKIListViewController::loadFailed(unsigned load, const platform::Error& error) {
    if (!takeAnswer(load)) return;
    showSpinner(false);
    const auto table = tableView();
    if (errorView() || !table) return;
    const auto errorView = ZKINetworkErrorView::customView();
    if (!errorView) return;
    errorView->setBackgroundColor(ui::Color::white());
    errorView->networkErrorLabel()->setText(errorMessageForCode(error.code));
    errorView->tapLabel()->setText(ui::L("Tap to retry"));
    // Covering just the table's frame leaves the top bar and its back button within reach.
    errorView->setFrame(table->frame());
    errorView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    view()->addSubview(errorView);
    errorView->setDelegate(std::static_pointer_cast<ZKINetworkErrorProtocol>(platform::sharedFrom(this)));
    errorView_ = errorView;
}

// A retry takes the same path as a first load; startLoad() removes the error view once the table
// has been emptied.
void ZKIListViewController::networkErrorViewTapped() {
    reloadMenuItem();
}

// ---- Rows and the filter ----------------------------------------------------------------------

void ZKIListViewController::setListRows(Rows rows) {
    listItems_ = std::move(rows);
    // An empty list is stored but leaves the spinner and the search text alone.
    if (listItems_.empty()) return;
    showSpinner(false);
    // With the text gone, currentCells() returns the new full list instead of a filter result made
    // from the old one.
    searchBar_->setText("");
}

// The search text decides, not the result: with text in the bar and no match, the table shows no
// item rows. The reference is to a member, so it follows any later change of that list.
const ZKIListViewController::Rows& ZKIListViewController::currentCells() const {
    return searchBar_ && !searchBar_->text().empty() ? filteredList_ : listItems_;
}

// Writes to the same list that currentCells() reads, so openSubList() empties exactly the rows the
// table is counting.
void ZKIListViewController::setCurrentCells(Items items) {
    if (searchBar_ && !searchBar_->text().empty()) {
        filteredList_ = Rows(std::move(items));
    } else {
        listItems_ = Rows(std::move(items));
    }
}

void ZKIListViewController::filter(const std::string& text) {
    // Empty text needs no new filter result, because currentCells() already goes back to the full
    // list.
    if (text.empty()) {
        hideKeyboard();
    } else {
        // The filter starts from the full list and not from the last result, so deleting a letter
        // can bring rows back.
        filteredList_ = listItems_.filtered(platform::trimmed(text, "#"));
    }
    if (const auto table = tableView()) table->reloadData();
}

void ZKIListViewController::hideKeyboard() {
    if (searchBar_) searchBar_->resignFirstResponder();
}

void ZKIListViewController::scrollViewWillBeginDragging(ui::ScrollView&) {
    hideKeyboard();
}

std::vector<std::shared_ptr<ENTStreamableObject>> ZKIListViewController::playlistFromIndex(int index) const {
    // A negative index counts as 0. While a filter is on, the playlist is taken from the filtered
    // rows only.
    return currentCells().playableObjectsFrom(static_cast<std::size_t>(std::max(index, 0)));
}

int ZKIListViewController::numberOfRows(ui::TableView&, int) {
    // The promotion is one extra row after the items: with 10 items the table has 11 rows, and row
    // 10 is the promotion. cellForRow(), heightForRow() and didSelectRow() recognise it by the
    // same comparison with the item count.
    const int promotion = menuItem_ && menuItem_->recommendKestarTops() ? 1 : 0;
    return static_cast<int>(currentCells().size()) + promotion;
}

std::shared_ptr<ui::TableViewCell> ZKIListViewController::cellForRow(ui::TableView& table,
                                                                     ui::IndexPath indexPath) {
    const auto& cells = currentCells();
    if (indexPath.row >= static_cast<int>(cells.size())) return table.dequeue(kTopDefaultCell, indexPath);
    auto cell = std::static_pointer_cast<ZKIMenuItemCell>(table.dequeue(kItemCell, indexPath));
    // A reused cell still carries the test ids of its former row, so they are set again each time.
    cell->nameOutlets("list.tableView.row.0." + std::to_string(indexPath.row));
    cell->configureCellWithMenuItem(cells.at(static_cast<std::size_t>(indexPath.row)), indexPath.row);
    cell->setDelegate(std::static_pointer_cast<ZKIMenuItemCellDelegate>(platform::sharedFrom(this)));
    // A row that does not highlight still acts, so the table is not told to skip its highlight. A reused
    // cell keeps its background view: a new one for every row scrolled into view is a view more to draw.
    auto selected = cell->selectedBackgroundView();
    if (!selected) {
        selected = std::make_shared<ui::View>();
        cell->setSelectedBackgroundView(selected);
    }
    // A kept background view may have been coloured before the last setUserInteractionEnable(), so
    // the colour is set for reused cells too.
    selected->setBackgroundColor(userInteractionEnable_ ? ui::TableViewCell::defaultSelectedBackgroundColor()
                                                        : ui::Color::clear());
    return cell;
}

double ZKIListViewController::heightForRow(ui::TableView&, ui::IndexPath indexPath) {
    return indexPath.row < static_cast<int>(currentCells().size()) ? ZKIMenuItemCell::kRowHeight
                                                                   : kPromotionRowHeight;
}

// ---- Selection and back -----------------------------------------------------------------------

void ZKIListViewController::didSelectRow(ui::TableView& table, ui::IndexPath indexPath) {
    if (!userInteractionEnabled_) {
        table.deselectRow(indexPath, true);
        return;
    }
    const auto& cells = currentCells();
    const int count = static_cast<int>(cells.size());
    const bool promotion = menuItem_ && menuItem_->recommendKestarTops() && indexPath.row == count;
    // Drops a tap on a row that no longer exists. After openSubList() has emptied the list the
    // count is 0, so a late tap on row 3 ends here.
    if (!promotion && (indexPath.row < 0 || indexPath.row >= count)) return;
    hideKeyboard();
    if (promotion) {
        const auto address = platform::DeploymentSettings::value("product_site", "charts_app");
        // Nothing opens when there is no running application or the setting is not a string.
        if (const auto application = ui::Application::shared(); application && address.is_string())
            application->openURL(address.get<std::string>());
        return;
    }
    // Held as a copy, because openSubList() clears the list this element lives in while the item
    // is still needed.
    const auto item = cells.at(static_cast<std::size_t>(indexPath.row));
    // Tested before the other kinds of row, so that without the location permission a near-radios
    // row reaches neither the content delegate nor the drill-down.
    if (std::dynamic_pointer_cast<ZKINearRadiosMenuItem>(item) &&
        !ZKXLocationManager::sharedManager().hasLocationPermition()) {
        // The row opens nothing: it does not stay chosen under the alert.
        table.deselectRow(indexPath, true);
        std::make_shared<ui::AlertView>("", ui::L(kLocationWarning),
                                        platform::WeakDelegate<ui::AlertViewDelegate>(), "Ok")
            ->show();
        return;
    }
    if (std::dynamic_pointer_cast<ZKIStreamableMenuItem>(item)) {
        const auto content = contentDelegate();
        if (!content) return;
        // The label stays none when the title is not to be animated or the table gives no item
        // cell for the row.
        ZKIMainViewControllerProtocol::Label label;
        if (animateTitleLabel_) {
            if (const auto cell = std::dynamic_pointer_cast<ZKIMenuItemCell>(table.cellForRow(indexPath)))
                label = cell->cellNameLabel();
        }
        // The playlist starts at the tapped row, so the rows above it are left out.
        content->playlistSelected(playlistFromIndex(indexPath.row), label);
        popuDelegate_.call(&ZKIListPopupDelegate::dismissViewController);
        return;
    }
    // A content delegate that implements this optional method takes the choice over, and no
    // sub-list opens from here.
    if (contentDelegate_.respondsTo("menuItemSelected:inListViewController:")) {
        contentDelegate_.callOptional(
            "menuItemSelected:inListViewController:", &ZKIMainViewControllerProtocol::menuItemSelected, item,
            platform::sharedFrom(this));
        return;
    }
    openSubList(item, indexPath);
}

// Runs in two halves. This one flies a copy of the row's arrow to the back button while the rows
// are deleted; the transaction's completion then calls optionSelected(), which opens the item and
// turns the copy over. When the row has no cell or no arrow, the item opens at once without
// animation.
void ZKIListViewController::openSubList(const std::shared_ptr<ZKIMenuItem>& item, ui::IndexPath indexPath) {
    const auto table = tableView();
    const auto cell =
        table ? std::dynamic_pointer_cast<ZKIMenuItemCell>(table->cellForRow(indexPath)) : nullptr;
    const auto arrow = cell ? cell->disclosureButton() : nullptr;
    if (!arrow) {
        openListMenuItem(item);
        return;
    }
    // Set before anything moves, so that a pending animateTopButtonOut() does not hide the button
    // and the end of optionSelected() shows it.
    topButtonIn_ = true;
    const auto root = view();
    // The row's arrow flies to the back button and turns into it.
    arrow->setBackgroundColor(ui::Color::white());
    const auto snapshot = Snapshot::mySnapshotView(*arrow);
    snapshot->setTestId("list.snapshot");
    root->addSubview(snapshot);
    // A centre is expressed in the superview's coordinates, so the arrow's is converted from its
    // own superview to the root, where the copy lives.
    snapshot->setCenter(root->convertFrom(arrow->center(), arrow->superview().get()));
    snapshot->layer().setCornerRadius(snapshot->frame().size.width / 2);
    snapshot->setClipsToBounds(true);

    const auto started = platform::Clock::current()->now();
    const auto weak = platform::weakFrom(this);
    ui::Transaction::begin();
    // The item is captured strongly because the row list is emptied below. The copy is captured
    // weakly, and optionSelected() copes with its absence.
    ui::Transaction::setCompletion([weak, snapshot = std::weak_ptr(snapshot), item, started] {
        if (const auto me = weak.lock()) me->optionSelected(item, snapshot.lock(), started);
    });
    table->beginUpdates();
    if (const auto leading = backButtonLeadingConstraint_.lock())
        leading->setConstant(backButtonLeadingConstraintInit_);
    const auto button = backButton_.lock();
    const auto subTitle = subTitleLabel();
    ui::animate(
        kOptionSelectionDuration,
        [&] {
            // The layout comes first: it brings the button to its resting place, from which the
            // copy's target is then read.
            root->layoutIfNeeded();
            if (subTitle) subTitle->setAlpha(0);
            if (button) snapshot->setCenter(root->convertFrom(button->center(), button->superview().get()));
        },
        [weak, weakSnapshot = std::weak_ptr(snapshot)](bool) {
            const auto me = weak.lock();
            if (!me) return;
            // The table is reused, so the next rows should start from the top and not at the old
            // scroll position.
            if (const auto table = me->tableView()) table->scrollToTop(false);
            const auto button = me->backButton_.lock();
            const auto snapshot = weakSnapshot.lock();
            // The button takes over the copy's exact centre, so that nothing jumps when one
            // replaces the other. A copy already removed has no superview to convert from.
            if (button && snapshot && snapshot->superview())
                button->setCenter(
                    button->superview()->convertFrom(snapshot->center(), snapshot->superview().get()));
        });
    // The paths are collected before the list is emptied, and the list is emptied before the
    // deletion, so that the table's count agrees when the updates end. With 10 items and a
    // promotion, rows 0 to 9 go and the count falls from 11 to 1.
    std::vector<ui::IndexPath> rows;
    for (int row = 0; row < static_cast<int>(currentCells().size()); ++row) rows.push_back({0, row});
    setCurrentCells({});
    table->deleteRows(rows, ui::RowAnimation::Top);
    table->endUpdates();
    ui::Transaction::commit();
}

void ZKIListViewController::optionSelected(const std::shared_ptr<ZKIMenuItem>& item,
                                           const std::shared_ptr<ui::ImageView>& snapshot,
                                           platform::Clock::TimePoint started) {
    platform::logDebug("Deleted items in %f seconds",
                       std::chrono::duration<double>(platform::Clock::current()->now() - started).count());
    // The perspective and depth are set before the animation and repeated in its final transform,
    // so that only the rotation changes while it runs.
    if (snapshot) snapshot->layer().setTransform({.m34 = kSnapshotPerspective, .zPosition = kSnapshotDepth});
    showSpinner(true);
    // The button gets the inverted image to match the copy, which its half turn leaves mirrored.
    if (snapshot) makeCircularBackButton(Transformations::invertedImage(snapshot->image()));
    // Opened before the turn is animated, so that loading does not wait for it.
    openListMenuItem(item);
    const auto subTitle = subTitleLabel();
    const auto weak = platform::weakFrom(this);
    ui::animate(
        kOptionSelectionDuration,
        [&] {
            if (snapshot)
                snapshot->layer().setTransform(
                    {.rotateY = std::numbers::pi, .m34 = kSnapshotPerspective, .zPosition = kSnapshotDepth});
            if (subTitle) subTitle->setAlpha(1);
        },
        [weak, snapshot](bool) {
            // The copy is held strongly here and taken away even if the screen itself has gone.
            if (snapshot) {
                snapshot->setAlpha(0);
                snapshot->removeFromSuperview();
            }
            const auto me = weak.lock();
            // The button stays hidden if animateTopButtonOut() ran during the turn.
            if (const auto button = me ? me->backButton_.lock() : nullptr; button && me->topButtonIn_)
                button->setHidden(false);
        });
}

void ZKIListViewController::openListMenuItem(const std::shared_ptr<ZKIMenuItem>& item) {
    // Without a navigation delegate the item is not opened.
    if (const auto navigation = navigationDelegate()) navigation->openListMenuItem(item);
}

void ZKIListViewController::backButton() {
    const auto navigation = navigationDelegate();
    // The question goes only to a delegate that says it implements it; the tablet's stack does
    // not, so its presses go through. The phone's stack refuses with one item and no podcast-list
    // delegate, and then the keyboard is left as it is too.
    if (navigationDelegate_.respondsTo("canPressBackButton") && !navigation->canPressBackButton()) return;
    if (navigation) {
        platform::logDebug("respondsToSelector -> backPressedInListViewController");
        // Passing true marks a press of the back button, which the tablet's stack reports as
        // kAllClosed or kLevelsClosed instead of a dropped branch.
        navigation->backPressedInListViewController(platform::sharedFrom(this), true);
    }
    hideKeyboard();
}

// Cells have this screen as their delegate, set in cellForRow(); it passes the news on to its own
// interaction delegate.
void ZKIListViewController::objectDidAddToFavorites() {
    interatitionDelegate_.call(&ZKIListInteractionDelegate::objectDidAddToFavorites);
}

void ZKIListViewController::objectDidRemoveFromFavorites() {
    interatitionDelegate_.call(&ZKIListInteractionDelegate::objectDidRemoveFromFavorites);
}

bool ZKIListViewController::respondsToSelector(std::string_view selector) const {
    // These are optional methods that a caller looks up by name. Another one implemented here has
    // to be added to the list before such a caller can find it.
    return selector == "tableView:heightForRowAtIndexPath:" ||
           selector == "tableView:didSelectRowAtIndexPath:" || selector == "scrollViewWillBeginDragging:" ||
           selector == "objectDidAddToFavorites" || selector == "objectDidRemoveFromFavorites";
}
