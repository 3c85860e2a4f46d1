/*
 * Shows scrolling items whose frames come from an exchangeable layout and whose cells are made
 * only for the area around the visible part. reloadData() reads the counts from the data source,
 * relayout() has the layout place the items and hand their frames to setPlaced(), and tile() asks
 * the layout which items are wanted, recycles the other cells and fetches the missing ones.
 * Scrolling repeats only the tile() step, while a new width repeats the placing as well. Nothing
 * is tiled until loaded_ is set.
 */
#include "platform/ui/lists/CollectionView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/input/Touch.h"

namespace ui {

namespace {

// The comparisons are strict, so rectangles that only share an edge do not meet: one ending at 100
// and one starting at 100 are apart.
bool meets(const Rect& a, const Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

}  // namespace

void CollectionViewCell::layoutSubviews() {
    ListCell::layoutSubviews();
    placeContent(bounds());
}

// ---- layouts -----------------------------------------------------------------------------------

void CollectionViewLayout::setPlaced(std::vector<Placed> placed, Size contentSize, bool horizontal) {
    placed_ = std::move(placed);
    contentSize_ = contentSize;
    horizontal_ = horizontal;
    sectionStarts_.clear();
    longestItem_ = 0;
    for (std::size_t i = 0; i < placed_.size(); ++i) {
        const auto& item = placed_[i];
        // Fills in empty sections too: with two items in section 0, none in 1 and the next in 2,
        // the starts become 0, 2, 2. The items must therefore arrive in section and row order.
        while (sectionStarts_.size() <= static_cast<std::size_t>(item.indexPath.section))
            sectionStarts_.push_back(i);
        longestItem_ = std::max(longestItem_, horizontal ? item.frame.size.width : item.frame.size.height);
    }
}

Rect CollectionViewLayout::frameForItem(IndexPath indexPath) const {
    if (indexPath.section < 0 || static_cast<std::size_t>(indexPath.section) >= sectionStarts_.size() ||
        indexPath.row < 0)
        return {};
    const std::size_t at =
        sectionStarts_[static_cast<std::size_t>(indexPath.section)] + static_cast<std::size_t>(indexPath.row);
    // Compares the index path because an empty section shares its start with the next one: row 0
    // of an empty section 1 would otherwise find the first item of section 2.
    if (at >= placed_.size() || placed_[at].indexPath != indexPath) return {};
    return placed_[at].frame;
}

std::vector<IndexPath> CollectionViewLayout::itemsIn(const Rect& rect) const {
    // Steps back by the longest item, since one that starts before the rectangle can still reach
    // into it: with items 100 tall and a rectangle from 250, the search starts at 150 and so
    // includes the item at 200.
    const double start = (horizontal_ ? rect.minX() : rect.minY()) - longestItem_;
    const double end = horizontal_ ? rect.maxX() : rect.maxY();
    auto first =
        std::lower_bound(placed_.begin(), placed_.end(), start,
                         [&](const Placed& item, double value) { return leading(item.frame) < value; });
    std::vector<IndexPath> items;
    for (auto it = first; it != placed_.end() && leading(it->frame) < end; ++it) {
        if (meets(it->frame, rect)) items.push_back(it->indexPath);
    }
    return items;
}

void FlowLayout::prepare(CollectionView& collection) {
    const bool horizontal = scrollDirection == Direction::Horizontal;
    const Size size = collection.frame().size;
    // Along the lines (across the scroll axis) and along the scroll axis.
    const double room = horizontal ? size.height - sectionInset.top - sectionInset.bottom
                                   : size.width - sectionInset.left - sectionInset.right;
    const double across = horizontal ? itemSize.height : itemSize.width;
    const double along = horizontal ? itemSize.width : itemSize.height;
    const double lineStart = horizontal ? sectionInset.top : sectionInset.left;
    std::vector<Placed> placed;
    double position = 0;  // the scroll-axis start of the current section's first line
    for (int s = 0; s < collection.numberOfSections(); ++s) {
        const int count = collection.numberOfItems(s);
        position += horizontal ? sectionInset.left : sectionInset.top;
        double offset = 0;  // across the line
        for (int i = 0; i < count; ++i) {
            // With 320 of room, items of 100 and a spacing of 10, the third item ends at exactly
            // 320 and fits; the fourth wraps. Requiring offset > 0 keeps an item larger than the
            // room from leaving an empty line before it.
            if (offset > 0 && offset + across > room) {
                offset = 0;
                position += along + minimumLineSpacing;
            }
            const double a = lineStart + offset;
            placed.push_back({{s, i},
                              horizontal ? Rect{position, a, itemSize.width, itemSize.height}
                                         : Rect{a, position, itemSize.width, itemSize.height}});
            offset += across + minimumInteritemSpacing;
        }
        // position still marks the start of the last line, so that line's extent is added here; an
        // empty section takes up only its insets.
        if (count > 0) position += along;
        position += horizontal ? sectionInset.right : sectionInset.bottom;
    }
    setPlaced(std::move(placed), horizontal ? Size{position, size.height} : Size{size.width, position},
              horizontal);
}

MosaicCellSize MosaicLayout::sizeOfItem(IndexPath indexPath) const {
    if (indexPath.section < 0 || static_cast<std::size_t>(indexPath.section) >= sizes_.size())
        return MosaicCellSize::Big;
    const auto& section = sizes_[static_cast<std::size_t>(indexPath.section)];
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= section.size())
        return MosaicCellSize::Big;
    return section[static_cast<std::size_t>(indexPath.row)];
}

void MosaicLayout::prepare(CollectionView& collection) {
    const double width = collection.frame().size.width;
    std::vector<Placed> placed;
    sizes_.clear();
    double sectionTop = 0;
    for (int s = 0; s < collection.numberOfSections(); ++s) {
        const int count =
            std::max(1, delegate_
                            .callOptional("numberOfColumnsInCollectionView:mosaicLayout:",
                                          &MosaicLayoutDelegate::numberOfColumns, collection, *this)
                            .value_or(columns));
        const Insets inset = delegate_
                                 .callOptional("collectionView:mosaicLayout:insetForSectionAtIndex:",
                                               &MosaicLayoutDelegate::insetForSection, collection, *this, s)
                                 .value_or(sectionInset);
        const double gap = delegate_
                               .callOptional("collectionView:mosaicLayout:interitemSpacingForSectionAtIndex:",
                                             &MosaicLayoutDelegate::interitemSpacing, collection, *this, s)
                               .value_or(spacing);
        // A width of 320 with no insets, a gap of 10 and two columns gives columns of 155 and
        // small items of 72.5, so two small items and their gap span one column exactly.
        const double column = std::max(0.0, (width - inset.left - inset.right - gap * (count - 1)) / count);
        const double small = std::max(0.0, (column - gap) / 2);
        // Where each column's free space starts, and the top of a free right half beside a small item.
        std::vector<double> heights(static_cast<std::size_t>(count), sectionTop + inset.top);
        std::vector<std::optional<double>> freeHalf(static_cast<std::size_t>(count));
        auto& sizes = sizes_.emplace_back();
        const int items = collection.numberOfItems(s);
        for (int i = 0; i < items; ++i) {
            const MosaicCellSize size =
                delegate_.call(&MosaicLayoutDelegate::sizeForItem, collection, *this, IndexPath{s, i})
                    .value_or(MosaicCellSize::Big);
            sizes.push_back(size);
            // A small item can use a free right half, which starts higher than the column's open
            // end; a big one cannot.
            auto start = [&](std::size_t c) {
                return size == MosaicCellSize::Small && freeHalf[c] ? *freeHalf[c] : heights[c];
            };
            std::size_t chosen = 0;
            for (std::size_t c = 1; c < heights.size(); ++c) {
                // The strict comparison leaves a tie with the leftmost column.
                if (start(c) < start(chosen)) chosen = c;
            }
            const double x = inset.left + static_cast<double>(chosen) * (column + gap);
            Rect frame;
            if (size == MosaicCellSize::Big) {
                frame = {x, heights[chosen], column, column};
                heights[chosen] += column + gap;
                freeHalf[chosen].reset();
            } else if (freeHalf[chosen]) {
                // The small item on the left already moved the column's height on, so only the
                // free half is used up here.
                frame = {x + small + gap, *freeHalf[chosen], small, small};
                freeHalf[chosen].reset();
            } else {
                frame = {x, heights[chosen], small, small};
                freeHalf[chosen] = heights[chosen];
                heights[chosen] += small + gap;
            }
            placed.push_back({{s, i}, frame});
        }
        double bottom = sectionTop + inset.top;
        // Takes off the gap added after a column's last item; a column without items has none.
        // With a gap of 10, a column holding one big item of 155 ends at 155, not 165.
        for (double h : heights) bottom = std::max(bottom, h - (h > sectionTop + inset.top ? gap : 0));
        sectionTop = bottom + inset.bottom;
    }
    setPlaced(std::move(placed), {width, sectionTop}, false);
}

// ---- CollectionView ----------------------------------------------------------------------------

CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
    : ScrollView(frame), layout_(layout ? std::move(layout) : std::make_shared<FlowLayout>()) {}

void CollectionView::setLayout(std::shared_ptr<CollectionViewLayout> layout) {
    if (!layout) return;
    layout_ = std::move(layout);
    // Before the first load there are no counts to place items by, and the first layout pass does
    // both steps.
    if (loaded_) {
        relayout();
        tile();
    }
}

void CollectionView::setDataSource(platform::WeakDelegate<CollectionViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    // Makes the next layout pass call reloadData(); until then tile() does nothing.
    loaded_ = false;
    setNeedsLayout();
}

void CollectionView::setDelegate(platform::WeakDelegate<CollectionViewDelegate> delegate) {
    // The base class is served first, because the next line moves delegate away.
    ScrollView::setDelegate(delegate.lock());
    delegate_ = std::move(delegate);
}

void CollectionView::registerCell(const std::string& reuseIdentifier, CellFactory factory) {
    reuse_.registerCell(reuseIdentifier, std::move(factory));
}

void CollectionView::registerNib(const std::string& nibName, const std::string& reuseIdentifier) {
    reuse_.registerNib(nibName, reuseIdentifier);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeue(const std::string& reuseIdentifier, IndexPath) {
    assertMainThread();
    return reuse_.dequeue(reuseIdentifier);
}

// Answers from the counts read by the last reloadData(), so layout and cells work from the same
// numbers even if the data source has changed since.
int CollectionView::numberOfItems(int section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    return counts_[static_cast<std::size_t>(section)];
}

void CollectionView::reloadData() {
    assertMainThread();
    for (const auto& [indexPath, cell] : cells_) reuse_.recycle(cell);
    cells_.clear();
    // The same index path may name another item after a reload, so the selection and the touch in
    // progress are dropped.
    selected_.reset();
    touch_.cancel();
    counts_.clear();
    loaded_ = true;
    if (auto dataSource = dataSource_.lock()) {
        const int sections = std::max(0, dataSource_
                                             .callOptional("numberOfSectionsInCollectionView:",
                                                           &CollectionViewDataSource::numberOfSections, *this)
                                             .value_or(1));
        for (int s = 0; s < sections; ++s)
            counts_.push_back(std::max(0, dataSource->numberOfItems(*this, s)));
    }
    relayout();
    const Point most = maximumContentOffset();
    const Point offset = contentOffset();
    // Pulls the offset back when the content has shrunk: an offset of 900 with a maximum of 400
    // becomes 400. An axis within its maximum keeps its offset.
    if (offset.x > most.x || offset.y > most.y)
        setContentOffset({std::min(offset.x, most.x), std::min(offset.y, most.y)});
    tile();
}

void CollectionView::relayout() {
    laidOutWidth_ = frame().size.width;
    layout_->prepare(*this);
    setContentSize(layout_->contentSize());
}

void CollectionView::tile() {
    // tiling_ turns away nested calls: the data source's own code runs below while cells_ is being
    // filled, and it may scroll this view.
    if (!loaded_ || tiling_) return;
    auto dataSource = dataSource_.lock();
    if (!dataSource) return;
    tiling_ = true;
    const auto wanted = layout_->itemsIn(overscanArea());
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> kept;
    for (auto& [indexPath, cell] : cells_) {
        // Needs wanted in index path order, which itemsIn() gives as long as the layout placed the
        // items in that order.
        if (std::binary_search(wanted.begin(), wanted.end(), indexPath)) {
            kept[indexPath] = cell;
        } else {
            // The touched item is losing its cell, so the touch must not go on to select it.
            if (touch_.row() == indexPath) touch_.cancel();
            reuse_.recycle(cell);
        }
    }
    cells_ = std::move(kept);
    auto keep = shared_from_this();
    for (const IndexPath& indexPath : wanted) {
        auto& cell = cells_[indexPath];
        const bool fresh = !cell;
        if (fresh) {
            cell = dataSource->cellForItem(*this, indexPath);
            // Removes the empty entry and lifts the guard before throwing, so cells_ holds no null
            // and a later call can tile again.
            if (!cell) {
                cells_.erase(indexPath);
                tiling_ = false;
                throw std::logic_error("the collection's data source answered no cell");
            }
        }
        cell->setFrame(layout_->frameForItem(indexPath));
        if (!testId().empty()) {
            // A test id of grid gives grid.item.3 for row 3 of section 0 and grid.item.2.3 for the
            // same row of section 2.
            cell->setTestId(testId() + ".item." +
                            (indexPath.section == 0 ? "" : std::to_string(indexPath.section) + ".") +
                            std::to_string(indexPath.row));
        }
        cell->setSelected(selected_ == indexPath);
        if (fresh && cell->superview().get() != this) addSubview(cell);
    }
    tiling_ = false;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItem(IndexPath indexPath) const {
    auto found = cells_.find(indexPath);
    return found == cells_.end() ? nullptr : found->second;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
    std::vector<IndexPath> items;
    for (const auto& [indexPath, cell] : cells_) {
        // cells_ also holds cells made for the overscan area, so those outside the bounds are left
        // out here.
        if (meets(cell->frame(), bounds())) items.push_back(indexPath);
    }
    return items;
}

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    if (!loaded_) {
        reloadData();
        return;
    }
    if (laidOutWidth_ != frame().size.width) relayout();
    tile();
}

void CollectionView::contentOffsetChanged() {
    tile();
}

std::optional<IndexPath> CollectionView::itemAt(Point point) const {
    for (const auto& [indexPath, cell] : cells_) {
        if (cell->frame().contains(point)) return indexPath;
    }
    return std::nullopt;
}

void CollectionView::touchesBegan(const Touch& touch) {
    touch_.begin(itemAt(touch.locationIn(this)));
}

void CollectionView::touchesMoved(const Touch& touch) {
    touch_.moved(touch);
}

void CollectionView::touchesEnded(const Touch& touch) {
    auto indexPath = touch_.ended(touch);
    if (!indexPath) return;
    if (selected_ && *selected_ != *indexPath) {
        // The previous item may have scrolled away and have no cell; tile() sets the selected look
        // from selected_ when an item gets a cell again.
        if (auto cell = cellForItem(*selected_)) cell->setSelected(false);
    }
    selected_ = indexPath;
    if (auto cell = cellForItem(*indexPath)) cell->setSelected(true);
    // Holds the view for the call, as the delegate may release its last owner. Tapping the item
    // that is already selected reaches the delegate again.
    auto keep = shared_from_this();
    delegate_.callOptional("collectionView:didSelectItemAtIndexPath:", &CollectionViewDelegate::didSelectItem,
                           *this, *indexPath);
}

void CollectionView::touchesCancelled(const Touch&) {
    touch_.cancel();
}

}  // namespace ui
