// The tasks screens: the progress bar's width and label (none, some, all nine tasks) in the progress
// view and the achievements sheet, following each completion; the sheet's opening report and sizes;
// the task list's nine rows with their badges turning to colour as tasks complete; the user header
// by kind of sign-in, collapsing on sign-out; and the task detail with its block picture and back
// button.
#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "kit/OrbelinColors.h"
#include "kit/ZKITasksManager.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/sdk/SocialSdk.h"
#include "platform/ui/controllers/FormSheet.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "screens/tasks/ZKIAchievementsViewController.h"
#include "screens/tasks/ZKITaskTableViewCell.h"
#include "screens/tasks/ZKITaskViewController.h"
#include "screens/tasks/ZKITasksView.h"
#include "screens/tasks/ZKITasksViewController.h"
#include "services/ZKUDefaults.h"
#include "services/ZKULoginManager.h"
#include "tests/support/app/ScreensEnvironment.h"
#include "tests/support/app/TrackerHits.h"

namespace {

using app::test::event;

// The tests drive whole screens through the harness: a view is found or tapped by its name, and
// advance() passes the seconds that presentations and delays need. Tasks completed through the
// shared manager and values stored in ZKUDefaults reach the screens the way they would in the app,
// so a test changes that state and then looks at the views.
class TasksScreensTest : public ::testing::Test, protected app::test::ScreensEnvironment {
protected:
    // The device is a parameter so that the tablet fixture can reuse this whole setup. The root
    // controller gets a bare view, which gives tests a place to add a progress view and gives the
    // sheet something to open over.
    explicit TasksScreensTest(ui::Device device = ui::Device::phone()) : ScreensEnvironment(device) {
        sdks().analytics->trackerWithTrackingId("UA-00000000-9");
        auto root = std::make_shared<ui::ViewController>();
        root->setView(std::make_shared<ui::View>());
        harness().window()->setRootViewController(root);
        harness().settle();
    }

