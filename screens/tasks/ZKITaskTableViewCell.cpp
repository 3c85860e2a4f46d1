/*
 * Builds the rows of the task list and fills them for one task at a time. The nib's builder
 * creates a cell with an empty badge and message, and configureWithTaskType later sets both from
 * the task manager.
 */
#include "screens/tasks/ZKITaskTableViewCell.h"

#include <vector>

#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/ZKIQuickSandRegularLabel.h"
#include "kit/ZKITasksManager.h"
#include "platform/ui/controllers/Nib.h"

namespace {

using ui::Edge;

constexpr double kBadgeSize = 36;

}  // namespace

void ZKITaskTableViewCell::registerScenes() {
    ui::Nib::registerNib(kNibName, [](ui::Responder*) {
        // Each run of the builder makes a new cell. The frame is only a starting size; the pins
        // place the content, with the message starting at 16 + 36 + 12 = 64 points.
        auto cell = std::make_shared<ZKITaskTableViewCell>(ui::Rect{0, 0, 320, 50});
        const auto& content = cell->contentView();

        auto badge = std::make_shared<ui::ImageView>();
        badge->setTestId("taskCell.badgeImageView");
        badge->setContentMode(ui::ContentMode::AspectFit);
        content->addSubview(badge);
        badge->pin(Edge::Leading, 16);
        badge->pin(Edge::CenterY);
        badge->pin(Edge::Width, kBadgeSize);
        badge->pin(Edge::Height, kBadgeSize);

        auto message =
            LabelStyle{kQuicksandRegular, 15, OrbelinColors::mainGrayColor()}.make<ZKIQuickSandRegularLabel>(
                "taskCell.messagelabel", "");
        content->addSubview(message);
        message->pin(Edge::Leading, badge, Edge::Trailing, 12);
        message->pin(Edge::Trailing, 4);
        message->pin(Edge::Top);
        message->pin(Edge::Bottom);

        cell->badgeImageView_ = badge;
        cell->messagelabel_ = message;
        cell->setAccessory(ui::CellAccessory::DisclosureIndicator);
        return std::vector<std::shared_ptr<ui::View>>{cell};
    });
}

// Sets text and image on every call, whatever they were, so a cell used again for another task
// keeps nothing of the former one. A type without a message clears the text.
void ZKITaskTableViewCell::configureWithTaskType(int taskType) {
    const auto tasks = ZKITasksManager::sharedManager();
    if (auto label = messagelabel())
        label->setText(ZKITasksManager::messageForTaskType(taskType).value_or(""));
    if (auto badge = badgeImageView())
        badge->setImage(tasks->taskIsCompleted(taskType) ? ZKITasksManager::imageForTaskType(taskType)
                                                         : ZKITasksManager::grayImageForTaskType(taskType));
}
