#pragma once
// A task's detail: its large image and its description. A task not yet completed gets a block
// picture over the image half a second after the screen appears (the picture fades in over a second
// while the image fades to 0.3); each time the screen is about to appear the picture is taken away
// and any pending fade cancelled. The back button, a white circle with a grey border showing
// "detailButton" (mirrored right to left), flips half a turn in 0.25 s starting 0.3 s after the
// screen appeared and shows at the end of it; it pops the navigation.
//
// The scene "taskViewController" of the storyboard "Settings" (ZKIAchievementsViewController.h).
// Test ids: "task", "task.taskImage", "task.blockImage", "task.descriptionLabel", "task.backButton".
//
// Made with std::make_shared. Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>

#include "platform/runloop/Cancelable.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

class ZKITaskViewController : public ui::ViewController {
public:
    static constexpr double kBlockDelay = 0.5;
    static constexpr double kBlockDuration = 1.0;
    static constexpr double kFadedTaskImageAlpha = 0.3;
    static constexpr double kFlipDelay = 0.3;
    static constexpr double kFlipDuration = 0.25;
    static constexpr double kBackButtonSize = 40;
    static constexpr const char* kBlockImage = "taskBlock";
    static constexpr const char* kBackImage = "detailButton";

    ~ZKITaskViewController() override;

    int taskType() const { return taskType_; }
    void setTaskType(int type) { taskType_ = type; }

    std::shared_ptr<ui::Label> descriptionLabel() const { return descriptionLabel_.lock(); }
    std::shared_ptr<ui::ImageView> taskImage() const { return taskImage_.lock(); }
    std::shared_ptr<ui::ImageView> blockImage() const { return blockImage_.lock(); }
    std::shared_ptr<ui::Button> backButton() const { return backButton_.lock(); }

    void showBlockImage();
    void backButtonAction();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    int taskType_ = 0;
    std::weak_ptr<ui::Label> descriptionLabel_;
    std::weak_ptr<ui::ImageView> taskImage_;
    std::weak_ptr<ui::ImageView> blockImage_;
    std::weak_ptr<ui::Button> backButton_;
    // The delayed calls scheduled on this screen.
    platform::Cancelable delayed_;
};
