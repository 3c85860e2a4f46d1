/*
 * Shows one podcast's episodes in a form sheet: a bar with title and close button above an
 * embedded list. openPopupWithPodcast() creates the controller, fills in its podcast, delegate and
 * block, and presents it. loadView() lays out the bar and the container, prepareForSegue() keeps
 * the list that the embed segue brings, and viewDidLoad() hands that list the podcast. The podcast
 * and the delegate must be set before the view loads, since viewDidLoad() reads them.
 */
#include "screens/lists/ZKIPodcastEpisodesViewController.h"

#include "kit/FormSheetPresets.h"
#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/ZKIQuickSandBoldButton.h"
#include "kit/ZKIQuickSandBoldLabel.h"
#include "platform/SharedFrom.h"
#include "platform/ui/app/Version.h"
#include "platform/ui/controllers/Segue.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/resources/Localization.h"
#include "screens/RootViewSize.h"

namespace {

using ui::Edge;

constexpr double kCloseWidth = 76;
constexpr double kCloseHeight = 32;
constexpr double kEpisodesMargin = 12;

}  // namespace

void ZKIPodcastEpisodesViewController::registerScenes() {
    ui::Storyboard::registerScene(
        kStoryboard, kSceneIdentifier,
        {.make = [] { return std::make_shared<ZKIPodcastEpisodesViewController>(); },
         .loadView = nullptr,
         .segues = {ui::SegueDescription::embed(kListSegue, ZKIListViewController::kSceneIdentifier,
                                                "podcastEpisodes.listContainer")},
         .initial = false});
}

// Used both for the sheet and for the root view in loadView(). The phone size is computed from the
// root view at each call, so the two agree as long as the root's size stays the same in between.
ui::Size ZKIPodcastEpisodesViewController::popupSize() {
    if (Version::isIpad()) return kTabletSize;
    const auto root = screens::rootViewSize();
    return {root.width, root.height * kPhoneHeightShare};
}

std::shared_ptr<ui::FormSheet> ZKIPodcastEpisodesViewController::openPopupWithPodcast(
    const std::shared_ptr<ENTPodcast>& podcast,
    const std::shared_ptr<ZKIMainViewControllerProtocol>& mainDelegate, CompletedBlock completedBlock) {
    // The cast is unchecked and relies on registerScenes() having registered this class under the
    // identifier; nothing here registers it on demand.
    const auto popup = std::static_pointer_cast<ZKIPodcastEpisodesViewController>(
        ui::Storyboard::named(kStoryboard)->instantiate(kSceneIdentifier));
    popup->podcastMenuItem_ = ZKIPodcastMenuItem::podcastMenuItemWithPodcastInfo(podcast);
    popup->mainDelegate_ = mainDelegate;
    popup->completedBlock_ = std::move(completedBlock);
    auto sheet = FormSheetPresets::createSheetFromViewController(popup, popupSize());
    sheet->present(nullptr, true);
    return sheet;
}

void ZKIPodcastEpisodesViewController::loadView() {
    const auto size = popupSize();
    auto root = std::make_shared<ui::View>(ui::Rect{{0, 0}, size});
    root->setTestId("podcastEpisodes");
    root->setBackgroundColor(ui::Color::white());
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    auto list =
        std::make_shared<ui::View>(ui::Rect{0, kTopBarHeight, size.width, size.height - kTopBarHeight});
    // The embed segue in registerScenes() names its container by this same string, so the two must
    // change together.
    list->setTestId("podcastEpisodes.listContainer");
    auto top = std::make_shared<ui::View>(ui::Rect{0, 0, size.width, kTopBarHeight});
    top->setTestId("podcastEpisodes.topView");
    top->setBackgroundColor(ui::Color::white());
    // The top bar first: the list is pinned below it.
    root->addSubview(top);
    root->addSubview(list);
    top->pin(Edge::Top);
    top->pin(Edge::Leading);
    top->pin(Edge::Trailing);
    top->pin(Edge::Height, kTopBarHeight);
    list->pin(Edge::Top, top, Edge::Bottom);
    list->pin(Edge::Leading);
    list->pin(Edge::Trailing);
    list->pin(Edge::Bottom);
    topView_ = top;

    auto close = std::make_shared<ZKIQuickSandBoldButton>(ui::Rect{0, 0, kCloseWidth, kCloseHeight});
    close->setTestId("podcastEpisodes.closeButton");
    close->setTitle(ui::L("Close"));
    close->setTitleColor(OrbelinColors::mainRedColor());
    close->titleLabel().setFont({kQuicksandBold, 15});
    close->setBackgroundColor(OrbelinColors::mainPlayerColor());
    close->addTarget(ui::TouchUpInside, platform::weakFrom(this),
                     &ZKIPodcastEpisodesViewController::closeButtonAction);
    top->addSubview(close);
    close->pin(Edge::Trailing, kEpisodesMargin);
    close->pin(Edge::CenterY);
    close->pin(Edge::Width, kCloseWidth);
    close->pin(Edge::Height, kCloseHeight);

    auto title = LabelStyle{kQuicksandBold, 16, OrbelinColors::mainGrayColor(), ui::TextAlignment::Natural}
                     .make<ZKIQuickSandBoldLabel>("podcastEpisodes.titleLabel", "");
    top->addSubview(title);
    // Starts at 12 * 1.5 = 18 and stops 12 + 76 + 12 = 100 points before the trailing edge, so a
    // long title does not run under the button. The button has to be in the bar before the title
    // is pinned to it.
    title->pin(Edge::Leading, kEpisodesMargin * 1.5);
    title->pin(Edge::Trailing, close, Edge::Leading, kEpisodesMargin);
    title->pin(Edge::Top);
    title->pin(Edge::Bottom);
    titleLabel_ = title;

    setView(root);
}

void ZKIPodcastEpisodesViewController::prepareForSegue(ui::Segue& segue) {
    if (segue.identifier() == kListSegue) listViewController_ = segue.destinationAs<ZKIListViewController>();
}

void ZKIPodcastEpisodesViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Set by prepareForSegue(), so the embed segue has to run before this; without a list only the
    // bar is filled.
    if (const auto list = listViewController()) {
        // The main delegate is held weakly, so the list is given null when it has gone by now.
        list->setContentDelegate(mainDelegate_.lock());
        list->hideTopBar();
        list->openMenuItem(podcastMenuItem_);
        list->setAnimateTitleLabel(false);
        list->setPopuDelegate(platform::sharedFrom(this));
    }
    if (const auto title = titleLabel(); title && podcastMenuItem_)
        title->setText(podcastMenuItem_->contentDescription().value_or(""));
    if (const auto top = topView_.lock()) ZKIListViewController::shadeTopBar(*top);
}

void ZKIPodcastEpisodesViewController::dismissViewController() {
    // A controller outside a sheet has nothing to dismiss, but the block below still runs.
    if (const auto sheet = ui::FormSheet::containing(*this)) sheet->dismiss(true);
    // Now, not once the sheet has gone.
    if (completedBlock_) completedBlock_();
}

void ZKIPodcastEpisodesViewController::closeButtonAction() {
    // Closes the sheet without running completedBlock_, unlike dismissViewController().
    if (const auto sheet = ui::FormSheet::containing(*this)) sheet->dismiss(true);
}
