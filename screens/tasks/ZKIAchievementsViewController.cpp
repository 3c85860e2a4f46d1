/*
 * Builds the sheet that shows overall task progress and registers the scenes it leads to, down to
 * the task detail. Control starts at presentPanel, which has the storyboard create the controller;
 * loadView then builds the views, and viewDidLoad fills them and subscribes to completed tasks.
 * The controller holds the label, track and fill constraint weakly, and setup copes with any of
 * them being gone. registerScenes has to run before the first presentPanel.
 */
#include "screens/tasks/ZKIAchievementsViewController.h"

#include "kit/FormSheetPresets.h"
#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/ZKIFeebackManager.h"
#include "kit/ZKIQuickSandBoldLabel.h"
#include "kit/ZKITasksManager.h"
#include "platform/SharedFrom.h"
#include "platform/ui/app/Version.h"
#include "platform/ui/controllers/FormSheet.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "platform/ui/resources/Localization.h"
#include "screens/RootViewSize.h"
#include "screens/tasks/TasksProgressBar.h"
#include "screens/tasks/ZKITaskTableViewCell.h"
#include "screens/tasks/ZKITaskViewController.h"
#include "screens/tasks/ZKITasksView.h"
#include "screens/tasks/ZKITasksViewController.h"

namespace {

using ui::Edge;

constexpr const char* kStoryboard = "Settings";
constexpr double kTopBarHeight = 50;

}  // namespace

// The make functions run when a scene is instantiated, not here, so the navigation scene can name
// the tasks scene although that one is registered after it.
void ZKIAchievementsViewController::registerScenes() {
    ZKITasksView::registerScenes();
    ZKITaskTableViewCell::registerScenes();
    // The embed segue names its container by test id, so this string must stay equal to the one
    // loadView sets on the container.
    ui::Storyboard::registerScene(
        kStoryboard, kSceneIdentifier,
        {.make = [] { return std::make_shared<ZKIAchievementsViewController>(); },
         .loadView = nullptr,
         .segues = {ui::SegueDescription::embed("embedTasks", kTasksNavigationSceneIdentifier,
                                                "achievements.tasksContainer")},
         .initial = false});
    ui::Storyboard::registerScene(
        kStoryboard, kTasksNavigationSceneIdentifier,
        {.make =
             [] {
                 auto navigation = std::make_shared<ui::NavigationController>();
                 // The sheet has its own title and the pushed detail its own back button, so the
                 // navigation's bar stays hidden.
                 navigation->setNavigationBarHidden(true, false);
                 navigation->setViewControllers(
                     {ui::Storyboard::named(kStoryboard)->instantiate(kTasksSceneIdentifier)});
                 return navigation;
             },
         .loadView = nullptr,
         .segues = {},
         .initial = false});
    ui::Storyboard::registerScene(kStoryboard, kTasksSceneIdentifier,
                                  {.make = [] { return std::make_shared<ZKITasksViewController>(); },
                                   .loadView = nullptr,
                                   .segues = {ui::SegueDescription::push(
                                       ZKITasksViewController::kTaskSegueIdentifier, kTaskSceneIdentifier)},
                                   .initial = false});
    ui::Storyboard::registerControllerScene<ZKITaskViewController>(kStoryboard, kTaskSceneIdentifier);
}

void ZKIAchievementsViewController::presentPanel() {
    ZKIFeebackManager::sendReportOpenAchievementsView();
    FormSheetPresets::createSheetFromViewControllerIdentifier(kSceneIdentifier, kStoryboard, panelSize())
        ->present(nullptr, true);
}

// Both presentPanel and loadView take the size from here, so the sheet and its root view start out
// equal. On a phone, a root of 400 x 800 points gives 400 x 720.
ui::Size ZKIAchievementsViewController::panelSize() {
    if (Version::isIpad()) return kTabletSize;
    const auto root = screens::rootViewSize();
    return {root.width, kPhoneHeightShare * root.height};
}

void ZKIAchievementsViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect{{0, 0}, panelSize()});
    root->setTestId("achievements");
    root->setBackgroundColor(ui::Color::white());
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    auto title = LabelStyle{kQuicksandBold, 18, OrbelinColors::mainGrayColor(), ui::TextAlignment::Center}
                     .make<ZKIQuickSandBoldLabel>("achievements.titleLabel", ui::L("Achievements"));
    root->addSubview(title);
    // The close button takes 6 + 44 = 50 points at the trailing edge, so the title stops where the
    // button begins; the same 50 on the leading side keeps the title centred.
    title->pin(Edge::Leading, 50);
    title->pin(Edge::Trailing, 50);
    title->pin(Edge::Top, 10);
    // 10 + 40 = 50 puts the title's bottom on kTopBarHeight; the progress bar starts 4 points
    // lower.
    title->pin(Edge::Height, kTopBarHeight - 10);

    auto close = std::make_shared<ui::Button>();
    close->setTestId("achievements.closeButton");
    close->setImage(ui::ImageCatalog::named("playerClose"));
    root->addSubview(close);
    close->pin(Edge::Trailing, 6);
    close->pin(Edge::Top, 8);
    close->pin(Edge::Width, 44);
    close->pin(Edge::Height, 44);
    close->addTarget(ui::TouchUpInside, platform::weakFrom(this),
                     &ZKIAchievementsViewController::closeButtonActionq);

    const auto bar = TasksProgressBar::add(*root, "achievements.progress", kTopBarHeight + 4, 20);
    bar.track->layer().setCornerRadius(TasksProgressBar::kTrackCornerRadius);
    bar.track->setClipsToBounds(true);
    taskLabel_ = bar.label;
    progressBarSuperView_ = bar.track;
    widthProgressBarConstraint_ = bar.fillWidth;

    auto container = std::make_shared<ui::View>();
    container->setTestId("achievements.tasksContainer");
    root->addSubview(container);
    container->pin(Edge::Leading);
    container->pin(Edge::Trailing);
    container->pin(Edge::Top, bar.track, Edge::Bottom, 14);
    container->pin(Edge::Bottom);
    setView(root);
}

void ZKIAchievementsViewController::viewDidLoad() {
    sdk::TrackedViewController::viewDidLoad();
    setScreenName(std::string(kScreenName));
    setup();
    // The callback holds the screen weakly, so the subscription can't keep a dismissed sheet
    // alive. It runs the whole of setup again, so a repeated notification gives the same result.
    taskObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        ZKITasksManager::kTaskDidCompleteNotification, [weak = platform::weakFrom(this)](const auto&) {
            if (auto screen = weak.lock()) screen->setup();
        });
}

// The shared pointers returned by the getters live until show returns, so the raw pointers stay
// valid for the whole call; a part that is gone arrives as null.
void ZKIAchievementsViewController::setup() {
    completedTasks_ = ZKITasksManager::sharedManager()->completedTasks();
    TasksProgressBar::show(taskLabel().get(), widthProgressBarConstraint().get(),
                           progressBarSuperView().get());
}

// Looks the sheet up from the controller instead of storing it; outside a sheet the tap does
// nothing.
void ZKIAchievementsViewController::closeButtonActionq() {
    if (auto sheet = ui::FormSheet::containing(*this)) sheet->dismiss(true);
}
