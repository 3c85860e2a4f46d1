/*
 * Builds three scenes around views that ask for their content: a long table, a mosaic grid and a
 * tab pager. In each, a source object answers how many entries there are and supplies a cell or
 * page for an index, and the same object also serves as the delegate of the view or its layout.
 * The build functions connect the two, put the source in the scene's keepAlive list and register
 * script values that read the view's state at the moment they are printed. Selections and page
 * changes go to the shared log instead.
 */
#include <string>

#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/TabPagerViewController.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/runtime/Script.h"
#include "platform/ui/views/Label.h"
#include "tools/ui-demo/Scene.h"

namespace uidemo {

namespace {

constexpr int kTableRows = 2000;
// Three groups of five, so the grid has both even and odd groups; the big items come out as 0, 9
// and 10.
constexpr int kMosaicItems = 15;

std::shared_ptr<ui::Label> filledLabel(const std::string& text, ui::Size size) {
    // Leaves 15 points free on the left and right: in a 320-wide parent the label runs from 15 to
    // 305. The flexible width and height let it follow when the parent is resized after this call.
    auto label = std::make_shared<ui::Label>(ui::Rect{15, 0, size.width - 30, size.height});
    label->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    label->setText(text);
    return label;
}

// "Row N" cells; a selection is logged as "select N".
class RowList : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit RowList(std::shared_ptr<SceneLog> log) : log_(std::move(log)) {}

    int numberOfRows(ui::TableView&, int) override { return kTableRows; }
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override {
        auto cell = table.dequeue("row", indexPath);
        // Counts on the label being the first subview of the content view, as the factory in
        // buildTable2000Scene puts it there; the cast is unchecked. A dequeued cell may still show
        // another row, so whatever differs by row must be set here each time.
        auto label = std::static_pointer_cast<ui::Label>(cell->contentView()->subviews().front());
        label->setText("Row " + std::to_string(indexPath.row));
        cell->setAccessory(ui::CellAccessory::DisclosureIndicator);
        return cell;
    }
    void didSelectRow(ui::TableView&, ui::IndexPath indexPath) override {
        log_->add("select " + std::to_string(indexPath.row));
    }
    bool respondsToSelector(std::string_view selector) const override {
        // Reports the one optional call this class handles. A further delegate method needs its
        // selector added here as well as its override.
        return selector == "tableView:didSelectRowAtIndexPath:";
    }

private:
    std::shared_ptr<SceneLog> log_;
};

// Items in groups of five: the first of an even group and the last of an odd one are big.
class MosaicItems : public ui::CollectionViewDataSource, public ui::MosaicLayoutDelegate {
public:
    int numberOfItems(ui::CollectionView&, int) override { return kMosaicItems; }
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView& grid,
                                                        ui::IndexPath indexPath) override {
        auto cell = grid.dequeue("item", indexPath);
        cell->setBackgroundColor(ui::Color::rgb255(200, 60, 60));
        auto& content = cell->contentView();
        // The registered factory makes bare cells, so the label is added the first time a cell
        // passes through here. The check keeps a reused cell from collecting a second label over
        // the first.
        if (content->subviews().empty()) content->addSubview(filledLabel("", content->frame().size));
        std::static_pointer_cast<ui::Label>(content->subviews().front())
            ->setText(std::to_string(indexPath.row));
        return cell;
    }
    ui::MosaicCellSize sizeForItem(ui::CollectionView&, ui::MosaicLayout&, ui::IndexPath indexPath) override {
        const int row = indexPath.row;
        // Row 9 is in group 9 / 5 = 1, which is odd, and 9 % 5 is 4, so it is big. Row 4 is also
        // last in its group, but group 0 is even and only its row 0 is big.
        const bool big = (row / 5) % 2 == 0 ? row % 5 == 0 : row % 5 == 4;
        return big ? ui::MosaicCellSize::Big : ui::MosaicCellSize::Small;
    }
};

// Six coloured pages titled One to Six; the pager's settling is logged as "page N".
class ColourPages : public ui::TabPagerDataSource, public ui::TabPagerDelegate {
public:
    explicit ColourPages(std::shared_ptr<SceneLog> log) : log_(std::move(log)) {}

