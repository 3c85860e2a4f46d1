/*
 * Lays rows out as numbers first and makes cells only for those near the visible part.
 * rebuildGeometry() asks the data source and delegate for counts and heights and turns them into
 * offsets; tile() compares the area around the view with the cells it holds, recycles those
 * outside and asks for the missing ones. Scrolling only tiles, row updates renumber the held cells
 * and then do both steps, and a reload drops the cells first. New data sources and delegates just
 * clear loaded_, which makes the next layout reload. The selection is kept as an index path, so it
 * outlives the cell that shows it.
 */
#include "platform/ui/lists/TableView.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/ui/input/Touch.h"
#include "platform/ui/resources/Appearance.h"
#include "platform/ui/views/Animation.h"

namespace ui {

namespace {

// The room kept free at the right of the content for an accessory that has no view of its own.
constexpr double kAccessoryWidth = 30;
const Color kSelectedBackgroundColor = Color::rgb255(217, 217, 217);

const char* accessoryName(CellAccessory accessory) {
    switch (accessory) {
        case CellAccessory::DisclosureIndicator:
            return "disclosure";
        case CellAccessory::Checkmark:
            return "checkmark";
        case CellAccessory::None:
            break;
    }
    return "none";
}

}  // namespace

// ---- TableViewCell -----------------------------------------------------------------------------

TableViewCell::TableViewCell(const Rect& frame) : ListCell(frame) {
    setBackgroundColor(Appearance::color("TableViewCell.backgroundColor").value_or(Color::white()));
}

Color TableViewCell::defaultSelectedBackgroundColor() {
    return Appearance::color("TableViewCell.selectedBackgroundColor").value_or(kSelectedBackgroundColor);
}

std::shared_ptr<View> TableViewCell::defaultSelectedBackgroundView() const {
    auto view = std::make_shared<View>();
    view->setBackgroundColor(defaultSelectedBackgroundColor());
    return view;
}

void TableViewCell::setAccessory(CellAccessory accessory) {
    setProperty(accessory_, accessory);
    setNeedsLayout();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
    // Setting the same view again must not take it out of the cell and put it back.
    if (view == accessoryView_) return;
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    if (accessoryView_) addSubview(accessoryView_);
    setNeedsLayout();
}

void TableViewCell::layoutSubviews() {
    View::layoutSubviews();
    const Rect area = bounds();
    double accessoryWidth = 0;
    if (accessoryView_) {
        const Size size = accessoryView_->frame().size;
        // The 15 stays free to the right of the view. An accessory 20 wide in a cell 320 wide
        // takes 35: it sits at x = 285 and the content gets the 285 before it.
        accessoryWidth = size.width + 15;
        accessoryView_->setFrame({area.size.width - accessoryWidth, (area.size.height - size.height) / 2,
                                  size.width, size.height});
    } else if (accessory_ != CellAccessory::None) {
        accessoryWidth = kAccessoryWidth;
    }
    placeContent({0, 0, std::max(0.0, area.size.width - accessoryWidth), area.size.height});
}

void TableViewCell::describe(nlohmann::json& node) const {
    ListCell::describe(node);
    // An accessory view takes the place of the named accessory here as it does in layout, so only
    // one of them shows.
    if (accessory_ == CellAccessory::None || accessoryView_) return;
    node["acc"] = accessoryName(accessory_);
    if (accessory_ != CellAccessory::Checkmark) return;
    // Only a checkmark takes the tint, from the nearest table above the cell. A cell outside a
    // table, or in a table with no tint, adds no colour.
    for (auto view = superview(); view; view = view->superview()) {
        if (const auto* table = dynamic_cast<const TableView*>(view.get())) {
            if (table->tintColor()) node["accTint"] = table->tintColor()->hex();
            return;
        }
    }
}

// ---- TableView: data and geometry --------------------------------------------------------------

void TableView::setDataSource(platform::WeakDelegate<TableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    // The reload waits for the next layout, so setting data source and delegate together costs one
    // reload. Until then tile() and apply() do nothing.
    loaded_ = false;
    setNeedsLayout();
}

void TableView::setTintColor(std::optional<Color> color) {
    if (color == tintColor_) return;
    setProperty(tintColor_, color);
    // Checkmarks are drawn in it.
    for (const auto& [indexPath, cell] : cells_) cell->setNeedsRedraw();
}

void TableView::setDelegate(platform::WeakDelegate<TableViewDelegate> delegate) {
    // The base class keeps its own reference for the scroll callbacks, and the one below serves
    // the row callbacks. This line must come first, since the next one moves the argument away.
    ScrollView::setDelegate(delegate.lock());
    delegate_ = std::move(delegate);
    loaded_ = false;
    setNeedsLayout();
}

void TableView::setRowHeight(double height) {
    if (height == rowHeight_) return;
    rowHeight_ = std::max(0.0, height);
    // Before the first load there is nothing to correct; the reload will read the new height.
    if (loaded_) {
        rebuildGeometry();
        tile();
    }
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) addSubview(tableHeaderView_);
    // The header's height moves every section, so the offsets are computed again and not just the
    // header placed.
    if (loaded_) {
        rebuildGeometry();
        tile();
    }
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(view);
    if (tableFooterView_) addSubview(tableFooterView_);
    if (loaded_) {
        rebuildGeometry();
        tile();
    }
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        // The bounds move with the scroll offset, so this frame is set again on each scroll and
        // layout to keep the view in place behind the rows.
        backgroundView_->setFrame(bounds());
        insertSubview(backgroundView_, 0);
    }
}

