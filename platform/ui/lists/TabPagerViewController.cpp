/*
 * Keeps three things in step: the selected index, the bar of tabs and the strip of pages. Swipes
 * and taps arrive in settled(), which may tell the delegate, while code comes in through
 * selectPage(). Both store the selection, drop the frozen copies, have loadPagesAround() fill the
 * strip and then have updateTabs() push selection and style into the bar. reloadData() starts all
 * of it afresh from the data source and also runs at the end of loadView(), so a data source may
 * be set before there is a view.
 */
#include "platform/ui/lists/TabPagerViewController.h"

#include <algorithm>
#include <stdexcept>

#include "platform/ui/app/Device.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/resources/TextMetrics.h"

namespace ui {

// The bar of tabs: buttons as wide as an equal share of the bar, or as their title needs, and the
// indicator under the selected one. It scrolls sideways when the tabs do not fit; the selected tab is
// brought whole into view when it is chosen and when the bar gets a new width, and otherwise stays
// where a person scrolled the bar.
class TabBar : public ScrollView {
public:
    using ScrollView::ScrollView;

    std::vector<std::shared_ptr<Button>> tabs;
    std::shared_ptr<View> indicator = std::make_shared<View>();
    // This and the style are overwritten by the pager's updateTabs() before it lays the bar out,
    // so values set elsewhere do not last.
    int selected = 0;
    TabPagerStyle style;

    // Scrolls the bar no further than it takes for the selected tab to show whole (its start, when it
    // is wider than the bar).
    void showSelected(bool animated) {
        // With no tabs the selection is still 0, which is no valid position.
        if (selected < 0 || static_cast<std::size_t>(selected) >= tabs.size()) return;
        const Rect tab = tabs[static_cast<std::size_t>(selected)]->frame();
        const double width = frame().size.width;
        double x = contentOffset().x;
        // The end is brought in first and the start second, so the start wins. In a bar 320 wide
        // at offset 0, a tab from 300 to 400 scrolls it to 80; a tab from 300 to 700 first asks
        // for 380 and then falls back to its start at 300.
        if (tab.maxX() > x + width) x = tab.maxX() - width;
        if (tab.minX() < x) x = tab.minX();
        x = std::clamp(x, 0.0, maximumContentOffset().x);
        setContentOffset({x, 0}, animated);
    }