    // The number of tabs follows kTitles, and the same index picks the page's colour, so the
    // colours in pageAt need at least as many entries as there are titles.
    int numberOfTabs(ui::TabPagerViewController&) override { return static_cast<int>(std::size(kTitles)); }
    std::string titleForTab(ui::TabPagerViewController&, int index) override { return kTitles[index]; }
    // Makes a new controller on each call and keeps none. Test ids count from 0, so the page
    // titled Three is pager.page.2.
    std::shared_ptr<ui::ViewController> pageAt(ui::TabPagerViewController&, int index) override {
        auto page = std::make_shared<ui::ViewController>();
        auto& view = *page->view();
        view.setTestId(std::string("pager.page.") + std::to_string(index));
        const ui::Color colours[] = {ui::Color::rgb255(230, 80, 80),  ui::Color::rgb255(80, 180, 90),
                                     ui::Color::rgb255(70, 110, 220), ui::Color::rgb255(240, 170, 40),
                                     ui::Color::rgb255(150, 90, 200), ui::Color::rgb255(60, 170, 180)};
        view.setBackgroundColor(colours[index]);
        view.addSubview(filledLabel(kTitles[index], view.frame().size));
        return page;
    }
    void didScrollToPage(ui::TabPagerViewController&, int index) override {
        log_->add("page " + std::to_string(index));
    }
    bool respondsToSelector(std::string_view selector) const override {
        return selector == "tabPager:didScrollToPage:";
    }

private:
    static constexpr const char* kTitles[] = {"One", "Two", "Three", "Four", "Five", "Six"};
    std::shared_ptr<SceneLog> log_;
};

}  // namespace

void buildTable2000Scene(SceneContext& scene) {
    const auto& window = scene.runtime.window();
    auto table = std::make_shared<ui::TableView>(ui::Screen::main().applicationFrame());
    table->setTestId("table");
    table->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    // Gives each new cell the empty label that cellForRow later fills in. The name "row" must
    // match the one passed to dequeue.
    table->registerCell("row", [] {
        auto cell = std::make_shared<ui::TableViewCell>();
        cell->contentView()->addSubview(filledLabel("", cell->frame().size));
        return cell;
    });
    auto rows = std::make_shared<RowList>(scene.log);
    // One object plays both roles; each cast gives a pointer to one of its bases that shares
    // ownership with rows.
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(rows));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(rows));
    scene.keepAlive.push_back(rows);
    window->addSubview(table);
    std::weak_ptr<ui::TableView> weak = table;
    scene.script.registerValue("table.cellCount",
                               [weak] { return std::to_string(weak.lock()->cellCount()); });
    scene.script.registerValue("table.firstVisibleRow", [weak] {
        // The result can be empty, when no row is visible, and then prints as "none".
        auto first = weak.lock()->firstVisibleRow();
        return first ? std::to_string(first->row) : std::string("none");
    });
    scene.script.registerValue("table.offset", [weak] {
        const ui::Point offset = weak.lock()->contentOffset();
        return ui::Script::formatNumber(offset.x) + "," + ui::Script::formatNumber(offset.y);
    });
}

void buildMosaicScene(SceneContext& scene) {
    const auto& window = scene.runtime.window();
    auto layout = std::make_shared<ui::MosaicLayout>();
    layout->columns = 2;
    layout->sectionInset = {0, 30, 0, 30};
    layout->spacing = 30;
    auto grid = std::make_shared<ui::CollectionView>(ui::Screen::main().applicationFrame(), layout);
    grid->setTestId("grid");
    grid->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    grid->setBackgroundColor(ui::Color::white());
    grid->registerCell("item", [] { return std::make_shared<ui::CollectionViewCell>(); });
    auto items = std::make_shared<MosaicItems>();
    layout->setDelegate(std::static_pointer_cast<ui::MosaicLayoutDelegate>(items));
    grid->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(items));
    scene.keepAlive.push_back(items);
    window->addSubview(grid);
    std::weak_ptr<ui::CollectionView> weakGrid = grid;
    // Asks the layout for each size instead of repeating the rule in MosaicItems, so the printed
    // list shows what the layout works with. Items are joined by commas without spaces; the sizes
    // from MosaicItems give "0,9,10". The layout is captured strongly, the grid only weakly.
    scene.script.registerValue("grid.bigItems", [weakGrid, layout] {
        std::string list;
        const auto grid = weakGrid.lock();
        for (int i = 0; i < grid->numberOfItems(0); ++i) {
            if (layout->sizeOfItem({0, i}) != ui::MosaicCellSize::Big) continue;
            list += (list.empty() ? "" : ",") + std::to_string(i);
        }
        return list;
    });
    scene.script.registerValue("grid.cellCount",
                               [weakGrid] { return std::to_string(weakGrid.lock()->cellCount()); });
}

void buildPagerScene(SceneContext& scene) {
    auto pager = std::make_shared<ui::TabPagerViewController>();
    auto pages = std::make_shared<ColourPages>(scene.log);
    pager->setStyleAttribute("indicatorColor", ui::Color::rgb255(220, 40, 40));
    pager->setStyleAttribute("indicatorLineHeight", 3.0);
    pager->setDelegate(std::static_pointer_cast<ui::TabPagerDelegate>(pages));
    pager->setDataSource(std::static_pointer_cast<ui::TabPagerDataSource>(pages));
    scene.keepAlive.push_back(pages);
    // The pager is a view controller, so it becomes the window's root instead of being added as a
    // subview like the table and the grid.
    scene.runtime.window()->setRootViewController(pager);
    std::weak_ptr<ui::TabPagerViewController> weak = pager;
    scene.script.registerValue("pager.page", [weak] { return std::to_string(weak.lock()->selectedIndex()); });
}

}  // namespace uidemo
