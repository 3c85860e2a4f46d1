#pragma once
// The achievements sheet: its own task progress bar (TasksProgressBar.h) over the task list
// (ZKITasksViewController) in a navigation of its own, whose rows push the task's detail
// (ZKITaskViewController). The bar follows every completed task ("K_TASK_DID_COMPLETE_NOTIFICATION")
// while the sheet lives. Its analytics screen name is "ACHIEVEMENTS".
//
// presentPanel reports the opening, then shows the scene "achievementsViewController" of the
// storyboard "Settings" in a sheet of the application's presets, animated: 320 x 500 points on a
// tablet, else as wide as the key window's root screen and 0.9 times as high.
//
// Scenes of the storyboard "Settings" (registerScenes()): "achievementsViewController",
// "tasksNavigationController" (embedded in it), "tasksViewController" and "taskViewController".
//
// Test ids: "achievements", "achievements.closeButton", "achievements.tasksContainer", and the bar's
// "achievements.progress.label", ".track", ".fill".
//
// Made with std::make_shared. Main thread only. Throws what the storyboard throws for a scene that is
// not registered.

#include <memory>
#include <vector>

#include "platform/notifications/NotificationCenter.h"
#include "platform/sdk/TrackedViewController.h"
#include "platform/ui/views/Constraint.h"
#include "platform/ui/views/Geometry.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

class ZKIAchievementsViewController : public sdk::TrackedViewController {
public:
    static constexpr const char* kSceneIdentifier = "achievementsViewController";
    static constexpr const char* kTasksNavigationSceneIdentifier = "tasksNavigationController";
    static constexpr const char* kTasksSceneIdentifier = "tasksViewController";
    static constexpr const char* kTaskSceneIdentifier = "taskViewController";
    static constexpr const char* kScreenName = "ACHIEVEMENTS";
    static constexpr ui::Size kTabletSize{320, 500};
    static constexpr double kPhoneHeightShare = 0.9;

    // The scenes above and the nibs of the task screens.
    static void registerScenes();

    static void presentPanel();
    static ui::Size panelSize();

    const std::vector<int>& completedTasks() const { return completedTasks_; }
    std::shared_ptr<ui::Label> taskLabel() const { return taskLabel_.lock(); }
    std::shared_ptr<ui::Constraint> widthProgressBarConstraint() const {
        return widthProgressBarConstraint_.lock();
    }
    std::shared_ptr<ui::View> progressBarSuperView() const { return progressBarSuperView_.lock(); }

    void setup();
    void closeButtonActionq();

    void loadView() override;
    void viewDidLoad() override;

private:
    std::vector<int> completedTasks_;
    std::weak_ptr<ui::Label> taskLabel_;
    std::weak_ptr<ui::Constraint> widthProgressBarConstraint_;
    std::weak_ptr<ui::View> progressBarSuperView_;
    platform::NotificationCenter::Token taskObserver_;
};
