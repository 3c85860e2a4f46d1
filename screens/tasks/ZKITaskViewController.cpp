/*
 * Shows one task and, while it is not completed, covers its image with a block picture. The task
 * type has to be set before the view loads, since viewDidLoad reads it once for the text and the
 * image. Each appearance then resets the block picture in viewWillAppear and starts two
 * independent sequences in viewDidAppear: the delayed block picture and the turn of the back
 * button.
 */
#include "screens/tasks/ZKITaskViewController.h"

#include <chrono>
#include <numbers>

#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/Transformations.h"
#include "kit/ZKIQuickSandRegularLabel.h"
#include "kit/ZKITasksManager.h"
#include "platform/SharedFrom.h"
#include "platform/runloop/Clock.h"
#include "platform/runloop/Queue.h"
#include "platform/ui/app/Version.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "platform/ui/views/Animation.h"

namespace {

using ui::Edge;

constexpr double kTaskImageSize = 120;

}  // namespace

// Cancels the block picture's call if it is still waiting when the screen goes away.
ZKITaskViewController::~ZKITaskViewController() {
    delayed_.cancel();
}

void ZKITaskViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 420});
    root->setTestId("task");
    root->setBackgroundColor(ui::Color::white());
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    auto image = std::make_shared<ui::ImageView>();
    image->setTestId("task.taskImage");
    image->setContentMode(ui::ContentMode::AspectFit);
    root->addSubview(image);
    image->pin(Edge::CenterX);
    image->pin(Edge::Top, 40);
    image->pin(Edge::Width, kTaskImageSize);
    image->pin(Edge::Height, kTaskImageSize);
    taskImage_ = image;

    auto block = std::make_shared<ui::ImageView>(ui::ImageCatalog::named(kBlockImage));
    block->setTestId("task.blockImage");
    block->setContentMode(ui::ContentMode::AspectFit);
    root->addSubview(block);
    // Pinned to the image's corner with the same size and added after it, so the block picture
    // lies exactly on top.
    block->pin(Edge::Leading, image, Edge::Leading);
    block->pin(Edge::Top, image, Edge::Top);
    block->pin(Edge::Width, kTaskImageSize);
    block->pin(Edge::Height, kTaskImageSize);
    blockImage_ = block;

    auto description =
        LabelStyle{kQuicksandRegular, 16, OrbelinColors::mainGrayColor(), ui::TextAlignment::Center, 0}
            .make<ZKIQuickSandRegularLabel>("task.descriptionLabel", "");
    root->addSubview(description);
    description->pin(Edge::Leading, 24);
    description->pin(Edge::Trailing, 24);
    // The image ends at 40 + 120 = 160, so the text runs from 184 to 264.
    description->pin(Edge::Top, image, Edge::Bottom, 24);
    description->pin(Edge::Height, 80);
    descriptionLabel_ = description;

    auto back = std::make_shared<ui::Button>();
    back->setTestId("task.backButton");
    // Stays hidden until the completion in viewDidAppear shows it.
    back->setHidden(true);
    root->addSubview(back);
    back->pin(Edge::Leading, 12);
    back->pin(Edge::Top, 12);
    back->pin(Edge::Width, kBackButtonSize);
    back->pin(Edge::Height, kBackButtonSize);
    back->addTarget(ui::TouchUpInside, platform::weakFrom(this), &ZKITaskViewController::backButtonAction);
    backButton_ = back;
    setView(root);
}

// Calling setTaskType after this point changes neither text nor image, though viewDidAppear would
// still test the new type.
void ZKITaskViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    if (auto label = descriptionLabel())
        label->setText(ZKITasksManager::descriptionForTaskType(taskType_).value_or(""));
    if (auto image = taskImage()) image->setImage(ZKITasksManager::bigImageForTaskType(taskType_));
}

void ZKITaskViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    delayed_.cancel();
    // A new Cancelable replaces the cancelled one, so the call scheduled by the coming
    // viewDidAppear belongs to this appearance alone.
    delayed_ = platform::Cancelable();
    if (auto block = blockImage()) block->setAlpha(0);
}

// Counted from here, the back button turns from 0.3 to 0.55 s and the block picture fades in from
// 0.5 to 1.5 s, so the two overlap briefly. The block picture is scheduled first, so a missing
// back button doesn't stop it.
void ZKITaskViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    const auto weak = platform::weakFrom(this);
    if (!ZKITasksManager::sharedManager()->taskIsCompleted(taskType_)) {
        platform::Queue::main().after(platform::Clock::fromSeconds(kBlockDelay), delayed_.wrap([weak] {
            if (auto screen = weak.lock()) screen->showBlockImage();
        }));
    }
    const auto back = backButton();
    if (!back) return;
    auto image = ui::ImageCatalog::named(kBackImage);
    back->setImage(Version::isRTL() ? Transformations::invertedImage(image) : image);
    back->setBackgroundColor(ui::Color::white());
    // Half the width makes the square button a circle: 40 / 2 = 20. The value comes from the
    // bounds, so it follows a change of kBackButtonSize.
    back->layer().setCornerRadius(back->bounds().size.width / 2);
    back->setClipsToBounds(true);
    back->layer().setBorderWidth(1);
    back->layer().setBorderColor(OrbelinColors::mainGrayColor());
    const std::weak_ptr<ui::Button> weakBack = back;
    ui::animate(
        {.duration = kFlipDuration, .delay = kFlipDelay, .curve = ui::Curve::EaseInOut, .options = 0},
        [&back] {
            // The angle is set, not added to, so a later appearance ends at the same half turn
            // instead of turning further.
            auto transform = back->layer().transform();
            transform.rotateY = std::numbers::pi;
            back->layer().setTransform(transform);
        },
        [weakBack](bool) {
            // The argument is ignored, so the button is shown however the animation ended.
            if (auto button = weakBack.lock()) button->setHidden(false);
        });
}

// Fades the picture in and the task image down in one animation, so they change together. Each
// view is checked on its own; one that is gone doesn't hold back the other.
void ZKITaskViewController::showBlockImage() {
    const auto weak = platform::weakFrom(this);
    ui::animate(kBlockDuration, [weak] {
        const auto screen = weak.lock();
        if (!screen) return;
        if (auto block = screen->blockImage()) block->setAlpha(1);
        if (auto image = screen->taskImage()) image->setAlpha(kFadedTaskImageAlpha);
    });
}

// Without a navigation around the screen the tap does nothing.
void ZKITaskViewController::backButtonAction() {
    if (auto navigation = navigationController()) navigation->pop(true);
}