    void layoutSubviews() override {
        ScrollView::layoutSubviews();
        const Size size = frame().size;
        const double share = tabs.empty() ? 0 : size.width / static_cast<double>(tabs.size());
        double x = 0;
        for (std::size_t i = 0; i < tabs.size(); ++i) {
            const auto& tab = tabs[i];
            const bool isSelected = static_cast<int>(i) == selected;
            const Font& font = isSelected ? style.selectedTabTitleFont : style.tabTitleFont;
            tab->titleLabel().setFont(font);
            tab->setTitleColor(isSelected ? style.selectedTabTitleColor : style.tabTitleColor);
            tab->setAlpha(isSelected ? 1 : style.tabTitleAlpha);
            tab->setSelected(isSelected);
            // Four tabs in a bar 320 wide have a share of 80. A title 70 wide needs 70 + 2 * 12 =
            // 94, so its tab gets 94 and the row outgrows the bar, which makes it scroll.
            const double width = std::max(
                share, TextMetrics::width(tab->title(), font) + 2 * TabPagerViewController::kTabTitlePadding);
            tab->setFrame({x, 0, width, size.height});
            x += width;
        }
        setContentSize({x, size.height});
        indicator->setBackgroundColor(style.indicatorColor);
        if (selected >= 0 && static_cast<std::size_t>(selected) < tabs.size()) {
            // Reads the frame the loop above has just set, so the indicator has to be placed after
            // the tabs.
            const Rect under = tabs[static_cast<std::size_t>(selected)]->frame();
            indicator->setHidden(false);
            indicator->setFrame({under.minX(), size.height - style.indicatorLineHeight, under.size.width,
                                 style.indicatorLineHeight});
        } else {
            indicator->setHidden(true);
        }
        // Layout also runs when the width is the same; scrolling to the selected tab each time
        // would undo a person's own scrolling of the bar.
        if (size.width != laidOutWidth_) {
            laidOutWidth_ = size.width;
            showSelected(false);
        }
    }

private:
    // The width at the last scroll to the selected tab. No real width is -1, so the first layout
    // counts as a new width.
    double laidOutWidth_ = -1;
};

void TabPagerViewController::loadView() {
    auto root = std::make_shared<View>(Screen::main().bounds());
    root->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    tabBar_ = std::make_shared<TabBar>();
    tabBar_->setTestId("tabPager.tabs");
    tabBar_->indicator->setTestId("tabPager.indicator");
    // Added before there are tabs: reloadTabs() relies on the indicator being the last subview.
    tabBar_->addSubview(tabBar_->indicator);
    tabBar_->setBackgroundColor(style_.tabBarBackgroundColor);
    root->addSubview(tabBar_);
    tabBar_->pin(Edge::Top);
    tabBar_->pin(Edge::Leading);
    tabBar_->pin(Edge::Trailing);
    // The constraint is kept so that updateTabs() can change the height when the style changes.
    tabBarHeight_ = tabBar_->pin(Edge::Height, style_.tabBarHeight);

    strip_ = std::make_shared<PageStrip>();
    strip_->setTestId("tabPager.pages");
    // The pager owns the strip and the strip owns these callbacks, so a strong reference to the
    // pager in them would keep both alive for good.
    std::weak_ptr<ViewController> weak = weak_from_this();
    strip_->onSettle = [weak](int index) {
        if (auto self = std::static_pointer_cast<TabPagerViewController>(weak.lock())) self->settled(index);
    };
    // Pages come in as a person drags towards them.
    strip_->onScroll = [weak] {
        auto self = std::static_pointer_cast<TabPagerViewController>(weak.lock());
        // Scrolls set from code are skipped, since selectPage(), settled() and reloadData() load
        // the pages they need themselves.
        if (!self || !self->strip_->isDragging()) return;
        self->loadPagesAround(self->strip_->currentPage());
    };
    // The neighbours' copies were taken at the old width.
    strip_->onResize = [weak] {
        auto self = std::static_pointer_cast<TabPagerViewController>(weak.lock());
        if (!self) return;
        self->copies_.clear();
        self->loadPagesAround(self->selected_);
    };
    root->addSubview(strip_);
    strip_->pin(Edge::Top, tabBar_, Edge::Bottom);
    strip_->pin(Edge::Leading);
    strip_->pin(Edge::Trailing);
    strip_->pin(Edge::Bottom);
    setView(root);
    // Needs both the bar and the strip, so it comes after they are built.
    reloadData();
}

void TabPagerViewController::setDataSource(platform::WeakDelegate<TabPagerDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    // Without a view the data source is asked nothing yet; loadView() does it later.
    if (isViewLoaded()) reloadData();
}

void TabPagerViewController::reloadTabs() {
    titles_.clear();
    if (auto dataSource = dataSource_.lock()) {
        const int count = std::max(0, dataSource->numberOfTabs(*this));
        for (int i = 0; i < count; ++i) titles_.push_back(dataSource->titleForTab(*this, i));
    }
    // Titles can be read before the view exists; the buttons are then made when loadView()
    // reloads.
    if (!tabBar_) return;
    for (const auto& tab : tabBar_->tabs) tab->removeFromSuperview();
    tabBar_->tabs.clear();
    std::weak_ptr<ViewController> weak = weak_from_this();
    for (std::size_t i = 0; i < titles_.size(); ++i) {
        auto tab = std::make_shared<Button>();
        tab->setTestId("tabPager.tab." + std::to_string(i));
        tab->setTitle(titles_[i]);
        tab->addTarget(TouchUpInside, [weak, index = static_cast<int>(i)](Control&) {
            auto self = std::static_pointer_cast<TabPagerViewController>(weak.lock());
            if (!self) return;
            // Puts the page's real view in the strip before the strip starts to move there. The
            // lock above keeps the pager alive for the next line even if the delegate lets go of
            // it.
            self->settled(index);
            self->strip_->showPage(index, true);
        });
        // Goes in just below the indicator, which stays last and is drawn over the tabs. With only
        // the indicator present the first tab goes to place 0, the second to place 1.
        tabBar_->insertSubview(tab, tabBar_->subviews().size() - 1);
        tabBar_->tabs.push_back(std::move(tab));
    }
    updateTabs(false);
}

void TabPagerViewController::reloadData() {
    assertMainThread();
    for (const auto& page : pages_) {
        if (!page) continue;
        // Containment order: the page hears that it is leaving, its view goes, then the parent
        // link is cut. A page whose view was never loaded is not made to load it just for this.
        page->willMoveToParent(nullptr);
        if (page->isViewLoaded()) page->viewIfLoaded()->removeFromSuperview();
        page->removeFromParent();
    }
    pages_.clear();
    copies_.clear();
    reloadTabs();
    // One empty slot per tab, filled by loadPagesAround() when a page is needed.
    pages_.resize(titles_.size());
    const int fallback =
        dataSource_.callOptional("defaultPageIndexForTabPager:", &TabPagerDataSource::defaultPage, *this)
            .value_or(0);
    // A default outside the tabs falls back to the first one. The titles must have been read by
    // now, as they give the count.
    selected_ = (fallback >= 0 && fallback < numberOfTabs()) ? fallback : 0;
    if (!strip_) return;
    strip_->setPageViews({});
    strip_->setPageCount(numberOfTabs());
    strip_->showPage(selected_, false);
    loadPagesAround(selected_);
    updateTabs(false);
}

std::shared_ptr<ViewController> TabPagerViewController::pageIfLoaded(int index) const {
    if (index < 0 || index >= static_cast<int>(pages_.size())) return nullptr;
    return pages_[static_cast<std::size_t>(index)];
}

// Collects the views for the pages around both the selection and `index`, asking the data source
// only for pages whose slot is empty. During a drag the two differ: the selection stays put until
// the scroll settles, while `index` follows the strip.
void TabPagerViewController::loadPagesAround(int index) {
    auto dataSource = dataSource_.lock();
    if (!strip_ || !dataSource) return;
    std::map<int, std::shared_ptr<View>> views;
    std::vector<std::shared_ptr<ViewController>> joining;
    auto place = [&](int i) {
        // The list of pages below can name one twice; the second mention stops here.
        if (i < 0 || i >= numberOfTabs() || views.count(i)) return;
        auto& page = pages_[static_cast<std::size_t>(i)];
        if (!page) {
            page = dataSource->pageAt(*this, i);
            // The slot stays empty when no page is given, so the data source is asked again the
            // next time.
            if (!page) return;
            addChild(page);
            joining.push_back(page);
        }
        if (i == selected_) {
            views[i] = page->view();
            return;
        }
        auto& copy = copies_[i];
        // Reuses the copy until copies_ is cleared, so scroll callbacks during a drag do not copy
        // the same page over and over.
        if (!copy) copy = strip_->pageCopy(*page->view());
        views[i] = copy;
    };
    // With page 2 selected and a drag at page 3 this names 1, 2, 3, 2, 3, 4 and so places pages 1
    // to 4.
    for (int i : {selected_ - 1, selected_, selected_ + 1, index - 1, index, index + 1}) place(i);
    strip_->setPageViews(std::move(views));
    // New pages hear that they have joined only once their views were handed to the strip.
    for (const auto& page : joining) page->didMoveToParent(this);
}

void TabPagerViewController::selectPage(int index, bool animated) {
    if (index < 0 || index >= numberOfTabs()) return;
    // Loads the view if need be. Loading ends in reloadData(), which sets selected_ to the default
    // page, so the new selection must be stored after this line.
    view();
    selected_ = index;
    copies_.clear();
    loadPagesAround(index);
    strip_->showPage(index, animated);
    updateTabs(animated);
}

void TabPagerViewController::settled(int index) {
    if (index < 0 || index >= numberOfTabs()) return;
    // The delegate may let go of the pager while it hears of the page.
    auto keep = shared_from_this();
    // Compared before selected_ is overwritten. A tap stores the index here at once, so a later
    // settle on the same page does not tell the delegate again.
    const bool changed = index != selected_;
    selected_ = index;
    copies_.clear();
    loadPagesAround(index);
    updateTabs(true);
    if (changed)
        delegate_.callOptional("tabPager:didScrollToPage:", &TabPagerDelegate::didScrollToPage, *this, index);
}

void TabPagerViewController::updateTabs(bool animated) {
    if (!tabBar_) return;
    tabBar_->selected = selected_;
    tabBar_->style = style_;
    tabBar_->setBackgroundColor(style_.tabBarBackgroundColor);
    tabBarHeight_->setConstant(style_.tabBarHeight);
    // Layout is forced now because showSelected() reads the tabs' frames and the content size,
    // which would otherwise still be those of the old selection or style.
    tabBar_->setNeedsLayout();
    tabBar_->layoutIfNeeded();
    tabBar_->showSelected(animated);
}

void TabPagerViewController::setStyleAttribute(std::string_view name, StyleValue value) {
    // Writes a field only when the value holds exactly that field's type. It throws before the
    // assignment, so a rejected value leaves the style as it was.
    auto as = [&]<class T>(T& field) {
        if (!std::holds_alternative<T>(value))
            throw std::invalid_argument("the style attribute \"" + std::string(name) +
                                        "\" takes another kind of value");
        field = std::get<T>(value);
    };
    if (name == "tabTitleAlpha") {
        as(style_.tabTitleAlpha);
    } else if (name == "indicatorLineHeight") {
        as(style_.indicatorLineHeight);
    } else if (name == "tabBarHeight") {
        as(style_.tabBarHeight);
    } else if (name == "tabTitleFont") {
        as(style_.tabTitleFont);
    } else if (name == "selectedTabTitleFont") {
        as(style_.selectedTabTitleFont);
    } else if (name == "tabTitleColor") {
        as(style_.tabTitleColor);
    } else if (name == "selectedTabTitleColor") {
        as(style_.selectedTabTitleColor);
    } else if (name == "indicatorColor") {
        as(style_.indicatorColor);
    } else if (name == "tabBarBackgroundColor") {
        as(style_.tabBarBackgroundColor);
    } else {
        throw std::invalid_argument("no style attribute is named \"" + std::string(name) + "\"");
    }
    // Before the view is loaded this does nothing; the style is kept and reaches the bar when
    // loadView() reloads.
    updateTabs(false);
}

}  // namespace ui
