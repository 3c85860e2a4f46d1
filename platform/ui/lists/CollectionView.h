#pragma once
// A scrolling grid of items in sections, drawn from a data source and placed by a layout object:
//
// - FlowLayout: items of one size in lines (rows when scrolling vertically, columns when scrolling
//   sideways), the section's insets around them, line and item spacing between them; a line starts
//   when the next item does not fit.
// - MosaicLayout: equal columns between the section's insets with the spacing between them; each
//   item is big (a square one column wide) or small (a square half a column less half the spacing
//   wide, two side by side); each item goes into the column whose free space starts highest (the
//   shortest column, the leftmost of equals). A small item first fills the free half beside an
//   earlier small one when that is where its column's free space starts. Its delegate gives the
//   columns, insets, spacing (else the layout's own values) and the size of each item.
//
// As in a table, only the items on screen plus a screenful around them exist as cells, reused through
// registered factories and nibs (see ListCell.h); a tap on an item selects it and tells the delegate
// didSelectItem. Cells get the test id "<collection>.item.<i>" (section 0) or
// "<collection>.item.<section>.<i>" when the collection has a test id.
//
// Main thread only. Layouts hold the collection's delegate weakly.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/lists/ListCell.h"
#include "platform/ui/lists/ScrollView.h"

namespace ui {

class CollectionView;

class CollectionViewCell : public ListCell {
public:
    using ListCell::ListCell;
    const char* kind() const override { return "CollectionViewCell"; }
    void layoutSubviews() override;
};

class CollectionViewDataSource : public platform::Protocol {
public:
    // "numberOfSectionsInCollectionView:" (1 when not implemented)
    virtual int numberOfSections(CollectionView& collection) { return 1; }
    virtual int numberOfItems(CollectionView& collection, int section) = 0;
    virtual std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& collection,
                                                            IndexPath indexPath) = 0;
};

class CollectionViewDelegate : public ScrollViewDelegate {
public:
    // "collectionView:didSelectItemAtIndexPath:"
    virtual void didSelectItem(CollectionView& collection, IndexPath indexPath) {}
};

// Places the items of a collection; prepare() runs on every reload and change of the collection's size.
class CollectionViewLayout {
public:
    virtual ~CollectionViewLayout() = default;
    virtual void prepare(CollectionView& collection) = 0;

    Size contentSize() const { return contentSize_; }
    // The frame of an item of the last prepare(); an empty one for an item that is not there.
    Rect frameForItem(IndexPath indexPath) const;
    // The items whose frames meet `rect`, in order.
    std::vector<IndexPath> itemsIn(const Rect& rect) const;

protected:
    struct Placed {
        IndexPath indexPath;
        Rect frame;
    };
    // Items in order of sections and items; their leading edges along the scroll axis never decrease.
    void setPlaced(std::vector<Placed> placed, Size contentSize, bool horizontal);

private:
    double leading(const Rect& frame) const { return horizontal_ ? frame.minX() : frame.minY(); }

    std::vector<Placed> placed_;
    std::vector<std::size_t> sectionStarts_;
    Size contentSize_;
    bool horizontal_ = false;
    double longestItem_ = 0;
};

class FlowLayout : public CollectionViewLayout {
public:
    enum class Direction { Vertical, Horizontal };

    Size itemSize{50, 50};
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    Insets sectionInset;
    Direction scrollDirection = Direction::Vertical;

    void prepare(CollectionView& collection) override;
};

enum class MosaicCellSize { Big, Small };

class MosaicLayout;

class MosaicLayoutDelegate : public platform::Protocol {
public:
    virtual MosaicCellSize sizeForItem(CollectionView& collection, MosaicLayout& layout,
                                       IndexPath indexPath) = 0;
    // "numberOfColumnsInCollectionView:mosaicLayout:"
    virtual int numberOfColumns(CollectionView& collection, MosaicLayout& layout) { return 2; }
    // "collectionView:mosaicLayout:insetForSectionAtIndex:"
    virtual Insets insetForSection(CollectionView& collection, MosaicLayout& layout, int section) {
        return {};
    }
    // "collectionView:mosaicLayout:interitemSpacingForSectionAtIndex:"
    virtual double interitemSpacing(CollectionView& collection, MosaicLayout& layout, int section) {
        return 0;
    }
};

class MosaicLayout : public CollectionViewLayout {
public:
    int columns = 2;
    Insets sectionInset;
    double spacing = 0;

    void setDelegate(platform::WeakDelegate<MosaicLayoutDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    // The size class of an item of the last prepare().
    MosaicCellSize sizeOfItem(IndexPath indexPath) const;

    void prepare(CollectionView& collection) override;

private:
    platform::WeakDelegate<MosaicLayoutDelegate> delegate_;
    std::vector<std::vector<MosaicCellSize>> sizes_;
};

class CollectionView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;

    explicit CollectionView(const Rect& frame = {}, std::shared_ptr<CollectionViewLayout> layout = nullptr);
    const char* kind() const override { return "CollectionView"; }

    const std::shared_ptr<CollectionViewLayout>& layout() const { return layout_; }
    void setLayout(std::shared_ptr<CollectionViewLayout> layout);
    void setDataSource(platform::WeakDelegate<CollectionViewDataSource> dataSource);
    // Also the scroll delegate.
    void setDelegate(platform::WeakDelegate<CollectionViewDelegate> delegate);

    void registerCell(const std::string& reuseIdentifier, CellFactory factory);
    void registerNib(const std::string& nibName, const std::string& reuseIdentifier);
    std::shared_ptr<CollectionViewCell> dequeue(const std::string& reuseIdentifier, IndexPath indexPath);

    void reloadData();
    int numberOfSections() const { return static_cast<int>(counts_.size()); }
    int numberOfItems(int section) const;

    std::shared_ptr<CollectionViewCell> cellForItem(IndexPath indexPath) const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    std::size_t cellCount() const { return cells_.size(); }
    std::optional<IndexPath> indexPathForSelectedItem() const { return selected_; }

    void layoutSubviews() override;
    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;

protected:
    void contentOffsetChanged() override;

private:
    void relayout();
    void tile();
    std::optional<IndexPath> itemAt(Point point) const;

    std::shared_ptr<CollectionViewLayout> layout_;
    platform::WeakDelegate<CollectionViewDataSource> dataSource_;
    platform::WeakDelegate<CollectionViewDelegate> delegate_;
    ReuseQueue<CollectionViewCell> reuse_;
    std::vector<int> counts_;
    bool loaded_ = false;
    bool tiling_ = false;
    double laidOutWidth_ = -1;
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> cells_;
    std::optional<IndexPath> selected_;
    CellTouch touch_{[this](IndexPath indexPath) -> ListCell* { return cellForItem(indexPath).get(); }};
};

}  // namespace ui
