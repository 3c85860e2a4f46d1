#pragma once
// A vertical list of rows in sections, drawn from a data source and laid out by a delegate: the table
// of the platform. Only the rows on screen, plus a screenful above and below, exist as cells: a
// table of 100,000 rows holds as many cells as one of 20. Cells that leave the screen wait in a reuse
// queue per reuse identifier; dequeue() hands one back (after prepareForReuse()) or makes one from the
// factory or nib registered for the identifier.
//
// Content, top to bottom: the table header view, then per section its header view (from the data
// source) and its rows, then the table footer view. Row heights come from the delegate's
// heightForRow when it implements it, else rowHeight() for every row.
//
// Touches on a row highlight it (unless the delegate's shouldHighlightRow says no) and a tap selects
// it and tells the delegate didSelectRow; a touch that moves more than 10 points is no tap.
//
// Updates: reloadData() asks the data source for everything again; reloadSections/reloadRows ask
// again for those; insertRows/deleteRows move the rows after them and the selection with them.
// Between beginUpdates() and endUpdates() the changes are gathered and applied at the end as the
// platform does (deletions in the old numbering, then insertions in the new). The animation kinds are
// recorded (lastRowAnimation()); an animated change counts 0.3 s in a running Transaction when it
// moves, adds, removes or reloads a row that shows, before or after it (none when no row shows).
//
// Cells get the test id "<table>.row.<section>.<row>" when the table has a test id.
//
// Main thread only. dequeue() throws std::invalid_argument for an identifier nothing is registered
// for; the data source must answer a cell for every row it counts (none: std::logic_error).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/lists/ListCell.h"
#include "platform/ui/lists/ScrollView.h"

namespace ui {

class TableView;

enum class CellAccessory { None, DisclosureIndicator, Checkmark };

enum class RowAnimation { None, Fade, Right, Left, Top, Bottom, Middle, Automatic };

enum class TableScrollPosition { None, Top };

// A row's cell. It shows a grey selected background while it is touched or selected (the colour of
// "TableViewCell.selectedBackgroundColor" when set) until it is given another one.
class TableViewCell : public ListCell {
public:
    explicit TableViewCell(const Rect& frame = {0, 0, 320, 44});
    const char* kind() const override { return "TableViewCell"; }

    // The colour of the selected background a cell shows by default.
    static Color defaultSelectedBackgroundColor();

    CellAccessory accessory() const { return accessory_; }
    void setAccessory(CellAccessory accessory);
    // A view in place of the standard accessory.
    const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> view);

    // The content view takes the cell's bounds less the accessory.
    void layoutSubviews() override;
    void describe(nlohmann::json& node) const override;

protected:
    std::shared_ptr<View> defaultSelectedBackgroundView() const override;

private:
    CellAccessory accessory_ = CellAccessory::None;
    std::shared_ptr<View> accessoryView_;
};

class TableViewDataSource : public platform::Protocol {
public:
    // "numberOfSectionsInTableView:" (1 when not implemented)
    virtual int numberOfSections(TableView& table) { return 1; }
    virtual int numberOfRows(TableView& table, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) = 0;
    // "tableView:viewForHeaderInSection:"
    virtual std::shared_ptr<View> viewForHeader(TableView& table, int section) { return nullptr; }
    // "tableView:heightForHeaderInSection:"
    virtual double heightForHeader(TableView& table, int section) { return 0; }
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // "tableView:heightForRowAtIndexPath:"
    virtual double heightForRow(TableView& table, IndexPath indexPath) { return 44; }
    // "tableView:shouldHighlightRowAtIndexPath:"
    virtual bool shouldHighlightRow(TableView& table, IndexPath indexPath) { return true; }
    // "tableView:didSelectRowAtIndexPath:"
    virtual void didSelectRow(TableView& table, IndexPath indexPath) {}
    // "tableView:willDisplayCell:forRowAtIndexPath:"
    virtual void willDisplayCell(TableView& table, TableViewCell& cell, IndexPath indexPath) {}
};

