#pragma once
// A row of the task list: the task's badge, in colour once the task is completed and grey before,
// beside its message.
//
// The nib "ZKITaskTableViewCell" (registerScenes()). Test ids: "taskCell.badgeImageView",
// "taskCell.messagelabel".
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>

#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

class ZKITaskTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kNibName = "ZKITaskTableViewCell";

    using ui::TableViewCell::TableViewCell;

    static void registerScenes();

    std::shared_ptr<ui::ImageView> badgeImageView() const { return badgeImageView_.lock(); }
    std::shared_ptr<ui::Label> messagelabel() const { return messagelabel_.lock(); }

    void configureWithTaskType(int taskType);

private:
    std::weak_ptr<ui::ImageView> badgeImageView_;
    std::weak_ptr<ui::Label> messagelabel_;
};
