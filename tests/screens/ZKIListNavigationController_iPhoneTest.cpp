// The phone's drill-down stack around one list screen: the path of items, the back path, and the
// embedded episodes list whose holder the first back press tells.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "screens/lists/ZKIListNavigationController_iPhone.h"
#include "tests/support/app/AppEnvironment.h"

namespace {

// Stands in for the owner of an embedded episodes list and counts the back presses passed on to
// it.
class Holder : public ZKIPodcastListEpisodesDelegate {
public:
    // With false the holder denies pressBackButton, so the stack must treat it as if the method
    // were absent.
    explicit Holder(bool implements) : implements_(implements) {}
    void pressBackButton() override { ++presses; }
    // This selector takes no argument and so has no trailing colon.
    bool respondsToSelector(std::string_view selector) const override {
        return implements_ && selector == "pressBackButton";
    }
    int presses = 0;

private:
    bool implements_;
};

// The phone has one list screen for the whole path, so the tests follow the path by the item that
// screen shows. The list is declared before the stack because the stack's initialiser takes it.
class ZKIListNavigationController_iPhoneTest : public ::testing::Test, protected app::test::AppEnvironment {
protected:
    // Gives "none" for a missing item, so a null item can be compared as text instead of being
    // dereferenced.
    std::string shown() const { return list_->menuItem() ? list_->menuItem()->menuItemName() : "none"; }

    std::shared_ptr<ZKIListViewController> list_ = std::make_shared<ZKIListViewController>();
    std::shared_ptr<ZKIListNavigationController_iPhone> stack_ =
        ZKIListNavigationController_iPhone::initNavigationControllerWithListViewController(list_);
};

TEST_F(ZKIListNavigationController_iPhoneTest, TheListShowsEachItemOpenedAndTheBackButtonGoesBackToOne) {
    list_->view();
    EXPECT_EQ(list_->navigationDelegate(), stack_);
    // With nothing stacked there is nothing to go back to. The same holds with one item, as the
    // press after "Radios" shows.
    EXPECT_FALSE(stack_->canPressBackButton());
    stack_->openListMenuItem(ZKIMenuItem::menuItemWithName("Radios"));
    list_->backButton();
    EXPECT_EQ(shown(), "Radios");
    EXPECT_EQ(stack_->navigationStack().size(), 1U);

    stack_->openListMenuItem(ZKIMenuItem::menuItemWithName("Search by Genre"));
    // Puts the button in by hand, so that finding it out after the back press proves that the
    // press moved it.
    list_->animatedTopButtonIn();
    EXPECT_EQ(shown(), "Search by Genre");
    EXPECT_TRUE(stack_->canPressBackButton());
    // Two items are stacked, so the press drops "Search by Genre" and shows "Radios" again.
    list_->backButton();
    EXPECT_EQ(shown(), "Radios");
    EXPECT_EQ(stack_->navigationStack().size(), 1U);
    // Back at the first level the button moves out, and stays put when tapped.
    EXPECT_FALSE(list_->isTopButtonIn());
    EXPECT_TRUE(list_->view()->viewWithTestId("list.backButton")->isHidden());
    list_->backButton();
    EXPECT_EQ(shown(), "Radios");
}

TEST_F(ZKIListNavigationController_iPhoneTest, AnEmbeddedEpisodesListOnlyTellsItsHolderOnBack) {
    const auto holder = std::make_shared<Holder>(true);
    stack_->setPodcastListDelegate(holder);
    stack_->openListMenuItem(ZKIMenuItem::menuItemWithName("The Show"));
    // One item would normally refuse the press. The holder changes that, because the press is
    // meant for it.
    EXPECT_TRUE(stack_->canPressBackButton());
    list_->backButton();
    EXPECT_EQ(holder->presses, 1);
    // The press empties the stack but leaves the list showing its item: what happens to the screen
    // is up to the holder.
    EXPECT_TRUE(stack_->navigationStack().empty());
    EXPECT_EQ(shown(), "The Show");

    // A holder that does not implement it is not told; the stack goes back as usual.
    const auto bare = std::make_shared<Holder>(false);
    stack_->setPodcastListDelegate(bare);
    // The stack was emptied above, so A and B are its two items and back leads from B to A.
    stack_->openListMenuItem(ZKIMenuItem::menuItemWithName("A"));
    stack_->openListMenuItem(ZKIMenuItem::menuItemWithName("B"));
    list_->backButton();
    EXPECT_EQ(bare->presses, 0);
    EXPECT_EQ(shown(), "A");
}

TEST_F(ZKIListNavigationController_iPhoneTest, NoItemShowsNothingAndIsNotStacked) {
    // A null item clears what the list shows without adding a level that back would have to undo.
    stack_->openListMenuItem(nullptr);
    EXPECT_EQ(shown(), "none");
    EXPECT_TRUE(stack_->navigationStack().empty());
    // The view is loaded after the null item was opened, so loading must cope with having no item
    // and leave the subtitle empty.
    list_->view();
    EXPECT_EQ(list_->subTitleLabel()->text(), "");
}

}  // namespace
