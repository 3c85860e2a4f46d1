/*
 * Shows the weekdays of a menu owned elsewhere and flips them in place. The menu is held weakly
 * and locked in each table method, so once it is gone the table has no rows and taps change
 * nothing. Edits reach the menu at the tap, not on leaving; viewWillDisappear() only signals that
 * the delegate can read the result.
 */
#include "screens/alarm/ZKIAlarmRepeatTableViewController.h"

#include "kit/LabelStyle.h"
#include "kit/QuicksandTypeface.h"
#include "kit/ZKIQuickSandRegularLabel.h"
#include "platform/SharedFrom.h"
#include "platform/ui/resources/Localization.h"

namespace {

// A day's row: its full name.
class DayCell : public ui::TableViewCell {
public:
    // The content view is the cell's once the cell is shared.
    static std::shared_ptr<DayCell> make() {
        auto cell = std::make_shared<DayCell>();
        cell->label = LabelStyle{kQuicksandRegular, 15, ui::Color::black()}.make<ZKIQuickSandRegularLabel>(
            "dayWeek.label", "");
        cell->contentView()->addSubview(cell->label);
        cell->label->pinEdges({0, 16, 0, 8});
        return cell;
    }
    std::shared_ptr<ui::Label> label;
};

}  // namespace

ZKIAlarmRepeatTableViewController::ZKIAlarmRepeatTableViewController() {
    // Before a push, so that the navigation bar shows it.
    setTitle(ui::L("Repeat"));
}

void ZKIAlarmRepeatTableViewController::loadView() {
    tableView_ = std::make_shared<ui::TableView>(ui::Rect{0, 0, 320, 259});
    tableView_->setTestId("alarmRepeat.tableView");
    tableView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    setView(tableView_);
}

// The table must exist already, from loadView(). It refers back to this controller weakly, since
// the controller owns it.
void ZKIAlarmRepeatTableViewController::viewDidLoad() {
    const auto self = platform::sharedFrom(this);
    tableView_->registerCell(kCellIdentifier, &DayCell::make);
    tableView_->setDelegate(platform::WeakDelegate<ui::TableViewDelegate>(self));
    tableView_->setDataSource(platform::WeakDelegate<ui::TableViewDataSource>(self));
}

void ZKIAlarmRepeatTableViewController::viewWillDisappear(bool) {
    // Carries no value, as the menu already holds every flip. It is sent even when no day was
    // changed.
    delegateAlarmTime.call(&ZKIAlarmRepeatTableViewControllerDelegate::updateRepeat);
}

int ZKIAlarmRepeatTableViewController::numberOfRows(ui::TableView&, int) {
    const auto menu = alarmRepeatMenu.lock();
    return menu ? static_cast<int>(menu->daysOfTheWeek().size()) : 0;
}

std::shared_ptr<ui::TableViewCell> ZKIAlarmRepeatTableViewController::cellForRow(ui::TableView& table,
                                                                                 ui::IndexPath indexPath) {
    auto cell = table.dequeue(kCellIdentifier, indexPath);
    const auto menu = alarmRepeatMenu.lock();
    // Without a menu the table still gets a cell, with its text and tick untouched.
    if (!menu) return cell;
    const auto& day = menu->daysOfTheWeek().at(static_cast<std::size_t>(indexPath.row));
    if (auto row = std::dynamic_pointer_cast<DayCell>(cell)) row->label->setText(day.day);
    cell->setAccessory(day.selected ? ui::CellAccessory::Checkmark : ui::CellAccessory::None);
    return cell;
}

// Only selection is announced; another delegate method overridden here would need its selector
// added.
bool ZKIAlarmRepeatTableViewController::respondsToSelector(std::string_view selector) const {
    return selector == "tableView:didSelectRowAtIndexPath:";
}

// Removes the row's highlight first, so this happens even without a menu. The reload then runs
// cellForRow() again for this row alone, which draws the new tick.
void ZKIAlarmRepeatTableViewController::didSelectRow(ui::TableView& table, ui::IndexPath indexPath) {
    table.deselectRow(indexPath, false);
    const auto menu = alarmRepeatMenu.lock();
    if (!menu) return;
    // Must be a reference: flipping a copy would leave the menu as it was. Tapping row 1 of an
    // empty selection turns the menu's getSelected() from "0000000" into "0100000".
    auto& day = menu->daysOfTheWeek().at(static_cast<std::size_t>(indexPath.row));
    day.selected = !day.selected;
    table.reloadRows({indexPath}, ui::RowAnimation::None);
}
