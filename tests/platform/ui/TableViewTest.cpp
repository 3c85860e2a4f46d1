/*
 * Checks table views, static tables and scroll views by frames, cell identity and recorded
 * delegate calls. The Table fixture puts a 320 by 440 list in a Harness window and wires one Rows
 * object to it as both data source and delegate; ten rows of 44 points fill it. Changing the
 * counts in Rows does not touch the table, so a test changes them first and then announces the
 * change through a reload, an insertion or a deletion. Rows also logs requests and events, and
 * tests clear those logs before a step they want to measure alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/controllers/Nib.h"
#include "platform/ui/lists/StaticTable.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/resources/Appearance.h"
#include "platform/ui/test/Harness.h"
#include "platform/ui/views/Animation.h"
#include "platform/ui/views/Label.h"

namespace {

using ui::IndexPath;
using ui::Rect;

// A cell that counts how often it was handed out again.
class CountingCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;
    void prepareForReuse() override { ++reuses; }
    int reuses = 0;
};

// Rows per section as a list of counts; optional heights and headers; records what it is asked.
class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    std::vector<int> counts{100};
    std::map<IndexPath, double> heights;  // given: the delegate answers heights
    std::map<int, double> headerHeights;
    bool highlight = true;
    std::vector<IndexPath> asked;
    std::vector<std::string> calls;

    int numberOfSections(ui::TableView&) override { return static_cast<int>(counts.size()); }
    int numberOfRows(ui::TableView&, int section) override {
        return counts[static_cast<std::size_t>(section)];
    }
    // Takes its cell from the table's store under the identifier "cell", which has to be
    // registered before the table first loads its rows.
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, IndexPath indexPath) override {
        asked.push_back(indexPath);
        return table.dequeue("cell", indexPath);
    }
    std::shared_ptr<ui::View> viewForHeader(ui::TableView&, int section) override {
        auto header = std::make_shared<ui::Label>();
        header->setText("Section " + std::to_string(section));
        return header;
    }
    double heightForHeader(ui::TableView&, int section) override {
        auto found = headerHeights.find(section);
        // A missing entry means height 0, so by default a section header takes no room and rows
        // start at the top.
        return found == headerHeights.end() ? 0 : found->second;
    }
    double heightForRow(ui::TableView&, IndexPath indexPath) override {
        auto found = heights.find(indexPath);
        // Once the map has an entry, the table asks for every row's height, and those without an
        // entry still need the usual 44.
        return found == heights.end() ? 44 : found->second;
    }
    bool shouldHighlightRow(ui::TableView&, IndexPath) override { return highlight; }
    void didSelectRow(ui::TableView&, IndexPath indexPath) override {
        calls.push_back("select " + std::to_string(indexPath.section) + "." + std::to_string(indexPath.row));
    }
    void scrollViewWillBeginDragging(ui::ScrollView&) override { calls.push_back("willBeginDragging"); }
    void scrollViewDidEndDecelerating(ui::ScrollView&) override { calls.push_back("didEndDecelerating"); }
    // Height answers are switched on by filling the map. While it is empty the table falls back on
    // its own row height, the same 44 points. Scroll positions are declined so that the call log
    // holds just the start and end of a scroll.
    bool respondsToSelector(std::string_view selector) const override {
        if (selector == "tableView:heightForRowAtIndexPath:") return !heights.empty();
        return selector != "scrollViewDidScroll:";
    }
};

// Builds a list that is laid out and ready to query. The test id "list" is the stem for row ids
// such as "list.row.0.3", and the cell is registered before the data source is set, since loading
// rows needs it.
struct Table {
    ui::test::Harness harness;
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::shared_ptr<ui::TableView> table = std::make_shared<ui::TableView>(Rect{0, 0, 320, 440});

    explicit Table(std::vector<int> counts = {100}) {
        rows->counts = std::move(counts);
        table->setTestId("list");
        table->registerCell("cell", [] { return std::make_shared<CountingCell>(); });
        table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(rows));
        table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(rows));
        harness.window()->addSubview(table);
        harness.settle();
    }
    // Returns the paths that currently have a cell, in row order. It tries each row the table
    // knows, and cellForRow gives null for rows too far from the screen.
    std::vector<IndexPath> cells() const {
        std::vector<IndexPath> paths;
        for (int s = 0; s < table->numberOfSections(); ++s) {
            for (int r = 0; r < table->numberOfRows(s); ++r) {
                if (table->cellForRow({s, r})) paths.push_back({s, r});
            }
        }
        return paths;
    }
};

// Compares a table that fits in the loaded range with a huge one, to show that the number of cells
// depends on the screen and not on the data.
TEST(UiTableView, OnlyTheRowsOnScreenAndAMarginAreCellsWhateverTheRowCount) {
    for (int count : {20, 100'000}) {
        SCOPED_TRACE(count);
        Table t({count});
        // 440 points of 44-point rows show 10; the screenful below adds 10 (none above at the top).
        EXPECT_EQ(t.table->cellCount(), std::min(count, 20));
        EXPECT_EQ(t.table->contentSize().height, count * 44.0);
        EXPECT_EQ(t.harness.view("list.row.0.3")->frame(), (Rect{0, 132, 320, 44}));
        if (count < 100) continue;
        // Offset 2,200,010 cuts into row 50,000, so 11 rows show, the last by 10 points. With 440
        // points of margin on both sides, the range runs from 2,199,570 to 2,200,890, which
        // touches rows 49,990 to 50,020.
        t.harness.scroll("list", {0, 44 * 50'000 + 10});
        EXPECT_EQ(t.table->cellCount(), 31u);  // rows 49,990 to 50,020
        EXPECT_EQ(t.table->firstVisibleRow(), (IndexPath{0, 50'000}));
        EXPECT_TRUE(t.table->cellForRow({0, 50'000}));
        EXPECT_FALSE(t.table->cellForRow({0, 3}));
        // Row frames are in content coordinates and do not change with scrolling.
        EXPECT_EQ(t.harness.view("list.row.0.50003")->frame().minY(), 44 * 50'003.0);
    }
}

TEST(UiTableView, ScrolledOutCellsAreHandedOutAgainAfterPrepareForReuse) {
    Table t;
    // Addresses of the 20 cells loaded at the top, rows 0 to 9 on screen and 10 to 19 in the
    // margin. They serve for comparison and do not keep the cells alive.
    std::set<ui::TableViewCell*> made;
    for (const auto& path : t.cells()) made.insert(t.table->cellForRow(path).get());
    t.rows->asked.clear();
    // At offset 880 rows 20 to 29 show and the margins reach from row 10 to row 39. Rows 0 to 9
    // fall out, so 10 of the 20 new rows can take over their cells and the other 10 need fresh
    // ones.
    t.harness.scroll("list", {0, 880});
    int reused = 0;
    for (const auto& path : t.cells()) {
        auto cell = std::static_pointer_cast<CountingCell>(t.table->cellForRow(path));
        // Rows 10 to 19 kept their cells; new rows got the cells of rows 0 to 9, then new ones.
        EXPECT_EQ(cell->reuses, path.row >= 20 && made.count(cell.get()) ? 1 : 0) << path.row;
        if (path.row >= 20 && made.count(cell.get())) ++reused;
    }
    EXPECT_EQ(reused, 10);
    // Rows that stayed in the margin were not asked for again.
    EXPECT_EQ(std::count(t.rows->asked.begin(), t.rows->asked.end(), IndexPath{0, 10}), 0);
    EXPECT_EQ(t.rows->calls, (std::vector<std::string>{"willBeginDragging", "didEndDecelerating"}));
    EXPECT_THROW(t.table->dequeue("unregistered", {0, 0}), std::invalid_argument);
}

// Adds up mixed heights from top to bottom: table header 20, rows 44, 100 and 44, section header
// 30, rows 0 and 44, footer 15, together 297 points.
TEST(UiTableView, RowsAndHeadersLieWhereTheirHeightsPutThem) {
    Table t({3, 2});
    t.rows->heights = {{{0, 1}, 100}, {{1, 0}, 0}};
    t.rows->headerHeights = {{1, 30}};
    auto header = std::make_shared<ui::View>(Rect{0, 0, 10, 20});
    t.table->setTableHeaderView(header);
    auto footer = std::make_shared<ui::View>(Rect{0, 0, 10, 15});
    t.table->setTableFooterView(footer);
    // The fixture has already laid the table out with uniform rows, so the new heights count only
    // after a reload.
    t.table->reloadData();
    struct Case {
        IndexPath row;
        Rect frame;
    };
    const Case cases[] = {
        {{0, 0}, {0, 20, 320, 44}},
        {{0, 1}, {0, 64, 320, 100}},
        {{0, 2}, {0, 164, 320, 44}},
        // Section 1's header (30) comes first; a row of height 0 takes no room and is hidden.
        {{1, 0}, {0, 238, 320, 0}},
        {{1, 1}, {0, 238, 320, 44}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t.table->rectForRow(c.row), c.frame) << c.row.section << "." << c.row.row;
        EXPECT_EQ(t.table->cellForRow(c.row)->frame(), c.frame);
    }
    EXPECT_TRUE(t.table->cellForRow({1, 0})->isHidden());
    // The footer was 10 points wide and ends up as wide as the table; its height of 15 is kept and
    // its origin follows the last row.
    EXPECT_EQ(footer->frame(), (Rect{0, 282, 320, 15}));
    EXPECT_EQ(t.table->contentSize().height, 297);
    // A row owns its top edge but not its bottom edge: 20 belongs to row 0.0 and 282 to the
    // footer. Headers give no row, as at 10 and 210. At 238 the zero-height row 1.0 is passed over
    // and 1.1 answers.
    const std::pair<double, std::optional<IndexPath>> points[] = {
        {10, std::nullopt},     {20, IndexPath{0, 0}},    {163.9, IndexPath{0, 1}}, {210, std::nullopt},
        {238, IndexPath{1, 1}}, {281.9, IndexPath{1, 1}}, {282, std::nullopt},
    };
    for (const auto& [y, row] : points) EXPECT_EQ(t.table->indexPathForRow({5, y}), row) << y;
    auto sectionHeader =
        std::find_if(t.table->subviews().begin(), t.table->subviews().end(), [](const auto& v) {
            auto label = std::dynamic_pointer_cast<ui::Label>(v);
            return label && label->text() == "Section 1";
        });
    ASSERT_NE(sectionHeader, t.table->subviews().end());
    EXPECT_EQ((*sectionHeader)->frame(), (Rect{0, 208, 320, 30}));
}

// Follows one cell object through several changes, since keeping the object is what preserves its
// state. The data source is given its new count before each change, because the table asks for it
// while applying the update.
TEST(UiTableView, InsertsAndDeletesMoveCellsAndSelectionBatchesUseThePlatformsNumbering) {
    Table t({5});
    t.table->selectRow({0, 2}, false, ui::TableScrollPosition::None);
    auto third = t.table->cellForRow({0, 2});
    EXPECT_TRUE(third->isSelected());

    t.rows->counts = {6};
    t.table->insertRows({{0, 0}}, ui::RowAnimation::Fade);
    // The new top row pushes the selected cell from row 2 to row 3. The cell object, its selection
    // and its test id all move along, where loading it again would have lost the object.
    EXPECT_EQ(t.table->cellForRow({0, 3}), third);
    EXPECT_EQ(t.table->indexPathForSelectedRow(), (IndexPath{0, 3}));
    EXPECT_EQ(third->testId(), "list.row.0.3");
    EXPECT_EQ(t.table->lastRowAnimation(), ui::RowAnimation::Fade);

    // In one batch: deletion of old row 1, insertion at new row 4.
    auto first = t.table->cellForRow({0, 0});
    t.rows->counts = {6};
    t.rows->asked.clear();
    t.table->beginUpdates();
    // Insertions use row numbers as they are after the batch and deletions those from before it,
    // whatever the order of the calls. Old row 0 stays, old 1 goes, and old 3, the selected cell,
    // becomes row 2. The count stays 6, and new row 4 is the one cell requested.
    t.table->insertRows({{0, 4}}, ui::RowAnimation::Automatic);
    t.table->deleteRows({{0, 1}}, ui::RowAnimation::Automatic);
    // Nothing is requested inside the batch, since the row numbers are not settled until
    // endUpdates.
    EXPECT_TRUE(t.rows->asked.empty());
    t.table->endUpdates();
    EXPECT_EQ(t.table->cellForRow({0, 0}), first);
    EXPECT_EQ(t.table->cellForRow({0, 2}), third);
    EXPECT_EQ(t.table->indexPathForSelectedRow(), (IndexPath{0, 2}));
    EXPECT_EQ(t.rows->asked, (std::vector<IndexPath>{{0, 4}}));

    // Deleting the selected row clears the selection; reloading a row asks for it again.
    t.rows->counts = {5};
    t.table->deleteRows({{0, 2}}, ui::RowAnimation::None);
    EXPECT_EQ(t.table->indexPathForSelectedRow(), std::nullopt);
    t.rows->asked.clear();
    t.table->reloadRows({{0, 1}}, ui::RowAnimation::None);
    t.table->reloadSections({0}, ui::RowAnimation::None);
    // One request comes from the reloaded row and five from the section, whose cells are requested
    // anew even though none changed.
    EXPECT_EQ(t.rows->asked.size(), 1u + 5u);
    EXPECT_EQ(t.cells().size(), 5u);
}

// Callers wait for row animations through a transaction's completion, so the completion must be
// late when something visibly moves and prompt when nothing does. Having a cell is not enough to
// count as visible: row 12 has one in the margin, yet reloading it takes no time.
TEST(UiTableView, AnimatedRowChangesCountInATransactionOnlyWhenARowThatShowsMoves) {
    // 440 points show rows 0 to 9 of 44 points; cells exist down to row 19.
    enum class Kind { Insert, Delete, ReloadRows, ReloadSection };
    struct Change {
        Kind kind;
        std::vector<IndexPath> rows;
        ui::RowAnimation animation = ui::RowAnimation::Fade;
    };
    struct Case {
        const char* what;
        int rowsBefore;
        double scrolledTo;
        std::vector<Change> changes;  // more than one: in one batch
        int rowsAfter;
        bool takesTime;
    };
    constexpr auto kUnanimated = ui::RowAnimation::None;
    std::vector<IndexPath> shown;
    for (int row = 0; row < 10; ++row) shown.push_back({0, row});
    // Positions decide each case. Row 15 starts at 660, below the 440 points that show, so its
    // deletion moves nothing in sight. With the list scrolled to 440, rows 10 to 19 show and an
    // insertion at row 0 shifts them. In the batch the unanimated deletion of row 50 is off
    // screen, while the animated insertion at row 5 pushes visible rows down.
    const Case cases[] = {
        {"a row added below the last one", 3, 0, {{Kind::Insert, {{0, 3}}}}, 4, true},
        {"the rows that show deleted", 10, 0, {{Kind::Delete, shown, ui::RowAnimation::Top}}, 0, true},
        {"an emptied list reloaded", 0, 0, {{Kind::ReloadSection, {}, ui::RowAnimation::Top}}, 0, false},
        {"a row below the screen deleted", 100, 0, {{Kind::Delete, {{0, 15}}}}, 99, false},
        {"a row inserted above: the rows that show move", 100, 440, {{Kind::Insert, {{0, 0}}}}, 101, true},
        {"a row that shows reloaded in place", 100, 0, {{Kind::ReloadRows, {{0, 2}}}}, 100, true},
        {"a row beside the screen reloaded", 100, 0, {{Kind::ReloadRows, {{0, 12}}}}, 100, false},
        {"a row that shows deleted unanimated", 100, 0, {{Kind::Delete, {{0, 0}}, kUnanimated}}, 99, false},
        {"a batch: an animated insertion moves rows that show",
         100,
         0,
         {{Kind::Delete, {{0, 50}}, kUnanimated}, {Kind::Insert, {{0, 5}}}},
         100,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t({c.rowsBefore});
        if (c.scrolledTo > 0) t.harness.scroll("list", {0, c.scrolledTo});
        bool done = false;
        ui::Transaction::begin();
        // The completion has to be set before the table changes, so that it covers the animations
        // they start within this transaction.
        ui::Transaction::setCompletion([&] { done = true; });
        t.rows->counts = {c.rowsAfter};
        // A single change is applied directly, while several are gathered so that they produce one
        // combined update.
        if (c.changes.size() > 1) t.table->beginUpdates();
        for (const auto& change : c.changes) {
            switch (change.kind) {
                case Kind::Insert:
                    t.table->insertRows(change.rows, change.animation);
                    break;
                case Kind::Delete:
                    t.table->deleteRows(change.rows, change.animation);
                    break;
                case Kind::ReloadRows:
                    t.table->reloadRows(change.rows, change.animation);
                    break;
                case Kind::ReloadSection:
                    t.table->reloadSections({0}, change.animation);
                    break;
            }
        }
        if (c.changes.size() > 1) t.table->endUpdates();
        ui::Transaction::commit();
        // The three steps reach 0.01, 0.29 and 0.31 seconds. A change that takes time must still
        // be running at 0.29 and finished by 0.31; one that takes none must be finished at the
        // first step.
        t.harness.advance(0.01);
        EXPECT_EQ(done, !c.takesTime);
        t.harness.advance(0.28);
        EXPECT_EQ(done, !c.takesTime);
        t.harness.advance(0.02);
        EXPECT_TRUE(done);
    }
}

TEST(UiTableView, ATapSelectsARowUnlessTheDelegateRefusesOrTheFingerMoves) {
    Table t({20});
    t.harness.tap("list.row.0.4");
    EXPECT_EQ(t.rows->calls, (std::vector<std::string>{"select 0.4"}));
    EXPECT_TRUE(t.table->cellForRow({0, 4})->isSelected());
    EXPECT_FALSE(t.table->cellForRow({0, 4})->isHighlighted());
    // A drag is no tap.
    t.harness.pan("list.row.0.5", {{100, 20}, {100, 40}});
    t.rows->highlight = false;
    // With highlighting refused, the tap on row 6 is dropped before selection, so the log still
    // holds the earlier tap on row 4 alone.
    t.harness.tap("list.row.0.6");
    EXPECT_EQ(t.rows->calls, (std::vector<std::string>{"select 0.4"}));
    // Selecting from code scrolls the row to the top when asked, and tells the delegate nothing.
    t.table->selectRow({0, 15}, false, ui::TableScrollPosition::Top);
    // Row 15 starts at 660, but content of 880 points in a 440-point table cannot scroll beyond
    // 440. The row therefore comes as near the top as the end of the list allows, and row 10 is
    // the first one visible.
    EXPECT_EQ(t.table->contentOffset().y, 880 - 440);
    EXPECT_EQ(t.table->indexPathForSelectedRow(), (IndexPath{0, 15}));
    EXPECT_EQ(t.table->firstVisibleRow(), (IndexPath{0, 10}));
    t.table->deselectRow({0, 15}, false);
    EXPECT_FALSE(t.table->cellForRow({0, 15})->isSelected());
    t.table->scrollToTop(false);
    EXPECT_EQ(t.table->contentOffset().y, 0);
    EXPECT_EQ(t.rows->calls.size(), 1u);
}

// A person sees which row a finger is on and which row is chosen: a cell given no selected
// background gets the platform's grey one (or the appearance's colour), one given its own, even
// none, keeps it.
TEST(UiTableView, ATouchedOrSelectedRowShowsAGreyBackgroundUnlessTheCellHasItsOwn) {
    Table t({20});
    // Fetches the view anew on each call, because the background does not exist until the row is
    // first touched or selected.
    auto background = [&](int row) { return t.table->cellForRow({0, row})->selectedBackgroundView(); };
    EXPECT_FALSE(background(2));  // made when first needed
    // Row 2 covers 88 to 132, so y 110 is its middle. Touch down and touch up are sent separately
    // because the grey must already show while the finger rests, before any selection.
    t.harness.touches().touchDown({160, 110});
    ASSERT_TRUE(background(2));
    EXPECT_FALSE(background(2)->isHidden());
    EXPECT_EQ(background(2)->backgroundColor(), ui::Color::rgb255(217, 217, 217));
    EXPECT_EQ(background(2)->frame(), (Rect{0, 0, 320, 44}));
    t.harness.touches().touchUp({160, 110});
    EXPECT_TRUE(t.table->cellForRow({0, 2})->isSelected());
    EXPECT_FALSE(background(2)->isHidden());
    t.table->deselectRow({0, 2}, false);
    EXPECT_TRUE(background(2)->isHidden());

    // Setting null is a choice of its own and differs from never setting a background, so
    // selection must not create the default one here.
    t.table->cellForRow({0, 3})->setSelectedBackgroundView(nullptr);
    t.table->selectRow({0, 3}, false, ui::TableScrollPosition::None);
    EXPECT_FALSE(background(3));

    ui::Appearance::setColor("TableViewCell.selectedBackgroundColor", ui::Color::rgb255(0, 0, 255));
    t.table->selectRow({0, 4}, false, ui::TableScrollPosition::None);
    // The colour is read when the background is made, so the shared setting can be reset right
    // after the selection. Doing it before the assertion matters, because a failing ASSERT_TRUE
    // leaves the test and would carry the blue into later ones.
    ui::Appearance::resetForTesting();
    ASSERT_TRUE(background(4));
    EXPECT_EQ(background(4)->backgroundColor(), ui::Color::rgb255(0, 0, 255));
}

// Covers nib registration and the room that accessories take from a cell 320 points wide. No
// fixture is needed, as dequeue works on a table without a data source.
TEST(UiTableView, CellsFromNibsAndTheirAccessories) {
    ui::test::Harness h;
    ui::Nib::registerNib("ListTestCell", [](ui::Responder*) {
        auto cell = std::make_shared<ui::TableViewCell>();
        cell->contentView()->addSubview(std::make_shared<ui::Label>());
        cell->setAccessory(ui::CellAccessory::Checkmark);
        return std::vector<std::shared_ptr<ui::View>>{cell};
    });
    // Registering a nib whose view is no cell is accepted; the mistake comes to light at the first
    // dequeue, which throws.
    ui::Nib::registerNib("NotACell", [](ui::Responder*) {
        return std::vector<std::shared_ptr<ui::View>>{std::make_shared<ui::View>()};
    });
    ui::TableView table(Rect{0, 0, 320, 100});
    table.registerNib("ListTestCell", "fromNib");
    table.registerNib("NotACell", "wrong");
    auto cell = table.dequeue("fromNib", {0, 0});
    EXPECT_EQ(cell->reuseIdentifier(), "fromNib");
    cell->layoutIfNeeded();
    // The checkmark takes 30 points from the right, leaving 290 for the content.
    EXPECT_EQ(cell->contentView()->frame(), (Rect{0, 0, 290, 44}));
    EXPECT_EQ(ui::nodeJson(*cell)["acc"], "checkmark");
    auto badge = std::make_shared<ui::View>(Rect{0, 0, 20, 10});
    cell->setAccessoryView(badge);
    cell->layoutIfNeeded();
    // A custom accessory view keeps its size, stands 15 points from the right edge and is centred
    // vertically: x is 320 - 15 - 20 = 285 and y is (44 - 10) / 2 = 17. The content ends where it
    // begins, and the checkmark is no longer reported.
    EXPECT_EQ(badge->frame(), (Rect{285, 17, 20, 10}));
    EXPECT_EQ(cell->contentView()->frame().size.width, 285);
    EXPECT_FALSE(ui::nodeJson(*cell).contains("acc"));
    EXPECT_THROW(table.dequeue("wrong", {0, 0}), std::logic_error);
}

// The tint is set after the cell has been loaded and given its checkmark, so an existing row must
// pick up the table's colour without a reload.
TEST(UiTableView, TheTablesTintColoursTheCheckmarksOfItsRows) {
    Table t({3});
    auto cell = t.table->cellForRow({0, 1});
    cell->setAccessory(ui::CellAccessory::Checkmark);
    EXPECT_FALSE(ui::nodeJson(*cell).contains("accTint")) << "the platform's colour";
    t.table->setTintColor(ui::Color::rgb255(200, 16, 46));
    EXPECT_EQ(ui::nodeJson(*cell)["accTint"], ui::Color::rgb255(200, 16, 46).hex());
    cell->setAccessory(ui::CellAccessory::DisclosureIndicator);
    EXPECT_FALSE(ui::nodeJson(*cell).contains("accTint")) << "only checkmarks";
}

// A static table serves cells built beforehand, sorted into sections by the nested lists and
// addressed by tag. Hiding a row means giving it height 0, which keeps the index paths of the
// other rows unchanged.
TEST(UiStaticTable, PreparedCellsByTagWithHiddenRows) {
    ui::test::Harness h;
    auto cell = [](int tag, double height) {
        auto c = std::make_shared<ui::TableViewCell>(Rect{0, 0, 320, height});
        c->setTag(tag);
        return c;
    };
    auto rows = std::make_shared<ui::StaticTable>(
        std::vector<ui::StaticTable::Cells>{{cell(1, 44), cell(2, 60)}, {cell(3, 50)}});
    auto table = std::make_shared<ui::TableView>(Rect{0, 0, 320, 400});
    table->setTestId("settings");
    h.window()->addSubview(table);
    rows->attach(*table);
    std::vector<int> tapped;
    rows->onSelect = [&](ui::TableViewCell& c, IndexPath) { tapped.push_back(c.tag()); };
    EXPECT_EQ(table->cellForRow({1, 0}), rows->cellWithTag(3));
    // Section 0 is 44 + 60 = 104 points high, so the first row of section 1 starts there.
    EXPECT_EQ(table->rectForRow({1, 0}), (Rect{0, 104, 320, 50}));
    // The first argument is the tag, not the row. The table takes up the new height without a
    // reload from here: row 1.0 moves from 104 to 44 and still answers to the same path when
    // tapped.
    rows->setRowHeight(2, 0);
    EXPECT_TRUE(rows->cellWithTag(2)->isHidden());
    EXPECT_EQ(table->rectForRow({1, 0}).minY(), 44);
    h.tap("settings.row.1.0");
    EXPECT_EQ(tapped, std::vector<int>{3});
    // Prepared cells are never handed out for other rows.
    table->reloadData();
    EXPECT_EQ(table->cellForRow({0, 0}), rows->cellWithTag(1));
    EXPECT_EQ(rows->indexPathOfTag(9), std::nullopt);
}

// Writes scroll events down with offsets cut to whole points, and claims to respond to every
// selector so that position changes are delivered too, unlike in Rows.
class ScrollRecorder : public ui::ScrollViewDelegate {
public:
    std::vector<std::string> calls;
    void scrollViewWillBeginDragging(ui::ScrollView&) override { calls.push_back("begin"); }
    void scrollViewDidScroll(ui::ScrollView& s) override {
        calls.push_back("scroll " + std::to_string(int(s.contentOffset().x)) + "," +
                        std::to_string(int(s.contentOffset().y)));
    }
    void scrollViewDidEndDecelerating(ui::ScrollView&) override { calls.push_back("end"); }
    bool respondsToSelector(std::string_view) const override { return true; }
};

// Feeds the three phases of a finger's scroll straight into the view and compares the full
// sequence of callbacks.
TEST(UiScrollView, APersonsScrollIsClampedPagingSettlesOnAPageAndTheDelegateHearsIt) {
    ui::test::Harness h;
    struct Case {
        bool paging;
        ui::Point to;
        std::vector<std::string> calls;
    };
    // Content of 300 by 800 in a 100 by 200 view allows offsets up to 200 and 600, so (-20, 5000)
    // becomes (0, 600). With paging the end of the drag goes to the nearest multiple of the
    // 100-point width: 130 falls back to 100 and 160 goes on to 200, which adds a second scroll
    // entry.
    const Case cases[] = {
        {false, {0, 150}, {"begin", "scroll 0,150", "end"}},
        {false, {-20, 5000}, {"begin", "scroll 0,600", "end"}},
        {true, {130, 0}, {"begin", "scroll 130,0", "scroll 100,0", "end"}},
        {true, {160, 0}, {"begin", "scroll 160,0", "scroll 200,0", "end"}},
    };
    for (const auto& c : cases) {
        auto scroll = std::make_shared<ui::ScrollView>(Rect{0, 0, 100, 200});
        scroll->setTestId("scroller");
        scroll->setContentSize({300, 800});
        scroll->setPagingEnabled(c.paging);
        auto recorder = std::make_shared<ScrollRecorder>();
        scroll->setDelegate(recorder);
        h.window()->addSubview(scroll);
        // Begin repeats the current offset, and without paging End repeats the one just reached.
        // Neither changes the position, so neither leaves a scroll entry.
        scroll->scrollFromUser(scroll->contentOffset(), ui::ScrollPhase::Begin);
        scroll->scrollFromUser(c.to, ui::ScrollPhase::Move);
        scroll->scrollFromUser(c.to, ui::ScrollPhase::End);
        EXPECT_EQ(recorder->calls, c.calls);
        EXPECT_FALSE(scroll->isDragging());
        const auto sc = ui::nodeJson(*scroll)["sc"];
        EXPECT_EQ(sc, (nlohmann::json{{"w", 300},
                                      {"h", 800},
                                      {"x", scroll->contentOffset().x},
                                      {"y", scroll->contentOffset().y},
                                      {"pg", c.paging}}));
        // Every round uses the same test id in the same window, so the finished view is taken out
        // before the next one comes in.
        scroll->removeFromSuperview();
    }
}

// A scroll view shifts its content without changing the subviews' frames, so conversions and hit
// tests have to allow for the offset themselves.
TEST(UiScrollView, SubviewsMoveWithTheOffsetForTouchesAndConversions) {
    ui::test::Harness h;
    auto scroll = std::make_shared<ui::ScrollView>(Rect{0, 100, 320, 200});
    scroll->setContentSize({320, 1000});
    auto inner = std::make_shared<ui::View>(Rect{0, 500, 320, 50});
    scroll->addSubview(inner);
    h.window()->addSubview(scroll);
    scroll->setContentOffset({0, 450});
    // A null target means window coordinates: 500 in the content, less the offset 450, plus the
    // scroll view's own 100, gives 150. The view thus covers 150 to 200 in the window, and the
    // touch at 160 finds it.
    EXPECT_EQ(inner->convert(ui::Point{0, 0}, nullptr), (ui::Point{0, 150}));
    EXPECT_EQ(h.window()->hitTest({10, 160}), inner);
}

}  // namespace