void TableView::registerCell(const std::string& reuseIdentifier, CellFactory factory) {
    reuse_.registerCell(reuseIdentifier, std::move(factory));
}

void TableView::registerNib(const std::string& nibName, const std::string& reuseIdentifier) {
    reuse_.registerNib(nibName, reuseIdentifier);
}

std::shared_ptr<TableViewCell> TableView::dequeue(const std::string& reuseIdentifier, IndexPath) {
    assertMainThread();
    return reuse_.dequeue(reuseIdentifier);
}

// Chooses between the two forms of geometry: a table of offsets per row, or plain multiplication
// by the uniform row height.
bool TableView::variableHeights() const {
    return delegate_.respondsTo("tableView:heightForRowAtIndexPath:");
}

// Walks the sections from top to bottom with a running `y`, and clamps negative counts and heights
// to 0. That keeps the offsets from ever decreasing, which the binary searches in
// sectionContaining() and rowContaining() depend on.
void TableView::rebuildGeometry() {
    auto dataSource = dataSource_.lock();
    auto delegate = variableHeights() ? delegate_.lock() : nullptr;
    // A data source that does not answer gives one section. Without a data source the count is 0,
    // so the loop that dereferences it never runs.
    const int count = dataSource
                          ? std::max(0, dataSource_
                                            .callOptional("numberOfSectionsInTableView:",
                                                          &TableViewDataSource::numberOfSections, *this)
                                            .value_or(1))
                          : 0;
    sections_.assign(static_cast<std::size_t>(count), {});
    double y = tableHeaderView_ ? tableHeaderView_->frame().size.height : 0;
    for (int s = 0; s < count; ++s) {
        Section& section = sections_[static_cast<std::size_t>(s)];
        section.top = y;
        section.headerHeight =
            std::max(0.0, dataSource_
                              .callOptional("tableView:heightForHeaderInSection:",
                                            &TableViewDataSource::heightForHeader, *this, s)
                              .value_or(0));
        section.rows = std::max(0, dataSource->numberOfRows(*this, s));
        y += section.headerHeight;
        if (delegate) {
            // One entry more than there are rows, the last being the bottom of the last row. With
            // a section header ending at 20 and heights 44, 0 and 60, the entries are 20, 64, 64
            // and 124.
            section.rowTops.resize(static_cast<std::size_t>(section.rows) + 1);
            for (int r = 0; r < section.rows; ++r) {
                section.rowTops[static_cast<std::size_t>(r)] = y;
                y += std::max(0.0, delegate->heightForRow(*this, {s, r}));
            }
            section.rowTops.back() = y;
        } else {
            // rowTops stays empty here, which tells the helpers below to multiply instead.
            y += section.rows * rowHeight_;
        }
    }
    if (tableHeaderView_) {
        const Rect f = tableHeaderView_->frame();
        tableHeaderView_->setFrame({0, 0, frame().size.width, f.size.height});
    }
    if (tableFooterView_) {
        const Rect f = tableFooterView_->frame();
        tableFooterView_->setFrame({0, y, frame().size.width, f.size.height});
        y += f.size.height;
    }
    // The content is as wide as the table, so it does not scroll sideways. layoutSubviews() later
    // compares this width with the frame to notice a resize.
    setContentSize({frame().size.width, y});
}

