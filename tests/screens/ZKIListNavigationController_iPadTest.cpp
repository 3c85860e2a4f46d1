// The tablet's drill-down stack: the list screens it takes away and how (the animation types), the
// one it brings forward, and which list screens highlight touched rows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screens/lists/ZKIListNavigationController_iPad.h"
#include "tests/support/app/AppEnvironment.h"

namespace {

using Lists = ZKIListNavigationController_iPad::Lists;

// Stands in for the panel that holds the list screens. It records what the stack tells it, so a
// test can compare the removals and the openings after the fact.
class Panel : public ZKIListNavigationControllerProtocol {
public:
    // With false the panel still has openNavigationItem but denies it in respondsToSelector, which
    // is how a delegate without that optional method looks to the stack.
    explicit Panel(bool opens = true) : opens_(opens) {}
    // Keeps the lists and the animation type of one call together, so two removals stay two
    // entries and are not merged.
    void navigationItemsRemoved(const Lists& items, int type) override { removed.emplace_back(items, type); }
    void openNavigationItem(const std::shared_ptr<ZKIListViewController>& list) override {
        opened.push_back(list);
    }
    // The selector is compared as text, trailing colon included. Any other selector gets false.
    bool respondsToSelector(std::string_view selector) const override {
        return opens_ && selector == "openNavigationItem:";
    }

    std::vector<std::pair<Lists, int>> removed;
    Lists opened;

private:
    bool opens_;
};

// The environment is a base class, so it is built before the members and the list screens are
// created with the tablet already set. The members are public because the lambdas of the removals
// table reach them through a reference to this fixture, which protected access would not allow.
class ZKIListNavigationController_iPadTest : public ::testing::Test, protected app::test::AppEnvironment {
public:
    ZKIListNavigationController_iPadTest() : AppEnvironment(ui::Device::tablet()) {}

    // A stack of list screens A, B, C, each opened by the panel as it does: stored, then opened.
    void stackThree() {
        // Makes a new stack on every call, so a test can call this again and start from A, B, C
        // whatever the last case removed. A goes to the factory and through the loop as well, yet
        // ends up stacked once.
        stack_ = ZKIListNavigationController_iPad::initNavigationControllerWithListViewController(a_);
        stack_->setDelegate(panel_);
        for (const auto& list : {a_, b_, c_}) {
            // Asking for the view loads it, so the screens are in their loaded state when the
            // stack opens an item in them.
            list->view();
            stack_->setListViewController(list);
            stack_->openListMenuItem(ZKIMenuItem::menuItemWithName("item"));
        }
    }

