/*
 * Checks where two grid layouts put their items, and which cells a collection view builds as it
 * scrolls. Items answers as data source, selection delegate and mosaic delegate at once, and Grid
 * puts a collection view wired to it into a harness window. A test sets the layout's metrics and
 * the item count first, then calls load, and reads frames, content size and cells after that. The
 * expected frames are worked out from widths, insets and spacings, so changing one input moves
 * several numbers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/test/Harness.h"

namespace ui {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in Rect's own namespace.
// A failed frame comparison then prints x, y, width and height.
void PrintTo(const Rect& r, std::ostream* out) {
    *out << r.minX() << "," << r.minY() << "," << r.size.width << "," << r.size.height;
}
}  // namespace ui

namespace {

using ui::IndexPath;
using ui::MosaicCellSize;
using ui::Rect;

class Items : public ui::CollectionViewDataSource,
              public ui::CollectionViewDelegate,
              public ui::MosaicLayoutDelegate {
public:
    // Fifteen matches the fifteen letters of the pattern in the first mosaic test.
    int count = 15;
    // Sizes by row. It may be shorter than count: rows past its end are big.
    std::vector<MosaicCellSize> sizes;
    std::vector<int> selected;

    int numberOfItems(ui::CollectionView&, int) override { return count; }
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView& grid,
                                                        IndexPath indexPath) override {
        // The identifier has to be the one Grid registers its cell factory under.
        return grid.dequeue("item", indexPath);
    }
    void didSelectItem(ui::CollectionView&, IndexPath indexPath) override {
        selected.push_back(indexPath.row);
    }
    MosaicCellSize sizeForItem(ui::CollectionView&, ui::MosaicLayout&, IndexPath indexPath) override {
        const auto row = static_cast<std::size_t>(indexPath.row);
        return row < sizes.size() ? sizes[row] : MosaicCellSize::Big;
    }
    // Says no for the column, inset and spacing methods, so the first mosaic test gets its metrics
    // from the layout's own fields. Metrics below says yes to everything instead.
    bool respondsToSelector(std::string_view selector) const override {
        return selector == "collectionView:didSelectItemAtIndexPath:";
    }
};

struct Grid {
    // Declared first, so the harness is built before the grid and destroyed after it.
    ui::test::Harness harness;
    std::shared_ptr<Items> items = std::make_shared<Items>();
    std::shared_ptr<ui::CollectionView> grid;

    explicit Grid(std::shared_ptr<ui::CollectionViewLayout> layout, Rect frame = {0, 0, 375, 667}) {
        grid = std::make_shared<ui::CollectionView>(frame, std::move(layout));
        grid->setTestId("grid");
        grid->registerCell("item", [] { return std::make_shared<ui::CollectionViewCell>(); });
        // Items has three interface bases, and each cast names the one wanted. The mosaic delegate
        // belongs to the layout, so mosaic tests set it themselves.
        grid->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(items));
        grid->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(items));
        harness.window()->addSubview(grid);
    }
    void load() {
        grid->reloadData();
        harness.settle();
    }
};

// One letter per item: B is big and any other letter small, so "BSS" gives big, small, small.
std::vector<MosaicCellSize> sizes(const char* pattern) {
    std::vector<MosaicCellSize> list;
    for (const char* c = pattern; *c; ++c)
        list.push_back(*c == 'B' ? MosaicCellSize::Big : MosaicCellSize::Small);
    return list;
}

TEST(UiMosaicLayout, EachItemGoesIntoTheShortestColumn) {
    // 375 wide, two columns, insets and spacing 30: columns of 142.5, small squares of 56.25.
    auto layout = std::make_shared<ui::MosaicLayout>();
    layout->columns = 2;
    // Top, left, bottom, right. The columns share 375 - 60 - 30 = 285, so each gets 142.5, and two
    // small squares with a gap between them take (142.5 - 30) / 2 = 56.25 each.
    layout->sectionInset = {0, 30, 0, 30};
    layout->spacing = 30;
    Grid g(layout);
    g.items->sizes = sizes("BSSSSSSSSBBSSSS");
    layout->setDelegate(std::static_pointer_cast<ui::MosaicLayoutDelegate>(g.items));
    g.load();
    struct Case {
        int item;
        Rect frame;
    };
    // A new row starts one spacing below the last: item 3 at 56.25 + 30 = 86.25. Items 3 and 4 end
    // at 142.5, level with the big item 0, which makes the tie for item 5 at 172.5.
    const Case cases[] = {
        {0, {30, 0, 142.5, 142.5}},           // both empty: the left column
        {1, {202.5, 0, 56.25, 56.25}},        // the right column is shorter
        {2, {288.75, 0, 56.25, 56.25}},       // beside it, in the free half
        {3, {202.5, 86.25, 56.25, 56.25}},    // right column still shorter
        {4, {288.75, 86.25, 56.25, 56.25}},   //
        {5, {30, 172.5, 56.25, 56.25}},       // a tie goes left
        {6, {116.25, 172.5, 56.25, 56.25}},   //
        {7, {202.5, 172.5, 56.25, 56.25}},    //
        {9, {30, 258.75, 142.5, 142.5}},      // big, columns even: the left one
        {10, {202.5, 258.75, 142.5, 142.5}},  // then the right one
    };
    for (const auto& c : cases) EXPECT_EQ(layout->frameForItem({0, c.item}), c.frame) << c.item;
    EXPECT_EQ(layout->sizeOfItem({0, 9}), MosaicCellSize::Big);
    // A row past the last item gives an empty rectangle and does not throw.
    EXPECT_EQ(layout->frameForItem({0, 99}), Rect());
    EXPECT_EQ(g.harness.view("grid.item.10")->frame(), layout->frameForItem({0, 10}));
}

TEST(UiMosaicLayout, TheDelegateGivesColumnsInsetsAndSpacing) {
    // Leaves sizes empty, so its four items are all big.
    class Metrics : public Items {
    public:
        int numberOfColumns(ui::CollectionView&, ui::MosaicLayout&) override { return 3; }
        ui::Insets insetForSection(ui::CollectionView&, ui::MosaicLayout&, int) override {
            return {10, 18.75, 5, 18.75};
        }
        double interitemSpacing(ui::CollectionView&, ui::MosaicLayout&, int) override { return 18.75; }
        bool respondsToSelector(std::string_view) const override { return true; }
    };
    auto layout = std::make_shared<ui::MosaicLayout>();
    Grid g(layout);
    auto metrics = std::make_shared<Metrics>();
    metrics->count = 4;
    // Grid's constructor wired a plain Items, so the data source is switched to metrics before
    // load asks for anything.
    g.items = metrics;
    g.grid->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(metrics));
    layout->setDelegate(std::static_pointer_cast<ui::MosaicLayoutDelegate>(metrics));
    g.load();
    // The phone grid: three 100-point columns with 18.75 around them.
    EXPECT_EQ(layout->frameForItem({0, 0}), (Rect{18.75, 10, 100, 100}));
    // Each column is (375 - 4 * 18.75) / 3 = 100 wide, so the third starts at 18.75 + 2 * 118.75 =
    // 256.25.
    EXPECT_EQ(layout->frameForItem({0, 2}), (Rect{256.25, 10, 100, 100}));
    EXPECT_EQ(layout->frameForItem({0, 3}), (Rect{18.75, 128.75, 100, 100}));
    // Two rows: 10 + 100 + 18.75 + 100 + 5 = 233.75, the bottom inset included.
    EXPECT_EQ(layout->contentSize(), (ui::Size{375, 233.75}));
}

TEST(UiFlowLayout, LinesBreakWhenTheNextItemDoesNotFit) {
    struct Case {
        ui::FlowLayout::Direction direction;
        int item;
        Rect frame;
        ui::Size content;
    };
    using Direction = ui::FlowLayout::Direction;
    // Vertical: three items and two gaps fill 340 - 20 = 320 exactly, so the fourth wraps, and
    // four lines give 5 + 4 * 50 + 3 * 5 + 5 = 225. Horizontal: a column has 130 - 10 = 120
    // points, room for two items but not three, and four columns give 10 + 4 * 100 + 3 * 5 + 10 =
    // 435.
    const Case cases[] = {
        {Direction::Vertical, 0, {10, 5, 100, 50}, {340, 225}},
        {Direction::Vertical, 2, {230, 5, 100, 50}, {340, 225}},
        {Direction::Vertical, 3, {10, 60, 100, 50}, {340, 225}},
        {Direction::Vertical, 11, {230, 170, 100, 50}, {340, 225}},
        {Direction::Horizontal, 0, {10, 5, 100, 50}, {435, 130}},
        {Direction::Horizontal, 1, {10, 65, 100, 50}, {435, 130}},
        {Direction::Horizontal, 2, {115, 5, 100, 50}, {435, 130}},
    };
    for (const auto& c : cases) {
        auto layout = std::make_shared<ui::FlowLayout>();
        layout->itemSize = {100, 50};
        layout->minimumLineSpacing = 5;
        layout->minimumInteritemSpacing = 10;
        layout->sectionInset = {5, 10, 5, 10};
        layout->scrollDirection = c.direction;
        Grid g(layout, {0, 0, 340, 130});
        g.items->count = c.direction == Direction::Vertical ? 12 : 8;
        g.load();
        EXPECT_EQ(layout->frameForItem({0, c.item}), c.frame) << c.item;
        EXPECT_EQ(layout->contentSize(), c.content);
    }
}

TEST(UiCollectionView, OnlyItemsOnScreenAreCellsAndATapSelects) {
    auto layout = std::make_shared<ui::FlowLayout>();
    layout->itemSize = {100, 100};
    layout->minimumLineSpacing = 0;
    layout->minimumInteritemSpacing = 0;
    Grid g(layout, {0, 0, 300, 300});
    g.items->count = 30'000;
    g.load();
    // Three rows show and a screenful of three more lies below.
    EXPECT_EQ(g.grid->cellCount(), 18u);
    // Three items to a row make 10,000 rows of 100 points.
    EXPECT_EQ(g.grid->contentSize(), (ui::Size{300, 1'000'000}));
    // Offset 500,000 is the top of row 5,000, whose first item is 15,000.
    g.harness.scroll("grid", {0, 500'000});
    EXPECT_EQ(g.grid->cellCount(), 27u);  // and three above
    // Cells built above the screen do not count as visible, or the first would be 14,991.
    EXPECT_EQ(g.grid->indexPathsForVisibleItems().front(), (IndexPath{0, 15'000}));
    // Item 15,004 sits in the middle of the nine on screen.
    g.harness.tap("grid.item.15004");
    EXPECT_EQ(g.items->selected, std::vector<int>{15'004});
    EXPECT_TRUE(g.grid->cellForItem({0, 15'004})->isSelected());
    EXPECT_EQ(g.grid->indexPathForSelectedItem(), (IndexPath{0, 15'004}));
}

}  // namespace
