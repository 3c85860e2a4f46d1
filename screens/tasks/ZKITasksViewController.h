#pragma once
// The task list: the nine tasks in type order, 50 points a row (ZKITaskTableViewCell), under a
// header of the signed-in user. Choosing a row shows the task's detail through the transition
// "taskSegueId" (ZKITaskViewController). The rows follow every completed task
// ("K_TASK_DID_COMPLETE_NOTIFICATION") and the header every sign-in or sign-out
// ("K_LOGIN_CHANGE_NOTIFICATION") while the screen lives.
//
// The header by ZKULoginManager::currentLoginType: signed out, it collapses to no height; signed in
// it has its own height back and shows a round picture and the user's name: the bundle's
// "login_profile" for the own account, the stored picture for Google (through the image loader, the
// same image as placeholder), and the Facebook SDK's profile picture and the name its graph request
// "me" answers for Facebook.
//
// The scene "tasksViewController" of the storyboard "Settings" (ZKIAchievementsViewController.h).
// Test ids: "tasks", "tasks.loginView", "tasks.loginImageView", "tasks.facebookImageView",
// "tasks.loginNameLabel", "tasks.tasksTableView" (rows "tasks.tasksTableView.row.0.<type>").
//
// Made with std::make_shared. Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Constraint.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

class ZKITasksViewController : public ui::ViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
public:
    static constexpr const char* kTaskSegueIdentifier = "taskSegueId";
    static constexpr const char* kCellIdentifier = "taskTableViewCell";
    static constexpr double kRowHeight = 50;
    static constexpr double kLoginViewHeight = 70;
    static constexpr double kPictureSize = 44;

    std::shared_ptr<ui::ImageView> loginImageView() const { return loginImageView_.lock(); }
    std::shared_ptr<ui::View> facebookImageView() const { return facebookImageView_.lock(); }
    std::shared_ptr<ui::Label> loginNameLabel() const { return loginNameLabel_.lock(); }
    std::shared_ptr<ui::Constraint> heightLoginViewConstraint() const {
        return heightLoginViewConstraint_.lock();
    }
    std::shared_ptr<ui::View> mainView() const { return mainView_.lock(); }
    std::shared_ptr<ui::TableView> tasksTableView() const { return tasksTableView_.lock(); }
    double heightLoginViewConstraintInit() const { return heightLoginViewConstraintInit_; }
    int indexSelected() const { return indexSelected_; }
    const std::vector<int>& completedTasks() const { return completedTasks_; }

    void setup();
    void setupLogin();

    void loadView() override;
    void viewDidLoad() override;
    void prepareForSegue(ui::Segue& segue) override;

    bool respondsToSelector(std::string_view selector) const override;
    int numberOfRows(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    double heightForRow(ui::TableView& table, ui::IndexPath indexPath) override;
    void didSelectRow(ui::TableView& table, ui::IndexPath indexPath) override;

private:
    // Shows the header at its own height with a round `picture` and hides `other`.
    void showLoginHeader(const std::shared_ptr<ui::View>& picture, const std::shared_ptr<ui::View>& other);

    std::weak_ptr<ui::ImageView> loginImageView_;
    std::weak_ptr<ui::View> facebookImageView_;
    std::weak_ptr<ui::Label> loginNameLabel_;
    std::weak_ptr<ui::Constraint> heightLoginViewConstraint_;
    std::weak_ptr<ui::View> mainView_;
    std::weak_ptr<ui::TableView> tasksTableView_;
    double heightLoginViewConstraintInit_ = 0;
    int indexSelected_ = 0;
    std::vector<int> completedTasks_;
    platform::NotificationCenter::Token taskObserver_;
    platform::NotificationCenter::Token loginObserver_;
};