    std::shared_ptr<ZKIListViewController> a_ = std::make_shared<ZKIListViewController>();
    std::shared_ptr<ZKIListViewController> b_ = std::make_shared<ZKIListViewController>();
    std::shared_ptr<ZKIListViewController> c_ = std::make_shared<ZKIListViewController>();
    std::shared_ptr<ZKIListViewController> d_ = std::make_shared<ZKIListViewController>();
    std::shared_ptr<Panel> panel_ = std::make_shared<Panel>();
    std::shared_ptr<ZKIListNavigationController_iPad> stack_;
};

TEST_F(ZKIListNavigationController_iPadTest, OnlyTheTopListHighlightsAndEveryBackPressActs) {
    stackThree();
    EXPECT_EQ(stack_->navigationStack(), (Lists{a_, b_, c_}));
    // The stack makes itself the navigation delegate of the list it opens, which is how the back
    // button below finds it.
    EXPECT_EQ(c_->navigationDelegate(), stack_);
    EXPECT_EQ(c_->menuItem()->menuItemName(), "item");
    EXPECT_FALSE(a_->userInteractionEnable());
    EXPECT_FALSE(b_->userInteractionEnable());
    EXPECT_TRUE(c_->userInteractionEnable());
    // The tablet's stack does not offer the question whether back may be pressed, so nothing can
    // refuse the press.
    EXPECT_FALSE(stack_->respondsToSelector("canPressBackButton"));
    // The list screen's own back button always reaches the stack.
    c_->backButton();
    EXPECT_EQ(stack_->navigationStack(), (Lists{a_, b_}));
}

TEST_F(ZKIListNavigationController_iPadTest, TheRemovalsFollowTheirTable) {
    // One row per way of dropping lists. The removed lists are given from the top of the stack
    // down, the left ones from the bottom up. For a row of A in the stack A, B, C, the lists above
    // A go as C, B with type 3, A stays, and D is brought forward. A back press on C gives type 1
    // and brings B forward.
    const struct {
        const char* what;
        std::function<void(ZKIListNavigationController_iPadTest&)> act;
        Lists removed;
        int type;
        Lists left;
        Lists opened;
    } cases[] = {
        {"a row of B",
         [](auto& t) { t.stack_->itemPressedInListViewController(t.b_, t.d_); },
         {c_},
         3,
         {a_, b_},
         {d_}},
        {"a row of A",
         [](auto& t) { t.stack_->itemPressedInListViewController(t.a_, t.d_); },
         {c_, b_},
         3,
         {a_},
         {d_}},
        {"a list not stacked keeps the first",
         [](auto& t) { t.stack_->itemPressedInListViewController(t.d_, t.d_); },
         {c_, b_},
         3,
         {a_},
         {d_}},
        {"the back button of C",
         [](auto& t) { t.stack_->backPressedInListViewController(t.c_, true); },
         {c_},
         1,
         {a_, b_},
         {b_}},
        {"the back button of A",
         [](auto& t) { t.stack_->backPressedInListViewController(t.a_, true); },
         {c_, b_, a_},
         0,
         {},
         {}},
        {"another branch",
         [](auto& t) { t.stack_->destroyCurrentNavigationStack(); },
         {c_, b_, a_},
         2,
         {},
         {}},
        {"the menu closes",
         [](auto& t) { t.stack_->destroyAllCurrentNavigationStack(); },
         {c_, b_, a_},
         0,
         {},
         {}},
        {"everything", [](auto& t) { t.stack_->destroyNavegation(); }, {c_, b_, a_}, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh panel per case keeps the records of earlier cases out of the counts below. It
        // has to be in place before stackThree, which hands it to the new stack.
        panel_ = std::make_shared<Panel>();
        stackThree();
        c.act(*this);
        // Stops here when nothing was recorded, since the next lines read the first entry. It also
        // requires that several lists go in a single call.
        ASSERT_EQ(panel_->removed.size(), 1U);
        EXPECT_EQ(panel_->removed[0].first, c.removed);
        EXPECT_EQ(panel_->removed[0].second, c.type);
        EXPECT_EQ(stack_->navigationStack(), c.left);
        EXPECT_EQ(panel_->opened, c.opened);
    }

    // Back to B brings it forward highlighting again.
    panel_ = std::make_shared<Panel>();
    stackThree();
    // C leaves and B becomes the top list again, so its rows must highlight once more after C had
    // switched that off.
    stack_->backPressedInListViewController(c_, true);
    EXPECT_TRUE(b_->userInteractionEnable());
    // A list screen not stacked takes nothing away.
    stack_->backPressedInListViewController(d_, true);
    // The one removal is C's from the press before.
    EXPECT_EQ(panel_->removed.size(), 1U);
}

TEST_F(ZKIListNavigationController_iPadTest,
       AnotherBranchOverASingleListIsType3AndAPanelWithoutOpeningIsNotAsked) {
    // This panel denies openNavigationItem, so the stack has to check before it calls.
    panel_ = std::make_shared<Panel>(false);
    stack_ = ZKIListNavigationController_iPad::initNavigationControllerWithListViewController(a_);
    stack_->setDelegate(panel_);
    stack_->openListMenuItem(ZKIMenuItem::menuItemWithName("Radios"));
    stack_->setListViewController(b_);
    stack_->openListMenuItem(ZKIMenuItem::menuItemWithName("Most popular"));
    stack_->backPressedInListViewController(b_, true);
    EXPECT_TRUE(panel_->opened.empty());
    // A gets its highlighting back even though the panel was not asked to bring it forward: the
    // two steps do not depend on each other.
    EXPECT_TRUE(a_->userInteractionEnable());
    // A is now alone on the stack. Dropping it for another branch gives type 3, where the three
    // lists of the table gave type 2.
    stack_->destroyCurrentNavigationStack();
    // The first entry is B, taken by the back press; the second is A.
    ASSERT_EQ(panel_->removed.size(), 2U);
    EXPECT_EQ(panel_->removed[1], std::make_pair(Lists{a_}, 3));
    // An empty stack has nothing to drop.
    stack_->destroyCurrentNavigationStack();
    stack_->destroyAllCurrentNavigationStack();
    // Neither call reports an empty removal, so the panel need not handle one.
    EXPECT_EQ(panel_->removed.size(), 2U);
}

}  // namespace
