/*
 * Maps the rows of one table section to fixed texts, favourites and recents, and keeps the chosen
 * station until the list disappears. getCellType() is the centre: the cell, highlight and
 * selection methods ask it what a row is, and radioAtRow() turns the row into a station. A tap
 * only changes objectSelected and reloads the table; the delegate hears of the choice in
 * viewWillDisappear(). The fixed offsets 3 and 4 in the row arithmetic must change together with
 * the row order.
 */
#include "screens/alarm/ZKIAlarmRadioTableViewController.h"

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "kit/OrbelinColors.h"
#include "platform/SharedFrom.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/resources/Localization.h"
#include "screens/alarm/ZKIAlarmRadioTableViewCell.h"
#include "services/ZKUFavoritesManager.h"

ZKIAlarmRadioTableViewController::ZKIAlarmRadioTableViewController() {
    // Before a push, so that the navigation bar shows it.
    setTitle(ui::L("Radio"));
}

void ZKIAlarmRadioTableViewController::loadView() {
    tableView_ = std::make_shared<ui::TableView>(ui::Rect{0, 0, 320, 259});
    tableView_->setTestId("alarmRadio.tableView");
    tableView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    setView(tableView_);
}

// Needs the table made by loadView(). The recents are read and the cells registered before the
// data source is set, so both are ready when the table asks for rows. The controller owns the
// table, and the table gets only weak references back, which avoids an ownership cycle.
void ZKIAlarmRadioTableViewController::viewDidLoad() {
    recents = ZKXDataProvider::allRecentRadios();
    if (auto navigation = navigationController()) navigation->setTintColor(OrbelinColors::tintSettingColor());
    const auto self = platform::sharedFrom(this);
    tableView_->registerCell(kInfoCellIdentifier, [] { return ZKIAlarmRadioTableViewCell::makeInfoCell(); });
    tableView_->registerCell(kRadioCellIdentifier,
                             [] { return ZKIAlarmRadioTableViewCell::makeRadioCell(); });
    tableView_->setDelegate(platform::WeakDelegate<ui::TableViewDelegate>(self));
    tableView_->setDataSource(platform::WeakDelegate<ui::TableViewDataSource>(self));
}

// Reports the choice even when nothing was tapped; the delegate then gets back the station that
// objectSelected held from the start. Null is passed on too, as the last played choice.
void ZKIAlarmRadioTableViewController::viewWillDisappear(bool) {
    delegateAlarmRadio.call(&ZKIAlarmRadioTableViewControllerDelegate::updateRadio, objectSelected);
}

std::vector<std::shared_ptr<ENTRadio>> ZKIAlarmRadioTableViewController::favorites() const {
    return ZKUFavoritesManager::sharedManager()->favoriteRadios();
}

// With two favourites, rows 3 and 4 are favourites, row 5 is the second heading and rows from 6 on
// are recents. With none, row 3 is already that heading. A negative row counts as row 0, and there
// is no upper limit here: a row past the end is still kRecent, so the index has to be checked by
// the caller.
ZKIAlarmRadioTableViewController::CellType ZKIAlarmRadioTableViewController::getCellType(int row) const {
    if (row < 3) return static_cast<CellType>(row < 0 ? 0 : row);
    const auto count = static_cast<int>(favorites().size());
    if (row < count + 3) return kFavorite;
    return row == count + 3 ? kRecentsHeading : kRecent;
}

// Takes off the favourites and four fixed rows: the three at the top and the "Recents" heading.
// With two favourites, row 6 gives 6 - 2 - 4 = 0, the first recent. Rows above the recents give a
// negative index.
int ZKIAlarmRadioTableViewController::getIndexRecents(int row) const {
    return row - static_cast<int>(favorites().size()) - 4;
}

// Compares titles instead of pointers, so separate objects for one station match and a station in
// both sections is ticked in both. A null station or a missing title equals nothing, not even
// itself.
bool ZKIAlarmRadioTableViewController::isequal(const std::shared_ptr<ENTRadio>& obj,
                                               const std::shared_ptr<ENTRadio>& obj_2) {
    return obj && obj_2 && obj->title() && obj_2->title() && *obj->title() == *obj_2->title();
}

