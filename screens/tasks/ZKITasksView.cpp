/*
 * Provides a tappable summary of task progress that opens the achievements sheet. make creates the
 * view and loads the nib, whose builder fills that same view instead of creating another.
 * awakeFromNib rounds the track and subscribes to completed tasks, and from then on layout passes
 * and notifications both end in setup.
 */
#include "screens/tasks/ZKITasksView.h"

#include <vector>

#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/ZKIQuickSandBoldLabel.h"
#include "kit/ZKITasksManager.h"
#include "platform/SharedFrom.h"
#include "platform/ui/controllers/Nib.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/resources/Localization.h"
#include "screens/tasks/TasksProgressBar.h"
#include "screens/tasks/ZKIAchievementsViewController.h"

namespace {

using ui::Edge;

}  // namespace

void ZKITasksView::registerScenes() {
    ui::Nib::registerNib(kNibName, [](ui::Responder* owner) {
        // The owner must be a ZKITasksView; for an object of another type the cast throws
        // std::bad_cast.
        auto& view = dynamic_cast<ZKITasksView&>(*owner);
        view.setTestId("tasksView");
        view.setBackgroundColor(ui::Color::white());
        const auto bar = TasksProgressBar::add(view, "tasksView.progress", 8, 16);
        // The caption starts at the same top on the left, so the label's text is moved to the
        // right.
        bar.label->setAlignment(ui::TextAlignment::Right);
        auto caption =
            LabelStyle{kQuicksandBold, 15, OrbelinColors::mainGrayColor()}.make<ZKIQuickSandBoldLabel>(
                "tasksView.captionLabel", ui::L("Achievements"));
        view.addSubview(caption);
        caption->pin(Edge::Leading, 16);
        caption->pin(Edge::Width, 160);
        caption->pin(Edge::Top, 8);
        caption->pin(Edge::Height, TasksProgressBar::kLabelHeight);
        view.tasksLabel_ = bar.label;
        view.progressSuperView_ = bar.track;
        view.widthProgressViewConstraint_ = bar.fillWidth;

        auto button = std::make_shared<ui::Button>();
        button->setTestId("tasksView.button");
        // Added last and pinned to all edges, so it lies above the caption and bar and takes taps
        // anywhere on the view.
        view.addSubview(button);
        button->pinEdges();
        button->addTarget(ui::TouchUpInside, platform::weakFrom(&view), &ZKITasksView::buttonAction);
        return std::vector<std::shared_ptr<ui::View>>{view.shared_from_this()};
    });
}

std::shared_ptr<ZKITasksView> ZKITasksView::make(const ui::Rect& frame) {
    // The view must already belong to a shared_ptr when the nib loads, because the builder calls
    // weakFrom and shared_from_this on it.
    auto view = std::make_shared<ZKITasksView>(frame);
    ui::Nib::load(kNibName, view.get());
    return view;
}

void ZKITasksView::awakeFromNib() {
    ui::View::awakeFromNib();
    if (auto track = progressSuperView()) {
        track->layer().setCornerRadius(TasksProgressBar::kTrackCornerRadius);
        track->setClipsToBounds(true);
    }
    taskObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        ZKITasksManager::kTaskDidCompleteNotification, [weak = platform::weakFrom(this)](const auto&) {
            if (auto view = weak.lock()) view->setup();
        });
}

// The fill is a share of the track's width, so a new size needs a new fill. A view 320 wide has a
// track of 320 - 2 * 16 = 288 points, and three tasks of nine fill 96.
void ZKITasksView::layoutSubviews() {
    ui::View::layoutSubviews();
    setup();
}

void ZKITasksView::setup() {
    TasksProgressBar::show(tasksLabel().get(), widthProgressViewConstraint().get(),
                           progressSuperView().get());
}

void ZKITasksView::buttonAction() {
    ZKIAchievementsViewController::presentPanel();
}
