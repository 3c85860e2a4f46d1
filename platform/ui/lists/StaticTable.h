#pragma once
// A table's data source and delegate built from cells prepared in advance (a settings screen's rows):
// sections of cells, found again by their tags. A row's height is its cell's height unless set with
// setRowHeight(); a height of 0 hides the row. The table keeps the cells as they are (they are never
// handed out again for other rows). A tap on a row runs `onSelect` with its cell.
//
//     auto rows = std::make_shared<ui::StaticTable>(std::vector<ui::StaticTable::Cells>{{wifiCell,
//     alarmCell}}); rows->attach(*table);              // data source and delegate; the table holds it weakly
//     rows->setRowHeight(kAlarmTag, 0);  // hides the alarm row
//
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/lists/TableView.h"

namespace ui {

class StaticTable : public TableViewDataSource,
                    public TableViewDelegate,
                    public std::enable_shared_from_this<StaticTable> {
public:
    using Cells = std::vector<std::shared_ptr<TableViewCell>>;

    explicit StaticTable(std::vector<Cells> sections) : sections_(std::move(sections)) {}

    // Becomes the table's data source and delegate and reloads it.
    void attach(TableView& table);

    std::shared_ptr<TableViewCell> cellWithTag(int tag) const;
    std::optional<IndexPath> indexPathOfTag(int tag) const;
    // The height of the row whose cell has `tag`; the table is told at once when it is attached.
    void setRowHeight(int tag, double height);

    std::function<void(TableViewCell& cell, IndexPath indexPath)> onSelect;

    int numberOfSections(TableView&) override { return static_cast<int>(sections_.size()); }
    int numberOfRows(TableView& table, int section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) override;
    double heightForRow(TableView& table, IndexPath indexPath) override;
    void didSelectRow(TableView& table, IndexPath indexPath) override;
    bool respondsToSelector(std::string_view selector) const override;

private:
    std::vector<Cells> sections_;
    std::map<int, double> heights_;
    std::weak_ptr<TableView> table_;
};

}  // namespace ui