// The row must be a valid one of the section. With uniform heights, a section at 100 with a header
// of 20 and rows of 44 has row 3 at 100 + 20 + 132 = 252.
double TableView::rowTop(const Section& section, int row) const {
    if (!section.rowTops.empty()) return section.rowTops[static_cast<std::size_t>(row)];
    return section.top + section.headerHeight + row * rowHeight_;
}

double TableView::rowBottom(const Section& section, int row) const {
    // The extra closing entry makes row + 1 valid for the last row too.
    if (!section.rowTops.empty()) return section.rowTops[static_cast<std::size_t>(row) + 1];
    return rowTop(section, row) + rowHeight_;
}

double TableView::sectionBottom(int s) const {
    const Section& section = sections_[static_cast<std::size_t>(s)];
    // A section with no rows ends right under its header.
    return section.rows > 0 ? rowBottom(section, section.rows - 1) : section.top + section.headerHeight;
}

int TableView::numberOfRows(int section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    return sections_[static_cast<std::size_t>(section)].rows;
}

Rect TableView::rectForRow(IndexPath indexPath) const {
    // Gives an empty rectangle for a path that does not exist; a wrong section is caught as well,
    // because it counts 0 rows.
    if (indexPath.row < 0 || indexPath.row >= numberOfRows(indexPath.section)) return {};
    const Section& section = sections_[static_cast<std::size_t>(indexPath.section)];
    const double top = rowTop(section, indexPath.row);
    return {0, top, frame().size.width, rowBottom(section, indexPath.row) - top};
}

// Answers the nearest row when `y` lies above or below the rows, and 0 for a section without rows,
// so callers check for those cases themselves.
int TableView::rowContaining(const Section& section, double y) const {
    if (section.rows == 0) return 0;
    int row = 0;
    if (!section.rowTops.empty()) {
        // The closing entry is left out of the search, as it is no row's top. With tops 20, 64, 64
        // and a bottom of 124, y = 64 finds row 2 and passes over the row of height 0; y = 10
        // gives -1, which is clamped to row 0.
        auto end = section.rowTops.end() - 1;
        row =
            static_cast<int>(std::upper_bound(section.rowTops.begin(), end, y) - section.rowTops.begin()) - 1;
    } else if (rowHeight_ > 0) {
        row = static_cast<int>(std::floor((y - rowTop(section, 0)) / rowHeight_));
    }
    return std::clamp(row, 0, section.rows - 1);
}

// The last section whose top is at or above `y`, or 0 when there is none. It answers 0 even for a
// table without sections, so callers must check that the section exists.
int TableView::sectionContaining(double y) const {
    auto after = std::upper_bound(sections_.begin(), sections_.end(), y,
                                  [](double value, const Section& section) { return value < section.top; });
    return std::max(0, static_cast<int>(after - sections_.begin()) - 1);
}

std::optional<IndexPath> TableView::indexPathForRow(Point point) const {
    if (sections_.empty()) return std::nullopt;
    const int s = sectionContaining(point.y);
    const Section& section = sections_[static_cast<std::size_t>(s)];
    // Points on a section header, the table header or the table footer belong to no row.
    if (section.rows == 0 || point.y < rowTop(section, 0) || point.y >= sectionBottom(s)) return std::nullopt;
    return IndexPath{s, rowContaining(section, point.y)};
}

// ---- TableView: cells on screen ----------------------------------------------------------------

