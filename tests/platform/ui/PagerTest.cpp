/*
 * Drives two paged containers, one that asks for the neighbours of a page and one that asks for
 * pages by tab index. A single fake, Numbers, is data source and delegate to both, and it and its
 * pages write to one shared log. The tests scroll, tap or call the pager, let the harness settle,
 * and compare the log to prove which pages were made, which appeared and in what order. Since
 * pages hold a reference to that log, Numbers has to be declared before the harness and so be
 * destroyed after it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/lists/PageViewController.h"
#include "platform/ui/lists/TabPagerViewController.h"
#include "platform/ui/test/Harness.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace {

// A page that records its appearance calls into a shared log.
class Page : public ui::ViewController {
public:
    Page(int number, std::vector<std::string>& log) : number(number), log_(log) {}
    void viewDidAppear(bool) override { log_.push_back("appear " + std::to_string(number)); }
    void viewDidDisappear(bool) override { log_.push_back("disappear " + std::to_string(number)); }
    const int number;

private:
    // A reference, not a copy: the log's owner must outlive the page.
    std::vector<std::string>& log_;
};

// Pages 0..count-1, made when asked for (the log says so).
class Numbers : public ui::PageViewControllerDataSource,
                public ui::PageViewControllerDelegate,
                public ui::TabPagerDataSource,
                public ui::TabPagerDelegate {
public:
    int count = 4;
    // Handed out as the default page without a range check, so a test can offer an index that does
    // not exist.
    int start = 0;
    // Declared before the list of pages, so that on destruction the pages go first, while the log
    // they refer to is still there.
    std::vector<std::string> log;
    std::vector<std::shared_ptr<Page>> made;

    // Returns the page made earlier for this number, so "make" is logged once per page until the
    // made list is cleared. Tests can therefore call it to compare pages without adding to the
    // log.
    std::shared_ptr<Page> page(int number) {
        for (const auto& p : made) {
            if (p->number == number) return p;
        }
        log.push_back("make " + std::to_string(number));
        return made.emplace_back(std::make_shared<Page>(number, log));
    }
    std::shared_ptr<ui::ViewController> pageBefore(ui::PageViewController&,
                                                   const std::shared_ptr<ui::ViewController>& of) override {
        // The cast is unchecked. It holds because the pages given to the pager all come from
        // page().
        const int number = std::static_pointer_cast<Page>(of)->number;
        // Null marks the end of the sequence: nothing comes before page 0, and likewise nothing
        // after count - 1.
        return number > 0 ? page(number - 1) : nullptr;
    }
    std::shared_ptr<ui::ViewController> pageAfter(ui::PageViewController&,
                                                  const std::shared_ptr<ui::ViewController>& of) override {
        const int number = std::static_pointer_cast<Page>(of)->number;
        return number + 1 < count ? page(number + 1) : nullptr;
    }
    void willTransition(ui::PageViewController&,
                        const std::shared_ptr<ui::ViewController>& pending) override {
        log.push_back("will " + std::to_string(std::static_pointer_cast<Page>(pending)->number));
    }
    void didFinish(ui::PageViewController&, bool finished,
                   const std::shared_ptr<ui::ViewController>& previous, bool completed) override {
        // The word "completed" is added only when both flags are true, so a turn that was broken
        // off reads differently in the log.
        log.push_back("finished " + std::to_string(std::static_pointer_cast<Page>(previous)->number) +
                      (finished && completed ? " completed" : ""));
    }

    int numberOfTabs(ui::TabPagerViewController&) override { return count; }
    std::string titleForTab(ui::TabPagerViewController&, int index) override {
        return "Tab " + std::to_string(index);
    }
    std::shared_ptr<ui::ViewController> pageAt(ui::TabPagerViewController&, int index) override {
        return page(index);
    }
    int defaultPage(ui::TabPagerViewController&) override { return start; }
    void didScrollToPage(ui::TabPagerViewController&, int index) override {
        log.push_back("page " + std::to_string(index));
    }
    // Says yes to every name, so a caller that asks first will find the optional methods
    // available.
    bool respondsToSelector(std::string_view) const override { return true; }
};

TEST(UiPageViewController, ASwipeToANeighbourMakesItTheCurrentPage) {
    auto numbers = std::make_shared<Numbers>();  // outlives the harness, which ends the pages
    ui::test::Harness h;
    auto pager = std::make_shared<ui::PageViewController>();
    pager->setDataSource(std::static_pointer_cast<ui::PageViewControllerDataSource>(numbers));
    pager->setDelegate(std::static_pointer_cast<ui::PageViewControllerDelegate>(numbers));
    bool shown = false;
    pager->setPage(numbers->page(1), ui::PageDirection::Forward, false,
                   [&](bool finished) { shown = finished; });
    h.window()->setRootViewController(pager);
    h.settle();
    EXPECT_TRUE(shown);
    // Only the current page appears: its neighbours are frozen copies.
    EXPECT_EQ(numbers->log, (std::vector<std::string>{"make 1", "make 0", "make 2", "appear 1"}));
    auto strip = h.viewAs<ui::ScrollView>("pageView.pages");
    // Three slots of 375, for pages 0, 1 and 2. The offset of 375 puts the middle one, page 1, in
    // view.
    EXPECT_EQ(strip->contentSize().width, 3 * 375);
    EXPECT_EQ(strip->contentOffset().x, 375);

    numbers->log.clear();
    // Stops at 600, which is 1.6 pages along and nearer to slot 2 than to slot 1, so the strip
    // settles on page 2.
    h.scroll("pageView.pages", {375 * 1.6, 0});
    EXPECT_EQ(pager->currentPage(), numbers->page(2));
    EXPECT_EQ(numbers->log, (std::vector<std::string>{"will 2", "make 3", "disappear 1", "appear 2",
                                                      "finished 1 completed"}));
    // The strip now holds 1, 2, 3 with 2 in the middle.
    EXPECT_EQ(strip->contentOffset().x, 375);
    // The strip was rebuilt around page 2. Page 0 has dropped out of it, though the fake still
    // keeps that page in its list.
    EXPECT_EQ(pager->children().size(), 3u);

    // A swipe that springs back changes nothing.
    numbers->log.clear();
    // Stops at 487.5, or 1.3 pages, which is nearer to the middle slot. The log stays empty, so
    // not even willTransition is sent.
    h.scroll("pageView.pages", {375 * 1.3, 0});
    EXPECT_EQ(pager->currentPage(), numbers->page(2));
    EXPECT_TRUE(numbers->log.empty());

    // From code, animated: the completion waits for the slide.
    shown = false;
    pager->setPage(numbers->page(0), ui::PageDirection::Reverse, true,
                   [&](bool finished) { shown = finished; });
    // The two checks, at 0.29 and 0.31 seconds, bracket the end of the slide.
    h.advance(0.29);
    EXPECT_FALSE(shown);
    h.advance(0.02);
    EXPECT_TRUE(shown);
    // Page 0 has nothing before it, so it sits in the first slot and not in the middle one.
    EXPECT_EQ(strip->contentOffset().x, 0);
}

// A ready tab pager on a settled window. Members are destroyed in reverse order, so the pager
// reference goes first, then the harness, and last the numbers that the pages write to.
struct TabPager {
    std::shared_ptr<Numbers> numbers = std::make_shared<Numbers>();  // outlives the harness
    ui::test::Harness harness;
    std::shared_ptr<ui::TabPagerViewController> pager = std::make_shared<ui::TabPagerViewController>();

    explicit TabPager(int start, int count = 4) {
        // Start and count are set before the pager gets its data source, so whatever it reads
        // first is already the test's own data.
        numbers->start = start;
        numbers->count = count;
        pager->setDelegate(std::static_pointer_cast<ui::TabPagerDelegate>(numbers));
        pager->setDataSource(std::static_pointer_cast<ui::TabPagerDataSource>(numbers));
        harness.window()->setRootViewController(pager);
        harness.settle();
    }
};

TEST(UiTabPager, StartsOnTheDefaultPageAndMakesPagesAsTheyComeNear) {
    // Pairs of offered default page and page shown. With four tabs, 9 and -1 are out of range and
    // both fall back to 0; 9 is not clamped to the last tab.
    const std::pair<int, int> cases[] = {{2, 2}, {0, 0}, {9, 0}, {-1, 0}};
    for (const auto& [start, shown] : cases) {
        SCOPED_TRACE(start);
        TabPager t(start);
        EXPECT_EQ(t.pager->selectedIndex(), shown);
        EXPECT_EQ(t.pager->tabTitles(), (std::vector<std::string>{"Tab 0", "Tab 1", "Tab 2", "Tab 3"}));
        EXPECT_EQ(t.harness.viewAs<ui::ScrollView>("tabPager.pages")->contentOffset().x, 375 * shown);
        // Only the shown page and its direct neighbours are loaded. For page 2 that is 1, 2 and 3;
        // for page 0 it is 0 and 1.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(t.pager->pageIfLoaded(i) != nullptr, std::abs(i - shown) <= 1) << i;
        EXPECT_EQ(t.harness.view("tabPager.indicator")->frame().minX(),
                  t.harness.view("tabPager.tab." + std::to_string(shown))->frame().minX());
    }
}

TEST(UiTabPager, SwipesAndTabTapsSettleOnAPageAndTellTheDelegate) {
    TabPager t(0);
    t.numbers->log.clear();
    // Stops at 262.5, or 0.7 of a page, and settles on page 1. Page 2 is then a neighbour and is
    // made before the appearance calls.
    t.harness.scroll("tabPager.pages", {375 * 0.7, 0});
    EXPECT_EQ(t.pager->selectedIndex(), 1);
    EXPECT_EQ(t.numbers->log, (std::vector<std::string>{"make 2", "disappear 0", "appear 1", "page 1"}));
    EXPECT_EQ(t.harness.view("tabPager.tab.1")->alpha(), 1);
    EXPECT_EQ(t.harness.view("tabPager.tab.0")->alpha(), 0.6);

    t.numbers->log.clear();
    // Jumps over page 2, which gets no appearance calls. Only page 3 is new, and with four tabs
    // there is no page 4 to make.
    t.harness.tap("tabPager.tab.3");
    EXPECT_EQ(t.pager->selectedIndex(), 3);
    EXPECT_EQ(t.numbers->log, (std::vector<std::string>{"make 3", "disappear 1", "appear 3", "page 3"}));
    EXPECT_EQ(t.harness.viewAs<ui::ScrollView>("tabPager.pages")->contentOffset().x, 3 * 375);

    // New data: every page is asked for again; titles alone leave the pages.
    t.numbers->count = 2;
    // Without this the fake would hand back its old pages, and the "make" entries could not show
    // that they were asked for again.
    t.numbers->made.clear();
    t.numbers->log.clear();
    t.pager->reloadData();
    EXPECT_EQ(t.pager->numberOfTabs(), 2);
    EXPECT_EQ(t.pager->selectedIndex(), 0);
    // Page 3 no longer exists among two tabs, so it disappears first and the selection lands on 0.
    // There is no "page 0" entry: a reload does not report a scroll to the delegate.
    EXPECT_EQ(t.numbers->log, (std::vector<std::string>{"disappear 3", "make 0", "make 1", "appear 0"}));
    // Holding this pointer keeps the page alive, so a newly made page could not pass the
    // comparison by reusing its address.
    auto first = t.pager->pageIfLoaded(0);
    t.pager->reloadTabs();
    EXPECT_EQ(t.pager->pageIfLoaded(0), first);
}

TEST(UiTabPager, ANewWidthTakesTheNeighboursCopiesAgainAtThatWidth) {
    TabPager t(1);
    const auto strip = t.harness.viewAs<ui::ScrollView>("tabPager.pages");
    // Each page of the strip, the copies of the neighbours included, shows at the strip's width only.
    const auto pagesAt = [&](double width) {
        // Three of the four pages, as page 3 is not next to page 1. A failed assertion here leaves
        // the lambda only, not the whole test.
        ASSERT_EQ(strip->subviews().size(), 3u);
        for (const auto& page : strip->subviews()) {
            EXPECT_EQ(page->frame().size.width, width);
            // The neighbours are image views, which is how they are told from the current page's
            // live view. The image itself must have the new width, since a copy taken at the old
            // one would no longer match its frame.
            if (const auto copy = std::dynamic_pointer_cast<ui::ImageView>(page)) {
                EXPECT_EQ(copy->image().size().width, width);
                EXPECT_TRUE(copy->clipsToBounds());
            }
        }
        // Holds only while page 1 is selected, whose offset is one page width.
        EXPECT_EQ(strip->contentOffset().x, width);
    };
    pagesAt(375);
    t.pager->view()->setFrame({0, 0, 300, 600});
    t.harness.settle();
    pagesAt(300);
    EXPECT_EQ(t.pager->selectedIndex(), 1);
}

TEST(UiTabPager, TabsThatDoNotFitScrollAndTheSelectedOneIsBroughtWholeIntoView) {
    // Eight tabs as wide as their titles need, more than the 375 points of the bar.
    TabPager t(7, 8);
    const auto bar = t.harness.viewAs<ui::ScrollView>("tabPager.tabs");
    // If the tabs fitted, there would be nothing to scroll and the checks below would prove
    // nothing.
    ASSERT_GT(bar->contentSize().width, bar->bounds().size.width);
    // Compares in content coordinates: the visible span runs from the bar's offset to that offset
    // plus its width, and both edges of the tab must lie inside it.
    const auto wholeInView = [&](int tab) {
        const ui::Rect frame = t.harness.view("tabPager.tab." + std::to_string(tab))->frame();
        return frame.minX() >= bar->contentOffset().x &&
               frame.maxX() <= bar->contentOffset().x + bar->bounds().size.width;
    };
    EXPECT_TRUE(wholeInView(7)) << "the first page's tab, at the far end";
    EXPECT_EQ(bar->contentOffset().x, bar->maximumContentOffset().x);

    // However the tab is chosen, and when the bar narrows, it shows whole.
    const auto swipeTo = [&](int page) { t.harness.scroll("tabPager.pages", {375.0 * page, 0}); };
    const struct {
        const char* how;
        std::function<void()> choose;
        int tab;
    } cases[] = {
        {"from code", [&] { t.pager->selectPage(0, false); }, 0},
        {"by a swipe of the pages", [&] { swipeTo(4); }, 4},
        {"by a tap on a tab cut by the bar's edge", [&] { t.harness.tap("tabPager.tab.5"); }, 5},
        {"by a swipe back to a tab cut by the other edge", [&] { swipeTo(0); }, 0},
        {"and when the bar narrows",
         [&] {
             t.pager->selectPage(4, false);
             t.pager->view()->setFrame({0, 0, 200, 600});
         },
         4},
    };
    // The cases share one pager and run in this order. Each starts from the bar position that the
    // one before left behind, which is what puts the wanted tab at or past an edge.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        c.choose();
        t.harness.settle();
        EXPECT_EQ(t.pager->selectedIndex(), c.tab);
        EXPECT_TRUE(wholeInView(c.tab)) << bar->contentOffset().x;
    }

    // A person's scroll of the bar stays where it was left.
    t.harness.scroll("tabPager.tabs", {bar->maximumContentOffset().x, 0});
    t.harness.settle();
    EXPECT_EQ(bar->contentOffset().x, bar->maximumContentOffset().x);
    EXPECT_FALSE(wholeInView(4));
}

TEST(UiTabPager, StyleAttributesByName) {
    // Starts on tab 1 so that tab 0 is unselected and shows the title alpha, which is 0.6 when
    // nothing sets it.
    TabPager t(1);
    t.pager->setStyleAttribute("tabTitleAlpha", 0.5);
    t.pager->setStyleAttribute("indicatorLineHeight", 5.0);
    t.pager->setStyleAttribute("tabTitleFont", ui::Font{"Quicksand-Bold", 25});
    t.pager->setStyleAttribute("indicatorColor", ui::Color::rgb255(255, 0, 0));
    EXPECT_EQ(t.harness.view("tabPager.tab.0")->alpha(), 0.5);
    const auto indicator = t.harness.view("tabPager.indicator");
    EXPECT_EQ(indicator->frame().size.height, 5);
    // The line stays on the bottom edge at 44, so a height of 5 puts its top at 39.
    EXPECT_EQ(indicator->frame().maxY(), 44);
    EXPECT_EQ(indicator->backgroundColor(), ui::Color::rgb255(255, 0, 0));
    // A known name with a value of the wrong type throws the same exception as an unknown name.
    EXPECT_THROW(t.pager->setStyleAttribute("tabTitleAlpha", ui::Color::white()), std::invalid_argument);
    EXPECT_THROW(t.pager->setStyleAttribute("nosuch", 1.0), std::invalid_argument);
}

}  // namespace