class TableView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<TableViewCell>()>;

    static constexpr double kRowAnimationDuration = 0.3;

    using ScrollView::ScrollView;
    const char* kind() const override { return "TableView"; }

    void setDataSource(platform::WeakDelegate<TableViewDataSource> dataSource);
    // Also the scroll delegate.
    void setDelegate(platform::WeakDelegate<TableViewDelegate> delegate);

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> view);
    // Fills the table behind the rows and does not scroll.
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    // The colour of the rows' checkmarks (node key "accTint" of a checked cell); none leaves the
    // platform's.
    const std::optional<Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<Color> color);

    void registerCell(const std::string& reuseIdentifier, CellFactory factory);
    // A nib whose last top-level view is the cell.
    void registerNib(const std::string& nibName, const std::string& reuseIdentifier);
    std::shared_ptr<TableViewCell> dequeue(const std::string& reuseIdentifier, IndexPath indexPath);

    void reloadData();
    void reloadSections(const std::vector<int>& sections, RowAnimation animation);
    void reloadRows(const std::vector<IndexPath>& rows, RowAnimation animation);
    void insertRows(const std::vector<IndexPath>& rows, RowAnimation animation);
    void deleteRows(const std::vector<IndexPath>& rows, RowAnimation animation);
    void beginUpdates();
    void endUpdates();
    std::optional<RowAnimation> lastRowAnimation() const { return lastRowAnimation_; }

    int numberOfSections() const { return static_cast<int>(sections_.size()); }
    int numberOfRows(int section) const;
    Rect rectForRow(IndexPath indexPath) const;
    // The row at a point of the content, if any.
    std::optional<IndexPath> indexPathForRow(Point point) const;

    // The cell of a row that has one (on screen or just beside it); none otherwise.
    std::shared_ptr<TableViewCell> cellForRow(IndexPath indexPath) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    // The first row whose rectangle reaches into what shows; none for an empty table.
    std::optional<IndexPath> firstVisibleRow() const;
    std::size_t cellCount() const { return cells_.size(); }

    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    void selectRow(IndexPath indexPath, bool animated, TableScrollPosition position);
    void deselectRow(IndexPath indexPath, bool animated);
    void scrollToTop(bool animated);

    void layoutSubviews() override;
    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;

protected:
    void contentOffsetChanged() override;

private:
    struct Section {
        double top = 0;
        double headerHeight = 0;
        int rows = 0;
        // The top of each row and, last, the section's end; empty when every row has rowHeight_.
        std::vector<double> rowTops;
    };
    struct Update {
        enum class Kind { Insert, Delete, ReloadRow, ReloadSection } kind;
        IndexPath indexPath;
        RowAnimation animation;
    };
    // Applies the changes now, or at endUpdates() when updates are open.
    void change(Update::Kind kind, const std::vector<IndexPath>& rows, RowAnimation animation);

    bool variableHeights() const;
    void rebuildGeometry();
    double rowTop(const Section& section, int row) const;
    double rowBottom(const Section& section, int row) const;
    double sectionBottom(int section) const;
    // The row of `section` whose span holds `y`, or the nearest one; the section whose top is the
    // last at or above `y` (the first when none is).
    int rowContaining(const Section& section, double y) const;
    int sectionContaining(double y) const;
    void tile();
    // Whether a row at `row` (content coordinates) reaches into what the table shows.
    bool shows(const Rect& row) const;
    // The cells of the rows that show, with their frames: what an animated change would move.
    std::vector<std::pair<const TableViewCell*, Rect>> shownCells() const;
    void dropAllCells();
    void apply(std::vector<Update> updates);

    platform::WeakDelegate<TableViewDataSource> dataSource_;
    platform::WeakDelegate<TableViewDelegate> delegate_;
    double rowHeight_ = 44;
    std::shared_ptr<View> tableHeaderView_;
    std::shared_ptr<View> tableFooterView_;
    std::shared_ptr<View> backgroundView_;
    std::optional<Color> tintColor_;
    ReuseQueue<TableViewCell> reuse_;
    std::vector<Section> sections_;
    bool loaded_ = false;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> cells_;
    std::map<int, std::shared_ptr<View>> headers_;
    std::optional<IndexPath> selected_;
    CellTouch touch_{[this](IndexPath indexPath) -> ListCell* { return cellForRow(indexPath).get(); }};
    int updateDepth_ = 0;
    std::vector<Update> pending_;
    std::optional<RowAnimation> lastRowAnimation_;
    bool tiling_ = false;
};

}  // namespace ui