void TableView::dropAllCells() {
    // Cells go back to the pool to be dequeued again; headers are not pooled and are simply
    // removed.
    for (const auto& [indexPath, cell] : cells_) reuse_.recycle(cell);
    cells_.clear();
    for (const auto& [section, header] : headers_) header->removeFromSuperview();
    headers_.clear();
    touch_.cancel();
}

// Brings the held cells and headers in line with the overscan area: works out the wanted rows,
// lets go of what has left, then fetches what is missing. It can be run again at any time; rows
// that stay keep their cells.
void TableView::tile() {
    // Data source and delegate code called from here may scroll or lay out the table, which would
    // come back in while the maps are half updated.
    if (!loaded_ || tiling_) return;
    auto dataSource = dataSource_.lock();
    if (!dataSource) return;
    tiling_ = true;
    const double width = frame().size.width;
    const Rect area = overscanArea();
    const double top = area.minY();
    const double bottom = area.maxY();
    std::map<IndexPath, std::shared_ptr<TableViewCell>> kept;
    std::map<int, std::shared_ptr<View>> keptHeaders;
    // Filled in ascending order, which the binary search over it further down needs.
    std::vector<IndexPath> wanted;
    for (int s = sectionContaining(top); s < numberOfSections(); ++s) {
        const Section& section = sections_[static_cast<std::size_t>(s)];
        // Tops do not decrease, so no later section can reach into the area either.
        if (section.top >= bottom) break;
        if (sectionBottom(s) <= top) continue;
        if (section.headerHeight > 0 && section.top + section.headerHeight > top) {
            std::shared_ptr<View> header;
            // A header still in the area is used again; the data source is asked only when the
            // section has none yet.
            if (auto found = headers_.find(s); found != headers_.end()) {
                header = found->second;
            } else {
                header = dataSource_
                             .callOptional("tableView:viewForHeaderInSection:",
                                           &TableViewDataSource::viewForHeader, *this, s)
                             .value_or(nullptr);
            }
            if (header) {
                header->setFrame({0, section.top, width, section.headerHeight});
                keptHeaders[s] = header;
            }
        }
        for (int row = rowContaining(section, top); row < section.rows && rowTop(section, row) < bottom;
             ++row) {
            // A row of height 0 inside the area is wanted too: it gets a cell, which is hidden
            // below.
            if (rowBottom(section, row) > top) wanted.push_back({s, row});
        }
    }
    for (auto& [s, header] : headers_) {
        if (!keptHeaders.count(s)) header->removeFromSuperview();
    }
    for (auto& [indexPath, cell] : cells_) {
        // Cells that have left are recycled before new ones are asked for, so the data source can
        // dequeue them in this same pass.
        if (std::binary_search(wanted.begin(), wanted.end(), indexPath)) {
            kept[indexPath] = cell;
        } else {
            // The row under the finger is losing its cell, so the touch can no longer end as a tap
            // on it.
            if (touch_.row() == indexPath) touch_.cancel();
            reuse_.recycle(cell);
        }
    }
    cells_ = std::move(kept);
    headers_ = std::move(keptHeaders);
    // Code called in the loop may drop the last other reference to the table.
    auto keep = shared_from_this();
    for (const IndexPath& indexPath : wanted) {
        const Rect rect = rectForRow(indexPath);
        auto found = cells_.find(indexPath);
        std::shared_ptr<TableViewCell> cell;
        const bool fresh = found == cells_.end();
        if (fresh) {
            cell = dataSource->cellForRow(*this, indexPath);
            if (!cell) {
                // Must be cleared before throwing, or every later call would return at the top and
                // the table would stop filling.
                tiling_ = false;
                throw std::logic_error("the table's data source answered no cell");
            }
            cells_[indexPath] = cell;
        } else {
            cell = found->second;
        }
        cell->setFrame(rect);
        cell->setHidden(rect.size.height <= 0);
        if (!testId().empty())
            cell->setTestId(testId() + ".row." + std::to_string(indexPath.section) + "." +
                            std::to_string(indexPath.row));
        // Set on kept and new cells alike: a cell from the pool may still show the selection of
        // the row it served before.
        cell->setSelected(selected_ == indexPath);
        if (fresh) {
            // The data source may answer a cell that is already in this table; it is not added a
            // second time.
            if (cell->superview().get() != this) addSubview(cell);
            delegate_.callOptional("tableView:willDisplayCell:forRowAtIndexPath:",
                                   &TableViewDelegate::willDisplayCell, *this, *cell, indexPath);
        }
    }
    for (const auto& [s, header] : headers_) {
        if (header->superview().get() != this) addSubview(header);
        // Cells added in this pass lie above older subviews, so the headers are raised again each
        // time.
        bringSubviewToFront(*header);
    }
    tiling_ = false;
}

