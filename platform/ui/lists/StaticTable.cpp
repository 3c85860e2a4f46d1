/*
 * Answers a table's questions from a fixed grid of ready cells, in which an index path is simply a
 * position in the nested vectors. Tags are the stable way in from outside: lookups walk the grid,
 * and height overrides are stored by tag. The table calls back into these methods during reloads
 * and taps, while setRowHeight() goes the other way and makes the table ask for a row again.
 */
#include "platform/ui/lists/StaticTable.h"

#include "platform/SharedFrom.h"

namespace ui {

void StaticTable::attach(TableView& table) {
    table_ = platform::sharedFrom(&table);
    // shared_from_this() needs this object to be owned by a shared_ptr already; otherwise it
    // throws std::bad_weak_ptr.
    table.setDataSource(std::static_pointer_cast<TableViewDataSource>(shared_from_this()));
    table.setDelegate(std::static_pointer_cast<TableViewDelegate>(shared_from_this()));
    table.reloadData();
}

// The first match in section and row order wins when cells share a tag.
std::shared_ptr<TableViewCell> StaticTable::cellWithTag(int tag) const {
    for (const auto& section : sections_) {
        for (const auto& cell : section) {
            if (cell->tag() == tag) return cell;
        }
    }
    return nullptr;
}

std::optional<IndexPath> StaticTable::indexPathOfTag(int tag) const {
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        for (std::size_t r = 0; r < sections_[s].size(); ++r) {
            if (sections_[s][r]->tag() == tag) return IndexPath{static_cast<int>(s), static_cast<int>(r)};
        }
    }
    return std::nullopt;
}

void StaticTable::setRowHeight(int tag, double height) {
    // Stored even with no table attached or no such tag, so heights can be set before attach().
    // Cells with the same tag share the height.
    heights_[tag] = height;
    auto table = table_.lock();
    auto indexPath = indexPathOfTag(tag);
    if (table && indexPath) table->reloadRows({*indexPath}, RowAnimation::None);
}

int StaticTable::numberOfRows(TableView&, int section) {
    if (section < 0 || section >= static_cast<int>(sections_.size())) return 0;
    return static_cast<int>(sections_[static_cast<std::size_t>(section)].size());
}

std::shared_ptr<TableViewCell> StaticTable::cellForRow(TableView&, IndexPath indexPath) {
    // at() throws std::out_of_range for a path outside the grid; a negative index becomes a huge
    // one and throws too.
    return sections_.at(static_cast<std::size_t>(indexPath.section))
        .at(static_cast<std::size_t>(indexPath.row));
}

double StaticTable::heightForRow(TableView& table, IndexPath indexPath) {
    const auto& cell = cellForRow(table, indexPath);
    if (auto height = heights_.find(cell->tag()); height != heights_.end()) return height->second;
    // The table sets a cell's frame to the height answered here, so without an override the answer
    // stays the same from one reload to the next.
    return cell->frame().size.height;
}

void StaticTable::didSelectRow(TableView& table, IndexPath indexPath) {
    if (onSelect) onSelect(*cellForRow(table, indexPath), indexPath);
}

bool StaticTable::respondsToSelector(std::string_view selector) const {
    // The optional operations the table may use. Without the height selector it would give every
    // row its one uniform height, and setRowHeight() would change nothing on screen.
    return selector == "numberOfSectionsInTableView:" || selector == "tableView:heightForRowAtIndexPath:" ||
           selector == "tableView:didSelectRowAtIndexPath:";
}

}  // namespace ui
