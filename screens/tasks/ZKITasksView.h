#pragma once
// The task progress view any screen can hold: the caption "Achievements" and the progress bar of the
// tasks (TasksProgressBar.h) under a button as large as the view, which opens the achievements sheet. The bar
// follows every layout pass and every completed task ("K_TASK_DID_COMPLETE_NOTIFICATION") while the view
// lives.
//
// The nib "ZKITasksView" (registerScenes()); make() loads it. Test ids: "tasksView", "tasksView.button",
// and the bar's "tasksView.progress.label", ".track", ".fill".
//
// Made by make(). Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>

#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/views/Constraint.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

class ZKITasksView : public ui::View {
public:
    static constexpr const char* kNibName = "ZKITasksView";
    static constexpr double kHeight = 60;

    using ui::View::View;

    static void registerScenes();
    static std::shared_ptr<ZKITasksView> make(const ui::Rect& frame);

    std::shared_ptr<ui::Label> tasksLabel() const { return tasksLabel_.lock(); }
    std::shared_ptr<ui::Constraint> widthProgressViewConstraint() const {
        return widthProgressViewConstraint_.lock();
    }
    std::shared_ptr<ui::View> progressSuperView() const { return progressSuperView_.lock(); }

    void setup();
    void buttonAction();

    void awakeFromNib() override;
    void layoutSubviews() override;

private:
    std::weak_ptr<ui::Label> tasksLabel_;
    std::weak_ptr<ui::Constraint> widthProgressViewConstraint_;
    std::weak_ptr<ui::View> progressSuperView_;
    platform::NotificationCenter::Token taskObserver_;
};