std::shared_ptr<TableViewCell> TableView::cellForRow(IndexPath indexPath) const {
    auto found = cells_.find(indexPath);
    return found == cells_.end() ? nullptr : found->second;
}

// Tells rows really on screen from those held only for overscan. A row that merely touches an edge
// does not count, nor does one of height 0.
bool TableView::shows(const Rect& row) const {
    const double top = contentOffset().y;
    return row.size.height > 0 && row.maxY() > top && row.minY() < top + frame().size.height;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> rows;
    for (const auto& [indexPath, cell] : cells_) {
        if (shows(cell->frame())) rows.push_back(indexPath);
    }
    return rows;
}

// A snapshot that apply() takes before and after its changes. The pointers are there to be
// compared, as a cell may have been recycled in between.
std::vector<std::pair<const TableViewCell*, Rect>> TableView::shownCells() const {
    std::vector<std::pair<const TableViewCell*, Rect>> shown;
    for (const auto& [indexPath, cell] : cells_) {
        if (shows(cell->frame())) shown.emplace_back(cell.get(), cell->frame());
    }
    return shown;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> visible;
    for (const IndexPath& indexPath : indexPathsForVisibleRows()) visible.push_back(cells_.at(indexPath));
    return visible;
}

std::optional<IndexPath> TableView::firstVisibleRow() const {
    const auto rows = indexPathsForVisibleRows();
    if (rows.empty()) return std::nullopt;
    // The map is ordered by index path, so the first entry is the topmost row.
    return rows.front();
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    if (backgroundView_) backgroundView_->setFrame(bounds());
    if (!loaded_) {
        reloadData();
        // reloadData() has already built the geometry and tiled.
        return;
    }
    // A new width can change the heights the delegate gives, and headers and footer are as wide as
    // the table.
    if (contentSize().width != frame().size.width) rebuildGeometry();
    tile();
}

void TableView::contentOffsetChanged() {
    if (backgroundView_) backgroundView_->setFrame(bounds());
    tile();
}

// ---- TableView: updates ------------------------------------------------------------------------

void TableView::reloadData() {
    assertMainThread();
    dropAllCells();
    // The rows may be other ones after a reload, so the selection is not carried over.
    selected_.reset();
    // Set before the offset is corrected below, because the scroll that causes calls tile(), which
    // does nothing while this is false.
    loaded_ = true;
    rebuildGeometry();
    const Point most = maximumContentOffset();
    // Shorter content pulls the offset back: 600 of content in a view 480 high allows at most 120.
    // The horizontal offset is kept.
    if (contentOffset().y > most.y) setContentOffset({contentOffset().x, most.y});
    tile();
}

// The common way in for row and section updates: applied at once, or queued while a beginUpdates()
// is open. Each update carries its own animation, so a batch can mix them.
void TableView::change(Update::Kind kind, const std::vector<IndexPath>& rows, RowAnimation animation) {
    lastRowAnimation_ = animation;
    std::vector<Update> updates;
    for (const auto& indexPath : rows) updates.push_back({kind, indexPath, animation});
    if (updateDepth_ > 0) {
        pending_.insert(pending_.end(), updates.begin(), updates.end());
    } else {
        apply(std::move(updates));
    }
}

