/*
 * Builds a caption with a progress track below it, and later sets both from the shared tasks
 * manager. add creates the views inside a parent and returns the label, the track and the fill's
 * width constraint; the caller keeps these and passes them to show whenever progress should be
 * refreshed.
 */
#include "screens/tasks/TasksProgressBar.h"

#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/ZKIQuickSandRegularLabel.h"
#include "kit/ZKITasksManager.h"

namespace {

using ui::Edge;

}  // namespace

TasksProgressBar::Parts TasksProgressBar::add(ui::View& parent, const std::string& prefix, double top,
                                              double margin) {
    auto label = LabelStyle{kQuicksandRegular, 14, OrbelinColors::mainGrayColor(), ui::TextAlignment::Center}
                     .make<ZKIQuickSandRegularLabel>(prefix + ".label", "");
    parent.addSubview(label);
    label->pin(Edge::Leading, margin);
    label->pin(Edge::Trailing, margin);
    label->pin(Edge::Top, top);
    label->pin(Edge::Height, kLabelHeight);

    auto track = std::make_shared<ui::View>();
    track->setTestId(prefix + ".track");
    track->setBackgroundColor(ui::Color::rgb255(221, 221, 226));
    parent.addSubview(track);
    track->pin(Edge::Leading, margin);
    track->pin(Edge::Trailing, margin);
    track->pin(Edge::Top, label, Edge::Bottom, 4);
    track->pin(Edge::Height, kTrackHeight);

    auto fill = std::make_shared<ui::View>();
    fill->setTestId(prefix + ".fill");
    fill->setBackgroundColor(OrbelinColors::mainRedColor());
    track->addSubview(fill);
    fill->pin(Edge::Leading);
    fill->pin(Edge::Top);
    fill->pin(Edge::Bottom);
    // Starts at zero and is the one constraint that changes later; the other three hold the fill
    // to the track's left end and full height.
    auto width = fill->pin(Edge::Width, 0);
    return {label, track, width};
}

double TasksProgressBar::fillWidth(double trackWidth, std::size_t completed) {
    // Proportional: on a track 200 points wide, half the tasks done gives 100 and all of them 200.
    // Nothing clamps the result.
    return trackWidth * static_cast<double>(completed) / ZKITasksManager::kTaskCount;
}

void TasksProgressBar::show(ui::Label* label, ui::Constraint* fillWidth, ui::View* track) {
    const auto tasks = ZKITasksManager::sharedManager();
    // The track's width as its pins make it now.
    if (track) {
        // The track's width comes from its pins to the parent, so the parent is laid out first;
        // otherwise the fill could be worked out from an old or zero width.
        if (auto parent = track->superview()) parent->layoutIfNeeded();
    }
    // The parameter fillWidth hides the function of the same name, hence the qualified call below.
    if (fillWidth && track)
        fillWidth->setConstant(
            TasksProgressBar::fillWidth(track->bounds().size.width, tasks->completedTasks().size()));
    // With no message the label is emptied, so an earlier text does not linger.
    if (label) label->setText(tasks->missedTasksMessage().value_or(""));
    if (track) track->layoutIfNeeded();
}
