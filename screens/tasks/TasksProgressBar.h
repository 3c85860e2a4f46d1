#pragma once
// The task progress bar that the progress view (ZKITasksView) and the achievements sheet each hold:
// a label over a rounded track whose filled part is as wide as the track times the completed tasks
// out of nine. One rule for both: show() sets the fill's width, the label's text (the task manager's
// missedTasksMessage, empty until every task is completed) and brings the layout up to date at once.
//
// Test ids, from the prefix: "<prefix>.label", "<prefix>.track", "<prefix>.fill".
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>
#include <string>

#include "platform/ui/views/Constraint.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

class TasksProgressBar {
public:
    TasksProgressBar() = delete;

    static constexpr double kTrackHeight = 10;
    static constexpr double kLabelHeight = 22;
    static constexpr double kTrackCornerRadius = 3;

    struct Parts {
        std::shared_ptr<ui::Label> label;
        std::shared_ptr<ui::View> track;
        std::shared_ptr<ui::Constraint> fillWidth;
    };

    // Adds the label and, below it, the track to `parent`, from `top`, `margin` points from its sides.
    static Parts add(ui::View& parent, const std::string& prefix, double top, double margin);
    // The fill's width for `completed` tasks on a track `trackWidth` wide.
    static double fillWidth(double trackWidth, std::size_t completed);
    // Applies the task manager's state; parts that are gone are skipped.
    static void show(ui::Label* label, ui::Constraint* fillWidth, ui::View* track);
};