void TableView::reloadSections(const std::vector<int>& sections, RowAnimation animation) {
    std::vector<IndexPath> rows;
    // The row 0 is only a filler; apply() looks at nothing but the section for this kind.
    for (int s : sections) rows.push_back({s, 0});
    change(Update::Kind::ReloadSection, rows, animation);
}

void TableView::reloadRows(const std::vector<IndexPath>& rows, RowAnimation animation) {
    change(Update::Kind::ReloadRow, rows, animation);
}

void TableView::insertRows(const std::vector<IndexPath>& rows, RowAnimation animation) {
    change(Update::Kind::Insert, rows, animation);
}

void TableView::deleteRows(const std::vector<IndexPath>& rows, RowAnimation animation) {
    change(Update::Kind::Delete, rows, animation);
}

void TableView::beginUpdates() {
    ++updateDepth_;
}

void TableView::endUpdates() {
    // An endUpdates() without its beginUpdates() is ignored. With nested pairs only the outermost
    // one applies the queue.
    if (updateDepth_ == 0) return;
    if (--updateDepth_ > 0) return;
    // The queue is emptied before the updates run, so updates made by callbacks do not mix with
    // the ones being applied.
    apply(std::exchange(pending_, {}));
}

// Runs reloads first, then deletions, then insertions, whatever order they were queued in. Paths
// of reloads and deletions therefore count rows as they were before the batch, and paths of
// insertions as they are after it. The data source must already hold the new rows, since its
// counts are read again here.
void TableView::apply(std::vector<Update> updates) {
    // Nothing is lost by dropping the updates, as the first layout asks for everything anyway.
    if (!loaded_) return;
    using Kind = Update::Kind;
    const auto shownBefore = shownCells();
    // A reloaded row may get its own cell back in the same place.
    bool reloadedShownRow = false;
    // Reloaded rows are asked for again.
    for (const Update& update : updates) {
        // Erasing makes only the erased iterator invalid, and erase() returns the next one to go
        // on with.
        for (auto it = cells_.begin(); it != cells_.end();) {
            const bool reload =
                (update.kind == Kind::ReloadRow && it->first == update.indexPath) ||
                (update.kind == Kind::ReloadSection && it->first.section == update.indexPath.section);
            if (reload) {
                reloadedShownRow = reloadedShownRow || shows(it->second->frame());
                reuse_.recycle(it->second);
                it = cells_.erase(it);
            } else {
                ++it;
            }
        }
        if (update.kind == Kind::ReloadSection) {
            if (auto header = headers_.find(update.indexPath.section); header != headers_.end()) {
                // The header goes too, so that tile() asks the data source for a new one.
                header->second->removeFromSuperview();
                headers_.erase(header);
            }
        }
    }
    // Moves the rows at and after `at` of its section by `by`, cells and selection alike.
    auto shift = [&](IndexPath at, int by) {
        // Built as a new map because keys cannot be changed in place, and a cell moved to its new
        // number could land on one that has not moved yet.
        std::map<IndexPath, std::shared_ptr<TableViewCell>> moved;
        for (auto& [indexPath, cell] : cells_) {
            IndexPath to = indexPath;
            if (to.section == at.section && to.row >= at.row) to.row += by;
            moved[to] = cell;
        }
        cells_ = std::move(moved);
        if (selected_ && selected_->section == at.section && selected_->row >= at.row) selected_->row += by;
    };
    std::vector<IndexPath> deletions;
    std::vector<IndexPath> insertions;
    for (const Update& update : updates) {
        if (update.kind == Kind::Delete) deletions.push_back(update.indexPath);
        if (update.kind == Kind::Insert) insertions.push_back(update.indexPath);
    }
    // Sorting through reverse iterators gives descending order, so a deletion does not disturb the
    // paths still to come. Deleting rows 1 and 3 of five takes 3 first, which turns row 4 into 3,
    // then 1; the old rows 0, 2 and 4 end as 0, 1 and 2.
    std::sort(deletions.rbegin(), deletions.rend());
    // A row named twice would otherwise take the row after it along.
    deletions.erase(std::unique(deletions.begin(), deletions.end()), deletions.end());
    for (const IndexPath& indexPath : deletions) {
        if (auto cell = cells_.find(indexPath); cell != cells_.end()) {
            reuse_.recycle(cell->second);
            cells_.erase(cell);
        }
        if (selected_ == indexPath) selected_.reset();
        shift({indexPath.section, indexPath.row + 1}, -1);
    }
    std::sort(insertions.begin(), insertions.end());
    // Ascending order makes each path a final position. Inserting 1 and 2 into rows A and B moves
    // B from 1 to 2 and then to 3, leaving both new places free for tile() to fill.
    for (const IndexPath& indexPath : insertions) shift(indexPath, 1);
    // Row numbers have changed, so a touch in progress could end on another row than it began on.
    touch_.cancel();
    rebuildGeometry();
    // The new count may be smaller than the renumbered selection needs.
    if (selected_ && selected_->row >= numberOfRows(selected_->section)) selected_.reset();
    tile();
    // Rows that move where nobody sees them take no time: an emptied list reloaded is ready at once.
    const bool animated = std::any_of(updates.begin(), updates.end(), [](const Update& update) {
        return update.animation != RowAnimation::None;
    });
    // A reloaded row can come back with the same cell and frame, as with cells prepared in
    // advance. The two snapshots are then equal, and only the flag tells that something on screen
    // was reloaded.
    if (animated && (reloadedShownRow || shownCells() != shownBefore))
        Transaction::addAnimation(kRowAnimationDuration);
}

