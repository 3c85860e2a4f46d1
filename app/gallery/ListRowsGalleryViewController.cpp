/*
 * Puts samples of the app's list rows on one screen: menu items for radios, countries and
 * stations, two songs and an episode, then three fixed rows and a network error footer.
 * viewDidLoad fills items_ before it gives the table its data source and reloads it. The table
 * methods tell rows apart by subtracting the size of items_ from the row number: a negative result
 * is an item, 0 to 2 a fixed row.
 */
#include "app/gallery/ListRowsGalleryViewController.h"

#include <string>
#include <variant>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTPodcastEpisode.h"
#include "ZKXDataProvider/entities/ENTTop.h"
#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/ZKIQuickSandBoldLabel.h"
#include "platform/SharedFrom.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/resources/Localization.h"
#include "screens/lists/ZKILoadingTableViewCell.h"
#include "screens/lists/ZKIMenuItemCell.h"
#include "screens/lists/ZKINetworkErrorView.h"
#include "screens/lists/ZKISearchNoResultsCell.h"
#include "screens/lists/ZKITopDefaultCell.h"
#include "screens/menu/ZKIPodcastEpisodeMenuItem.h"
#include "screens/menu/ZKIRadioItem.h"
#include "screens/menu/ZKITopMenuItem.h"
#include "screens/menu/radios/ZKICountriesRadiosMenuItem.h"
#include "screens/menu/radios/ZKIRadioLeftMenuItem.h"

namespace {

using ui::Edge;

constexpr double kTitleBarHeight = 56;
constexpr const char* kItemCell = "ItemCell";
constexpr const char* kTopDefaultCell = "TopDefaultCell";
constexpr const char* kNoResultsCell = "NoResultsCell";
constexpr const char* kLoadingCell = "LoadingCell";
// After the items: the promotion row, then the two spare rows.
constexpr int kPromotionRow = 0;
constexpr int kNoResultsRow = 1;
constexpr int kLoadingRow = 2;
// Must match the number of row constants above, since numberOfRows adds it to the items.
constexpr int kRowsAfterItems = 3;
constexpr double kNoResultsRowHeight = 88;

// The first `count` rows `item` loads before it returns.
std::vector<std::shared_ptr<ZKIMenuItem>> firstRows(ZKIMenuItem& item, std::size_t count) {
    std::vector<std::shared_ptr<ZKIMenuItem>> rows;
    // The block writes to a local by reference, so the item has to call it before this call
    // returns.
    item.subMenusWithCompletionBlock(
        [&](const ZKIMenuItem::SubMenus& subMenus) {
            for (const auto& subMenu : subMenus) {
                if (rows.size() == count) break;
                // Entries of the variant's other kind are skipped and do not use up the count:
                // with a count of 3 and the second entry skipped, the first, third and fourth are
                // taken.
                if (const auto* one = std::get_if<std::shared_ptr<ZKIMenuItem>>(&subMenu))
                    rows.push_back(*one);
            }
        },
        nullptr);
    return rows;
}

std::shared_ptr<ZKIMenuItem> chartSong(const char* title, const char* artist) {
    auto song = std::make_shared<ENTTop>();
    song->setTitle(std::string(title));
    song->setSubTitle(std::string(artist));
    return ZKITopMenuItem::topMenuItemWithMusicContent(song);
}

}  // namespace

void ListRowsGalleryViewController::registerScenes() {
    ui::Storyboard::registerScene(kStoryboard, "rows",
                                  {.make = [] { return std::make_shared<ListRowsGalleryViewController>(); },
                                   .loadView = nullptr,
                                   .segues = {},
                                   .initial = true});
}

void ListRowsGalleryViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 375, 647});
    root->setTestId("rows");
    root->setBackgroundColor(ui::Color::white());
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    auto bar = std::make_shared<ui::View>(ui::Rect{0, 0, 375, kTitleBarHeight});
    bar->setBackgroundColor(OrbelinColors::mainRedColor());
    root->addSubview(bar);
    bar->pin(Edge::Top);
    bar->pin(Edge::Leading);
    bar->pin(Edge::Trailing);
    bar->pin(Edge::Height, kTitleBarHeight);
    auto title = LabelStyle{kQuicksandBold, 20, ui::Color::white(), ui::TextAlignment::Center}
                     .make<ZKIQuickSandBoldLabel>("rows.title", "List rows");
    bar->addSubview(title);
    title->pinEdges({0, 16, 0, 16});

    auto table = std::make_shared<ui::TableView>(ui::Rect{0, kTitleBarHeight, 375, 647 - kTitleBarHeight});
    table->setTestId("rows.table");
    table->setBackgroundColor(ui::Color::white());
    root->addSubview(table);
    // The top inset keeps the table below the title bar, which leaves 647 - 56 = 591 points at the
    // designed size.
    table->pinEdges({kTitleBarHeight, 0, 0, 0});
    table_ = table;
    setView(root);
}

void ListRowsGalleryViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto radios = std::make_shared<ZKIRadioLeftMenuItem>();
    // Set before firstRows asks for the rows, as a later change could not affect those already
    // taken.
    radios->setHasSearchByCountry(true);
    items_ = firstRows(*radios, 3);
    const auto countries = firstRows(*std::make_shared<ZKICountriesRadiosMenuItem>(), 3);
    items_.insert(items_.end(), countries.begin(), countries.end());
    const auto stations = ZKXDataProvider::allRadiosForCountryCode(radios->country()->countryCode);
    // The minimum keeps the end iterator inside the list: two stations give two rows, an empty
    // list gives none.
    for (const auto& row : ZKIRadioItem::subMenusWithRadios(
             {stations.begin(),
              stations.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(3, stations.size()))}))
        items_.push_back(std::get<std::shared_ptr<ZKIMenuItem>>(row));
    // Taken before the songs are added. With nine items so far it is 9, so the songs get the ranks
    // 0 and 1 in cellForRow, the episode 2, and the rows before them negative numbers.
    firstSong_ = static_cast<int>(items_.size());
    items_.push_back(chartSong("Blinding Lights", "The Weeknd"));
    items_.push_back(chartSong("Levitating", "Dua Lipa"));
    auto podcast = std::make_shared<ENTPodcast>();
    podcast->setTitle(std::string("The Daily Show"));
    auto episode = std::make_shared<ENTPodcastEpisode>();
    episode->setTitle(std::string("Episode 42: Radio days"));
    episode->setParentPodcast(podcast);
    items_.push_back(ZKIPodcastEpisodeMenuItem::podcastEpisodeMenuItemWithPodcastInfo(episode));

    const auto me = platform::sharedFrom(this);
    auto table = table_.lock();
    // The identifiers must be registered before the table asks for cells, and each must go with
    // the nib whose class cellForRow expects.
    table->registerNib(ZKIMenuItemCell::kNibName, kItemCell);
    table->registerNib(ZKITopDefaultCell::kNibName, kTopDefaultCell);
    table->registerNib(ZKISearchNoResultsCell::kNibName, kNoResultsCell);
    table->registerNib(ZKILoadingTableViewCell::kNibName, kLoadingCell);
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    // If the view cannot be made, the table simply has no footer.
    if (auto error = ZKINetworkErrorView::customView()) {
        error->setAutoresizingMask(ui::FlexibleWidth);
        error->setFrame({0, 0, 375, 160});
        error->setBackgroundColor(ui::Color::white());
        error->networkErrorLabel()->setText(ui::L("Network Error"));
        error->tapLabel()->setText(ui::L("Tap to retry"));
        table->setTableFooterView(error);
    }
    table->reloadData();
}

int ListRowsGalleryViewController::numberOfRows(ui::TableView&, int) {
    // Twelve items give fifteen rows.
    return static_cast<int>(items_.size()) + kRowsAfterItems;
}

std::shared_ptr<ui::TableViewCell> ListRowsGalleryViewController::cellForRow(ui::TableView& table,
                                                                             ui::IndexPath indexPath) {
    // With twelve items, row 12 gives 0 and is the promotion, 13 the no-results row and 14 the
    // loading row. Row 5 gives -7, which no case matches, so it goes on to the item code below.
    switch (indexPath.row - static_cast<int>(items_.size())) {
        case kPromotionRow:
            return table.dequeue(kTopDefaultCell, indexPath);
        case kNoResultsRow:
            return table.dequeue(kNoResultsCell, indexPath);
        case kLoadingRow:
            return table.dequeue(kLoadingCell, indexPath);
        default:
            break;
    }
    // The unchecked cast is valid because kItemCell is registered with the menu item cell's nib.
    auto cell = std::static_pointer_cast<ZKIMenuItemCell>(table.dequeue(kItemCell, indexPath));
    // Row 4 gets the prefix "rows.table.row.0.4", which differs from row to row, so a reused cell
    // has to be named again.
    cell->nameOutlets("rows.table.row.0." + std::to_string(indexPath.row));
    // The songs are ranked as in a chart list of their own.
    cell->configureCellWithMenuItem(items_.at(static_cast<std::size_t>(indexPath.row)),
                                    indexPath.row - firstSong_);
    return cell;
}

double ListRowsGalleryViewController::heightForRow(ui::TableView&, ui::IndexPath indexPath) {
    // Only the no-results row has a height of its own; the promotion and loading rows share the
    // item height.
    const bool noResults = indexPath.row - static_cast<int>(items_.size()) == kNoResultsRow;
    return noResults ? kNoResultsRowHeight : ZKIMenuItemCell::kRowHeight;
}

bool ListRowsGalleryViewController::respondsToSelector(std::string_view selector) const {
    // Only the row height is announced as an optional method. Another one would need its selector
    // added here too.
    return selector == "tableView:heightForRowAtIndexPath:";
}