std::shared_ptr<ENTRadio> ZKIAlarmRadioTableViewController::radioAtRow(int row) const {
    switch (getCellType(row)) {
        case kFavorite: {
            // This reads the favourites again after getCellType() counted them, so the index is
            // checked against this copy. It can't be negative, as a favourite's row is at least 3.
            const auto list = favorites();
            const auto index = getIndexFavorites(row);
            return index < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(index)] : nullptr;
        }
        case kRecent: {
            const auto index = getIndexRecents(row);
            return index >= 0 && index < static_cast<int>(recents.size())
                       ? recents[static_cast<std::size_t>(index)]
                       : nullptr;
        }
        default:
            return nullptr;
    }
}

// ---- The table ----------------------------------------------------------------------------------

int ZKIAlarmRadioTableViewController::numberOfRows(ui::TableView&, int) {
    // Both headings stay when their lists are empty. Two favourites and three recents make 2 + 3 +
    // 4 = 9 rows, 0 to 8.
    return static_cast<int>(favorites().size() + recents.size()) + 4;
}

std::shared_ptr<ui::TableViewCell> ZKIAlarmRadioTableViewController::cellForRow(ui::TableView& table,
                                                                                ui::IndexPath indexPath) {
    const auto kind = getCellType(indexPath.row);
    const bool station = kind == kFavorite || kind == kRecent;
    auto cell = std::dynamic_pointer_cast<ZKIAlarmRadioTableViewCell>(
        table.dequeue(station ? kRadioCellIdentifier : kInfoCellIdentifier, indexPath));
    bool ticked = false;
    switch (kind) {
        case kExplanation:
            cell->populateCellWithTitle(ui::L("Select one of the radio to play when the alarm starts"));
            break;
        case kLastPlayed:
            cell->populateCellWithButton(ui::L("Start with last radio player"));
            ticked = !objectSelected;
            break;
        case kFavoritesHeading:
            cell->populateCellWithInfo(ui::L("Favorites"));
            break;
        case kRecentsHeading:
            cell->populateCellWithInfo(ui::L("Recents"));
            break;
        case kFavorite:
        case kRecent:
            if (const auto radio = radioAtRow(indexPath.row)) {
                cell->populateCellWithRadio(*radio);
                ticked = isequal(radio, objectSelected);
            }
            break;
    }
    // Set for every kind of row, so a cell that showed a tick before loses it.
    cell->setAccessory(ticked ? ui::CellAccessory::Checkmark : ui::CellAccessory::None);
    return cell;
}

double ZKIAlarmRadioTableViewController::heightForRow(ui::TableView&, ui::IndexPath indexPath) {
    return indexPath.row == 0 ? kExplanationRowHeight : kRowHeight;
}

bool ZKIAlarmRadioTableViewController::shouldHighlightRow(ui::TableView&, ui::IndexPath indexPath) {
    const auto kind = getCellType(indexPath.row);
    return kind == kLastPlayed || kind == kFavorite || kind == kRecent;
}

// Names the three delegate methods overridden here and denies all others; keep it in step with the
// overrides.
bool ZKIAlarmRadioTableViewController::respondsToSelector(std::string_view selector) const {
    return selector == "tableView:heightForRowAtIndexPath:" ||
           selector == "tableView:shouldHighlightRowAtIndexPath:" ||
           selector == "tableView:didSelectRowAtIndexPath:";
}

void ZKIAlarmRadioTableViewController::didSelectRow(ui::TableView& table, ui::IndexPath indexPath) {
    const auto kind = getCellType(indexPath.row);
    if (kind == kLastPlayed) {
        objectSelected = nullptr;
    } else if (kind == kFavorite || kind == kRecent) {
        objectSelected = radioAtRow(indexPath.row);
    } else {
        return;
    }
    // Reloads the whole table because the tick leaves one row for another and can show in both
    // sections.
    table.reloadData();
}
