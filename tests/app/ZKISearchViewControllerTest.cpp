// The tablet's search screen: the results below the bar, without their dimmed background and with the
// screen's delegate, the keyboard as it appears and goes, and the search manager asked for every text
// typed, its delegate left as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/navigation/tablet/ZKISearchViewController.h"
#include "platform/ui/controllers/Storyboard.h"
#include "services/ZKUSearchManager.h"
#include "tests/support/app/FakeMainViewController.h"
#include "tests/support/app/ShellEnvironment.h"

namespace {

// The search results as the manager's delegate, noting what it hears.
class RecordingResults final : public ZKXSearchDelegate {
public:
    bool respondsToSelector(std::string_view) const override { return true; }
    void searchStrIsEmpty() override { heard.push_back("searchStrIsEmpty"); }
    void requestDidStart() override { heard.push_back("requestDidStart"); }
    std::vector<std::string> heard;
};

class ZKISearchViewControllerTest : public ::testing::Test, protected app::test::ShellEnvironment {
protected:
    ZKISearchViewControllerTest()
        : ShellEnvironment(ui::Device::tablet(), app::test::Defaults::NotRegistered) {
        search_ = std::dynamic_pointer_cast<ZKISearchViewController>(
            ui::Storyboard::named("Main_iPad")->instantiate(ZKISearchViewController::kSceneIdentifier));
        search_->setDelegate(main_);
        harness().window()->setRootViewController(search_);
        harness().settle();
    }

    std::shared_ptr<app::test::FakeMainViewController> main_ =
        std::make_shared<app::test::FakeMainViewController>();
    std::shared_ptr<RecordingResults> results_ = std::make_shared<RecordingResults>();
    std::shared_ptr<ZKISearchViewController> search_;
};

TEST_F(ZKISearchViewControllerTest, TheBarInvitesASearchAndHasTheKeyboardWhileTheScreenShows) {
    EXPECT_EQ(search_->searchBar()->placeholder(), "Search all radios");
    EXPECT_TRUE(search_->searchBar()->isFirstResponder());
    // The results take the room below the bar, on the screen's white.
    const auto results = search_->searchView();
    EXPECT_EQ(harness().view("searchView"), results);
    EXPECT_EQ(results->frame(), (ui::Rect{0, 44, 768, 1004 - 44}));
    EXPECT_EQ(results->mainDelegate(), main_);
    EXPECT_TRUE(results->backgroundView()->isHidden());
    EXPECT_EQ(ZKUSearchManager::sharedInstance()->delegate(), results);

    search_->present(std::make_shared<ui::ViewController>(), false);
    harness().settle();
    EXPECT_FALSE(search_->searchBar()->isFirstResponder());
}

TEST_F(ZKISearchViewControllerTest, EveryTextTypedGoesToTheSearchManagerWhoseDelegateStays) {
    ZKUSearchManager::sharedInstance()->setDelegate(results_);
    harness().type("search.searchBar", "j");
    harness().type("search.searchBar", "ja");
    harness().type("search.searchBar", "");
    EXPECT_EQ(results_->heard,
              (std::vector<std::string>{"requestDidStart", "requestDidStart", "searchStrIsEmpty"}));
    EXPECT_EQ(ZKUSearchManager::sharedInstance()->delegate(), results_);
}

}  // namespace