// ---- TableView: selection and touches ----------------------------------------------------------

void TableView::selectRow(IndexPath indexPath, bool animated, TableScrollPosition position) {
    assertMainThread();
    if (indexPath.row < 0 || indexPath.row >= numberOfRows(indexPath.section)) return;
    if (selected_ && *selected_ != indexPath) {
        // Only one row is selected at a time. If the old row has no cell now, tile() leaves it
        // unselected when it comes back, as it goes by selected_.
        if (auto cell = cellForRow(*selected_)) cell->setSelected(false, animated);
    }
    selected_ = indexPath;
    if (auto cell = cellForRow(indexPath)) cell->setSelected(true, animated);
    if (position == TableScrollPosition::Top) {
        // Stops where the content ends: a row at 1900 in 2000 of content, in a view 480 high,
        // scrolls to 1520 and shows below the top.
        const double top = std::min(rectForRow(indexPath).minY(), maximumContentOffset().y);
        setContentOffset({contentOffset().x, top}, animated);
    }
}

void TableView::deselectRow(IndexPath indexPath, bool animated) {
    // A path other than the selected one changes nothing.
    if (selected_ != indexPath) return;
    selected_.reset();
    if (auto cell = cellForRow(indexPath)) cell->setSelected(false, animated);
}

void TableView::scrollToTop(bool animated) {
    setContentOffset({contentOffset().x, 0}, animated);
}

void TableView::touchesBegan(const Touch& touch) {
    auto indexPath = indexPathForRow(touch.locationIn(this));
    // Rows may be highlighted unless the delegate says otherwise. A touch beside the rows, or on a
    // row it refuses, begins without a row.
    const bool highlight =
        indexPath &&
        delegate_
            .callOptional("tableView:shouldHighlightRowAtIndexPath:", &TableViewDelegate::shouldHighlightRow,
                          *this, *indexPath)
            .value_or(true);
    touch_.begin(highlight ? indexPath : std::nullopt);
}

void TableView::touchesMoved(const Touch& touch) {
    touch_.moved(touch);
}

void TableView::touchesEnded(const Touch& touch) {
    auto indexPath = touch_.ended(touch);
    if (!indexPath) return;
    // The delegate may let go of the table while it handles the tap.
    auto keep = shared_from_this();
    // The row is selected before the delegate hears of it, so the delegate can deselect it from
    // inside its callback.
    selectRow(*indexPath, false, TableScrollPosition::None);
    delegate_.callOptional("tableView:didSelectRowAtIndexPath:", &TableViewDelegate::didSelectRow, *this,
                           *indexPath);
}

void TableView::touchesCancelled(const Touch&) {
    touch_.cancel();
}

}  // namespace ui
