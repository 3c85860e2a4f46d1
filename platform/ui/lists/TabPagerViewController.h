#pragma once
// Pages under a bar of tabs: a tab per page titled by the data source, an indicator line under the
// selected tab, and the pages side by side in a paging strip. Swiping to a page or tapping its tab
// selects it, and the delegate hears didScrollToPage with its index. The data source gives the
// number of tabs, each tab's title, each page (asked for once, when the page is first about to show:
// the selected page and its neighbours) and the page to start on. Only the selected page's view is
// in the pager (its neighbours show as frozen copies), so only the selected page has appeared.
// Tabs that do not fit the bar's width make it scroll sideways; a selected tab is brought whole into
// view.
//
// Test ids: "tabPager.tabs" (the bar), "tabPager.tab.<i>", "tabPager.indicator", "tabPager.pages".
//
// Style attributes, by name ("tabTitleAlpha" 0.6 of unselected titles, "indicatorLineHeight" 2,
// "tabBarHeight" 44; fonts "tabTitleFont", "selectedTabTitleFont"; colours "tabTitleColor",
// "selectedTabTitleColor", "indicatorColor", "tabBarBackgroundColor").
//
// Main thread only. Data source and delegate are weak. setStyleAttribute() throws
// std::invalid_argument for a name it does not know or a value of the wrong kind.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/WeakDelegate.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/PageStrip.h"
#include "platform/ui/views/Font.h"

namespace ui {

class TabPagerViewController;
class TabBar;

class TabPagerDataSource : public platform::Protocol {
public:
    virtual int numberOfTabs(TabPagerViewController& pager) = 0;
    virtual std::string titleForTab(TabPagerViewController& pager, int index) = 0;
    // The page factory.
    virtual std::shared_ptr<ViewController> pageAt(TabPagerViewController& pager, int index) = 0;
    // "defaultPageIndexForTabPager:" (0 when not implemented)
    virtual int defaultPage(TabPagerViewController& pager) { return 0; }
};

class TabPagerDelegate : public platform::Protocol {
public:
    // "tabPager:didScrollToPage:"
    virtual void didScrollToPage(TabPagerViewController& pager, int index) {}
};

struct TabPagerStyle {
    Font tabTitleFont{"System", 16};
    Font selectedTabTitleFont{"System", 16};
    Color tabTitleColor = Color::black();
    Color selectedTabTitleColor = Color::black();
    double tabTitleAlpha = 0.6;
    Color indicatorColor = Color::black();
    double indicatorLineHeight = 2;
    Color tabBarBackgroundColor = Color::white();
    double tabBarHeight = 44;
};

class TabPagerViewController : public ViewController {
public:
    using StyleValue = std::variant<double, Color, Font>;
    // The room a tab leaves on each side of its title.
    static constexpr double kTabTitlePadding = 12;

    // Gives the pager its data source and builds the tabs and pages from it.
    void setDataSource(platform::WeakDelegate<TabPagerDataSource> dataSource);
    void setDelegate(platform::WeakDelegate<TabPagerDelegate> delegate) { delegate_ = std::move(delegate); }
    // Drops every page and asks the data source for everything again.
    void reloadData();
    // Asks the data source for the tab titles again; the pages stay.
    void reloadTabs();

    int numberOfTabs() const { return static_cast<int>(titles_.size()); }
    const std::vector<std::string>& tabTitles() const { return titles_; }
    int selectedIndex() const { return selected_; }
    // Shows page `index` (ignored when there is no such page); the delegate is not told.
    void selectPage(int index, bool animated);
    // The page at `index` if the data source gave it already.
    std::shared_ptr<ViewController> pageIfLoaded(int index) const;

    const TabPagerStyle& style() const { return style_; }
    void setStyleAttribute(std::string_view name, StyleValue value);

    void loadView() override;

private:
    friend class TabBar;
    // Makes the pages around the selected one and places them in the strip.
    void loadPagesAround(int index);
    // A person chose page `index` (a swipe or a tab): the delegate hears of it when it is another page.
    void settled(int index);
    // Lays the tabs out for the selection and the style, and brings the selected tab into view.
    void updateTabs(bool animated);

    platform::WeakDelegate<TabPagerDataSource> dataSource_;
    platform::WeakDelegate<TabPagerDelegate> delegate_;
    TabPagerStyle style_;
    std::vector<std::string> titles_;
    std::vector<std::shared_ptr<ViewController>> pages_;
    // Frozen copies of the pages beside the selected one, made again when the selection or the width changes.
    std::map<int, std::shared_ptr<View>> copies_;
    int selected_ = 0;
    std::shared_ptr<TabBar> tabBar_;
    std::shared_ptr<Constraint> tabBarHeight_;
    std::shared_ptr<PageStrip> strip_;
};

}  // namespace ui
