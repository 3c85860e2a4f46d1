// The table view at 100 and 100,000 rows: building it, scrolling it a screen at a time and making
// the renderer's snapshot of the window. Only the rows on screen and a small margin are cells, so
// both sizes should cost the same; the counters say how many cells exist and how many heap bytes
// the table holds once built (the table's own data, not the data source's).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/CountedHeap.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/test/Harness.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/NodeJson.h"

namespace {

// Serves as both data source and delegate, and its only state is the row count, so going from 100
// to 100,000 rows adds no data on this side.
class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit Rows(int count) : count_(count) {}
    int numberOfRows(ui::TableView&, int) override { return count_; }
    // Relies on the cell registered under "row" having a label as the first subview of its content
    // view: the cast is unchecked, so a change to the factory in Table must be matched here. The
    // text is set on each call because a dequeued cell may still show another row.
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override {
        auto cell = table.dequeue("row", indexPath);
        std::static_pointer_cast<ui::Label>(cell->contentView()->subviews().front())
            ->setText("Row " + std::to_string(indexPath.row));
        return cell;
    }

private:
    int count_;
};

// Keeps the data source and the table alive together, and ties the table's place in the harness
// window to its own lifetime.
struct Table {
    std::shared_ptr<Rows> rows;
    std::shared_ptr<ui::TableView> table;

    // The cell factory, data source and delegate are all set before reloadData(), whose cells come
    // from them.
    Table(ui::test::Harness& harness, int count) : rows(std::make_shared<Rows>(count)) {
        table = std::make_shared<ui::TableView>(harness.window()->bounds());
        table->setTestId("table");
        table->registerCell("row", [] {
            auto cell = std::make_shared<ui::TableViewCell>();
            cell->contentView()->addSubview(std::make_shared<ui::Label>(ui::Rect{15, 0, 290, 44}));
            return cell;
        });
        table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(rows));
        table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(rows));
        harness.window()->addSubview(table);
        table->reloadData();
    }
    // The window outlives this object, so without the removal each pass of BM_TableBuild would
    // leave one more table in it.
    ~Table() { table->removeFromSuperview(); }
};

void BM_TableBuild(benchmark::State& state) {
    ui::test::Harness harness;
    const int count = static_cast<int>(state.range(0));
    long long held = 0;
    std::size_t cells = 0;
    for (auto _ : state) {
        const long long before = countedheap::heapBytes.load();
        Table t(harness, count);
        // Read while `t` is still alive, so this is what the built table holds, not what building
        // it allocated in passing. `t` is destroyed at the end of the pass, inside the timed loop,
        // so the time covers teardown as well.
        held = countedheap::heapBytes.load() - before;
        cells = t.table->cellCount();
    }
    state.counters["cells"] = static_cast<double>(cells);
    state.counters["heldBytes"] = static_cast<double>(held);
}

void BM_TableScroll(benchmark::State& state) {
    ui::test::Harness harness;
    const int count = static_cast<int>(state.range(0));
    Table t(harness, count);
    const double screen = harness.window()->bounds().size.height;
    const double most = t.table->maximumContentOffset().y;
    double y = 0;
    for (auto _ : state) {
        // Goes back to the top once another screen would pass the end. With a screen of 500 and a
        // largest offset of 1200, y runs 500, 1000, then 0, since 1500 is too far.
        y = y + screen > most ? 0 : y + screen;
        t.table->scrollFromUser({0, y}, ui::ScrollPhase::Move);
    }
    state.counters["cells"] = static_cast<double>(t.table->cellCount());
}

void BM_TableSnapshot(benchmark::State& state) {
    ui::test::Harness harness;
    Table t(harness, static_cast<int>(state.range(0)));
    // Moves to the middle for rows 44 points high: 2200 for 100 rows, 2,200,000 for 100,000. Done
    // once, before timing starts.
    t.table->scrollFromUser({0, 44 * (state.range(0) / 2.0)}, ui::ScrollPhase::Move);
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto text = ui::windowsJson().dump();
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["jsonBytes"] = static_cast<double>(bytes);
}

}  // namespace

BENCHMARK(BM_TableBuild)->Arg(100)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableScroll)->Arg(100)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableSnapshot)->Arg(100)->Arg(100'000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