    // Completes the tasks in the order given. An empty list completes nothing, which the first
    // step of the progress test uses to look at the starting state.
    static void complete(std::initializer_list<int> types) {
        for (const int type : types) ZKITasksManager::sharedManager()->completeTask(type);
    }
    // Half a second is given to the presentation before the sheets are read. The answer is null
    // when no sheet is up or when the last one holds another controller, so callers assert on it
    // first.
    std::shared_ptr<ZKIAchievementsViewController> openSheet() {
        ZKIAchievementsViewController::presentPanel();
        harness().advance(0.5);
        const auto sheets = ui::FormSheet::presentedSheets();
        return sheets.empty()
                   ? nullptr
                   : std::dynamic_pointer_cast<ZKIAchievementsViewController>(sheets.back()->content());
    }
    // The list is the bottom of the navigation stack that the sheet holds as its first child. The
    // sheet has to open for this to work; a bottom controller of another class gives null.
    std::shared_ptr<ZKITasksViewController> taskList() {
        return std::dynamic_pointer_cast<ZKITasksViewController>(
            std::dynamic_pointer_cast<ui::NavigationController>(openSheet()->children().front())
                ->viewControllers()
                .front());
    }
    // The fill's share of the track, and the label's text.
    std::pair<double, std::string> bar(const std::string& prefix) {
        // Dividing by the track's width makes the result independent of the view's size, so one
        // expected share serves both the 300-point progress view and the sheet. The track must
        // already be laid out, as its width is the divisor.
        const double track = harness().view(prefix + ".track")->frame().size.width;
        const double fill = harness().view(prefix + ".fill")->frame().size.width;
        return {fill / track, harness().viewAs<ui::Label>(prefix + ".label")->text()};
    }
    // The values are stored before the notification is posted, because the notification carries
    // just its name and a listener has to look the values up. Passing no token and no name stands
    // for signing out. A picture left out is stored as none, replacing one set earlier.
    static void signIn(std::optional<std::string> token, std::optional<std::string> name,
                       std::optional<std::string> picture = std::nullopt) {
        ZKUDefaults::setLoginUserToken(std::move(token));
        ZKUDefaults::setLoginUserName(std::move(name));
        ZKUDefaults::setLoginUserPicture(std::move(picture));
        platform::NotificationCenter::defaultCenter().post(ZKULoginManager::kLoginChangeNotification);
    }
    // Read afresh from the call log at each call, so the list covers the whole test so far, with
    // the earliest hit at the front.
    std::vector<app::test::TrackerHit> hits() { return app::test::sentHits(callLog()); }
};

TEST_F(TasksScreensTest, TheBarsFillWithTheCompletedTasksAsTheyComplete) {
    // The progress view stays in the window beneath the sheet, so each step below can measure both
    // bars in one pass.
    auto view = ZKITasksView::make({0, 0, 300, ZKITasksView::kHeight});
    harness().window()->rootViewController()->view()->addSubview(view);
    harness().settle();
    EXPECT_EQ(view->progressSuperView()->layer().cornerRadius(), 3);
    EXPECT_TRUE(view->progressSuperView()->clipsToBounds());
    const auto sheet = openSheet();
    ASSERT_TRUE(sheet);

    // The steps add up: each completes its tasks on top of the earlier ones. Three tasks give 3/9,
    // and the six numbers of the last step bring the count to nine, so the three named tasks have
    // to be the types those numbers leave out: 5, 7 and 8. The label stays empty until the share
    // reaches 1.
    const struct {
        std::initializer_list<int> more;
        double share;
        std::string label;
    } steps[] = {
        {{}, 0, ""},
        {{ZKITasksManager::kTaskAlarm, ZKITasksManager::kTaskSearch, ZKITasksManager::kTaskShare},
         3.0 / 9,
         ""},
        {{0, 1, 2, 3, 4, 6}, 1, "All tasks are completed"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.share);
        complete(step.more);
        harness().settle();
        // Neither view is reopened between steps, so a bar that read the tasks just once, on
        // loading, would fail at the second step.
        for (const char* prefix : {"tasksView.progress", "achievements.progress"}) {
            SCOPED_TRACE(prefix);
            const auto [share, label] = bar(prefix);
            // The share is a quotient of two laid-out widths, so it is compared with a tolerance
            // and not exactly.
            EXPECT_NEAR(share, step.share, 1e-9);
            EXPECT_EQ(label, step.label);
        }
        EXPECT_EQ(sheet->completedTasks(), ZKITasksManager::sharedManager()->completedTasks());
    }
}

TEST_F(TasksScreensTest, TheProgressViewOpensTheAchievementsSheetWhichReportsAndCloses) {
    auto view = ZKITasksView::make({0, 0, 300, ZKITasksView::kHeight});
    harness().window()->rootViewController()->view()->addSubview(view);
    harness().settle();
    harness().tap("tasksView.button");
    harness().advance(0.5);
    const auto sheets = ui::FormSheet::presentedSheets();
    // An assertion and not an expectation, since back() on an empty list below would be undefined.
    ASSERT_EQ(sheets.size(), 1U);
    // A phone's screen below the status bar is 375 x 647 points: the sheet is as wide and 90 % as high.
    EXPECT_EQ(sheets.back()->frame().size, (ui::Size{375, 0.9 * 647}));
    // The order of the hits matters: the click is reported first, and the screen view of the sheet
    // it opened comes last.
    EXPECT_EQ(hits().front(), event("ACHIEVEMENTS", "CLICKED_TO_OPEN", ""));
    EXPECT_EQ(hits().back().type, "screenview");
    EXPECT_EQ(
        std::dynamic_pointer_cast<ZKIAchievementsViewController>(sheets.back()->content())->screenName(),
        "ACHIEVEMENTS");

    // Closing takes time as opening does; the list of presented sheets is read half a second after
    // the tap.
    harness().tap("achievements.closeButton");
    harness().advance(0.5);
    EXPECT_TRUE(ui::FormSheet::presentedSheets().empty());
}

class TabletTasksScreensTest : public TasksScreensTest {
protected:
    // The device goes through the base constructor, so the environment is a tablet from the start
    // and the inherited helpers work on it unchanged.
    TabletTasksScreensTest() : TasksScreensTest(ui::Device::tablet()) {}
};

TEST_F(TabletTasksScreensTest, OnATabletTheSheetIs320By500) {
    ASSERT_TRUE(openSheet());
    EXPECT_EQ(ui::FormSheet::presentedSheets().back()->frame().size, (ui::Size{320, 500}));
}

TEST_F(TasksScreensTest, TheListHasNineRowsWhoseBadgesTurnToColourAsTasksComplete) {
    // Completed before the list opens, so its row starts in colour. This task is type 0 and the
    // podcast task below is type 2, as the final list {0, 2} confirms.
    complete({ZKITasksManager::kTaskFavorites});
    const auto list = taskList();
    ASSERT_TRUE(list);
    // The reference is valid as long as the list lives, which the local pointer above sees to.
    const auto& table = *list->tasksTableView();
    ASSERT_EQ(table.numberOfRows(0), 9);
    EXPECT_EQ(table.rectForRow({0, 1}).size.height, 50);
    // Row numbers are task types. The cell is looked up again at each call, so a badge read after
    // a completion comes from the cell the table shows then, even if the rows were reloaded.
    auto badge = [&](int type) {
        return std::dynamic_pointer_cast<ZKITaskTableViewCell>(table.cellForRow({0, type}))
            ->badgeImageView()
            ->image();
    };
    const auto first = std::dynamic_pointer_cast<ZKITaskTableViewCell>(table.cellForRow({0, 0}));
    EXPECT_EQ(first->messagelabel()->text(), "You added your first favorite!");
    EXPECT_EQ(badge(0), ZKITasksManager::imageForTaskType(0));
    EXPECT_EQ(badge(2), ZKITasksManager::grayImageForTaskType(2));

    // Completed while the list is open.
    complete({ZKITasksManager::kTaskPodcast});
    harness().settle();
    EXPECT_EQ(badge(2), ZKITasksManager::imageForTaskType(2));
    EXPECT_EQ(list->completedTasks(), (std::vector{0, 2}));
}

TEST_F(TasksScreensTest, TheUserHeaderFollowsTheSignInAndCollapsesOnSignOut) {
    const auto list = taskList();
    ASSERT_TRUE(list);
    // The full height is already remembered while the header itself stands at 0, so the collapsed
    // state and the height to open to are separate values.
    EXPECT_EQ(list->heightLoginViewConstraintInit(), ZKITasksViewController::kLoginViewHeight);
    // Reads the laid-out frame, not the constraint, so settle() has to run between a sign-in and
    // this call.
    auto headerHeight = [&] { return harness().view("tasks.loginView")->frame().size.height; };
    EXPECT_EQ(headerHeight(), 0) << "signed out";

    signIn("token", "Ada");
    harness().settle();
    EXPECT_EQ(headerHeight(), ZKITasksViewController::kLoginViewHeight);
    EXPECT_EQ(list->loginNameLabel()->text(), "Ada");
    EXPECT_FALSE(list->loginImageView()->isHidden());
    EXPECT_TRUE(list->facebookImageView()->isHidden());
    // No picture was stored with this sign-in, so the view shows the stock profile image.
    EXPECT_EQ(list->loginImageView()->image(), ui::ImageCatalog::named("loginProfile"));
    // A radius of half the side makes the square picture a circle, but just together with the
    // clipping checked next.
    EXPECT_EQ(list->loginImageView()->layer().cornerRadius(), ZKITasksViewController::kPictureSize / 2);
    EXPECT_TRUE(list->loginImageView()->clipsToBounds());

    // Facebook: its picture view, and the name its graph request answers.
    struct FacebookSignedIn : ZKULoginManagerDelegate {
        // Claims a single selector, the one implemented below.
        bool respondsToSelector(std::string_view selector) const override {
            return selector == "facebookAccessToken";
        }
        std::optional<std::string> facebookAccessToken() override { return "fb-token"; }
    };
    const auto facebook = std::make_shared<FacebookSignedIn>();
    ZKULoginManager::sharedInstance()->setDelegate(facebook);
    // The stored name stays "Ada" in the sign-in that follows, so "Ada Facebook" in the label can
    // only have come from this graph answer. The answer has to be in place before the sign-in is
    // posted.
    dynamic_cast<sdk::RecordingSocialSdk&>(*sdks().social).scriptGraph("me", {{"name", "Ada Facebook"}});
    signIn("token", "Ada");
    harness().settle();
    EXPECT_EQ(headerHeight(), ZKITasksViewController::kLoginViewHeight);
    EXPECT_EQ(list->loginNameLabel()->text(), "Ada Facebook");
    EXPECT_TRUE(list->loginImageView()->isHidden());
    EXPECT_FALSE(list->facebookImageView()->isHidden());

    // The Facebook delegate is still set and would still answer its token; clearing the stored
    // token and name is enough to collapse the header.
    signIn(std::nullopt, std::nullopt);
    harness().settle();
    EXPECT_EQ(headerHeight(), 0);
}

TEST_F(TasksScreensTest, ARowShowsItsDetailWhoseBlockPictureComesOnlyForATaskNotCompleted) {
    complete({ZKITasksManager::kTaskLogin});
    const auto list = taskList();
    ASSERT_TRUE(list);
    // One completed and one open task go through the same steps, so the two outcomes differ by
    // nothing but completion.
    for (const int type : {ZKITasksManager::kTaskLogin, ZKITasksManager::kTaskAlarm}) {
        SCOPED_TRACE(type);
        const bool completed = type == ZKITasksManager::kTaskLogin;
        harness().tap("tasks.tasksTableView.row.0." + std::to_string(type));
        // Long enough for the 0.35 s push to end, with 0.05 s to spare.
        harness().advance(0.4);
        EXPECT_EQ(list->indexSelected(), type);
        const auto detail = std::dynamic_pointer_cast<ZKITaskViewController>(
            list->navigationController()->topViewController());
        ASSERT_TRUE(detail);
        EXPECT_EQ(detail->taskType(), type);
        EXPECT_EQ(detail->descriptionLabel()->text(), *ZKITasksManager::descriptionForTaskType(type));
        EXPECT_EQ(detail->taskImage()->image(), ZKITasksManager::bigImageForTaskType(type));
        EXPECT_EQ(detail->blockImage()->alpha(), 0);

        // The push ends 0.35 s after the tap; half a second after that, the block picture comes for
        // a task not completed.
        harness().advance(0.4);
        // Now 0.8 s after the tap, 0.45 s after the push ended: the picture is due at 0.35 + 0.5 =
        // 0.85 s, so it must still be hidden. The next 0.1 s leads past that moment, to 0.9 s.
        EXPECT_EQ(detail->blockImage()->alpha(), 0);
        harness().advance(0.1);
        EXPECT_EQ(detail->blockImage()->alpha(), completed ? 0 : 1);
        // The block picture and the fading of the task's own image go together; a completed task
        // keeps its image at full strength.
        EXPECT_EQ(detail->taskImage()->alpha(), completed ? 1 : ZKITaskViewController::kFadedTaskImageAlpha);

        // The back button: flipped, round, white with a grey border; it shows once the flip ends.
        harness().advance(1.0);
        const auto back = detail->backButton();
        EXPECT_FALSE(back->isHidden());
        EXPECT_EQ(back->layer().transform().rotateY, std::numbers::pi);
        EXPECT_EQ(back->layer().cornerRadius(), ZKITaskViewController::kBackButtonSize / 2);
        EXPECT_EQ(back->layer().borderWidth(), 1);
        EXPECT_EQ(back->layer().borderColor(), OrbelinColors::mainGrayColor());
        EXPECT_EQ(back->currentImage(), ui::ImageCatalog::named("detailButton"));

        // Going back is also what lets the next round of the loop tap its row in the list.
        harness().tap("task.backButton");
        harness().advance(0.5);
        EXPECT_EQ(list->navigationController()->topViewController(), list);
    }
}

TEST_F(TasksScreensTest, TheBlockPictureDueWhenTheDetailLeavesNeverComes) {
    const auto list = taskList();
    ASSERT_TRUE(list);
    // No task is completed in this test, so row 5 has a block picture due 0.85 s after the tap. At
    // 0.4 s the push is over and the picture is still pending.
    harness().tap("tasks.tasksTableView.row.0.5");
    harness().advance(0.4);
    auto detail =
        std::dynamic_pointer_cast<ZKITaskViewController>(list->navigationController()->topViewController());
    ASSERT_TRUE(detail);
    // Appearing again before the half second is up cancels the picture that was on its way.
    detail->viewWillAppear(false);
    // The picture had 0.45 s to go, so 2 s would have shown it. It also shows that viewWillAppear
    // by itself brings no new one.
    harness().advance(2);
    EXPECT_EQ(detail->blockImage()->alpha(), 0);
}

}  // namespace
