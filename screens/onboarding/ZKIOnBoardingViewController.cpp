/*
 * Runs the onboarding as a pager of lazily made pages, with Previous and Next buttons, dots and a
 * player bar at the bottom. Buttons and swipes both end in setCurrentIndex, which holds the
 * current index and gives the controls their look; pages come from one cache, filled in order.
 * Separately, the sound manager's callbacks raise the bar and update its texts and play button,
 * and presses on that button go back to the sound manager. registerScenes must have run before the
 * view loads, since viewDidLoad instantiates scenes by name.
 */
#include "screens/onboarding/ZKIOnBoardingViewController.h"

#include "ZKXDataProvider/entities/ENTRadio.h"
#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/ZKIQuickSandBoldButton.h"
#include "kit/ZKIQuickSandBoldScrollingLabel.h"
#include "kit/ZKIQuickSandRegularScrollingLabel.h"
#include "platform/SharedFrom.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/resources/Localization.h"
#include "platform/ui/views/Animation.h"
#include "playback/ZKUSoundManager.h"
#include "playback/ZKUSoundManagerDelegateManager.h"
#include "screens/onboarding/ZKIFinishOnBoardingViewController.h"
#include "screens/onboarding/ZKIItemPageOnBoardingViewController.h"
#include "screens/onboarding/ZKILoginOnBoardingViewController.h"
#include "screens/onboarding/ZKIOnBoardingCountryTableViewCell.h"
#include "screens/onboarding/ZKIOnBoardingViewController_iPad.h"
#include "screens/onboarding/ZKIPodcastsOnBoardingModel.h"
#include "screens/onboarding/ZKIRadiosOnBoardingModel.h"
#include "screens/onboarding/ZKIWellcomeOnBoardingViewController.h"
#include "services/ZKUDefaults.h"

namespace {

using ui::Edge;

constexpr double kControlsHeight = 50;
constexpr double kButtonWidth = 96;
constexpr double kButtonHeight = 34;
constexpr double kOnBoardingMargin = 12;
constexpr double kPlayButtonSize = 44;

}  // namespace

void ZKIOnBoardingViewController::registerScenes() {
    ui::Storyboard::registerControllerScene<ZKIOnBoardingViewController>("Main_iPhone", kSceneIdentifier);
    // The pager has a class and a storyboard for each device, under the same scene identifier; the
    // pages below are registered once, in kPagesStoryboard, and serve both.
    ui::Storyboard::registerControllerScene<ZKIOnBoardingViewController_iPad>("Main_iPad", kSceneIdentifier);
    ui::Storyboard::registerControllerScene<ui::PageViewController>(kPagesStoryboard,
                                                                    kPageViewSceneIdentifier);
    ui::Storyboard::registerControllerScene<ZKIWellcomeOnBoardingViewController>(
        kPagesStoryboard, ZKIWellcomeOnBoardingViewController::kSceneIdentifier);
    ZKIItemPageOnBoardingViewController::registerScenes();
    ui::Storyboard::registerControllerScene<ZKILoginOnBoardingViewController>(
        kPagesStoryboard, ZKILoginOnBoardingViewController::kSceneIdentifier);
    ui::Storyboard::registerControllerScene<ZKIFinishOnBoardingViewController>(
        kPagesStoryboard, ZKIFinishOnBoardingViewController::kSceneIdentifier);
    ZKIOnBoardingCountryTableViewCell::registerScenes();
}

// ---- Views --------------------------------------------------------------------------------------

void ZKIOnBoardingViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 480});
    root->setTestId("onboarding");
    root->setBackgroundColor(OrbelinColors::mainRedColor());
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    root->setClipsToBounds(true);
    // The buttons belong to this controller's own view, so a strong target would form a cycle and
    // keep the controller alive.
    const auto weak = platform::weakFrom(this);

    // The preview bar first: the controls stand on it and the pages on the controls.
    auto player = std::make_shared<ui::View>();
    player->setTestId("onboarding.playerView");
    player->setBackgroundColor(OrbelinColors::mainGrayColor());
    root->addSubview(player);
    player->pin(Edge::Leading);
    player->pin(Edge::Trailing);
    // Both constraints are kept because the bar is moved by them later: viewDidLoad lowers it by
    // its height and playerDidStartLoadingObject brings it back to 0.
    auto bottom = player->pin(Edge::Bottom);
    bottom->setIdentifier(kPlayerBottomSpaceIdentifier);
    auto height = player->pin(Edge::Height, kPlayerHeight);
    height->setIdentifier(kPlayerHeightIdentifier);
    playerView_ = player;
    playerBottomSpaceConstraint_ = bottom;
    playerHeightConstraint_ = height;

    auto play = ZKIGlobalPlayButton::make({0, 0, kPlayButtonSize, kPlayButtonSize}, "onboarding.playButton");
    player->addSubview(play);
    play->pin(Edge::Leading, kOnBoardingMargin);
    play->pin(Edge::CenterY);
    play->pin(Edge::Width, kPlayButtonSize);
    play->pin(Edge::Height, kPlayButtonSize);
    playButton_ = play;

    auto title = LabelStyle{kQuicksandBold, 15, ui::Color::white()}.make<ZKIQuickSandBoldScrollingLabel>(
        "onboarding.titleLabel", "");
    player->addSubview(title);
    title->pin(Edge::Leading, play, Edge::Trailing, kOnBoardingMargin);
    title->pin(Edge::Trailing, kOnBoardingMargin);
    title->pin(Edge::Top, 10);
    title->pin(Edge::Height, 20);
    titleLabel_ = title;

    auto subtitle =
        LabelStyle{kQuicksandRegular, 12, ui::Color::white()}.make<ZKIQuickSandRegularScrollingLabel>(
            "onboarding.subTitleLabel", "");
    player->addSubview(subtitle);
    subtitle->pin(Edge::Leading, title, Edge::Leading);
    subtitle->pin(Edge::Trailing, kOnBoardingMargin);
    subtitle->pin(Edge::Top, title, Edge::Bottom, 2);
    subtitle->pin(Edge::Height, 18);
    subTitleLabel_ = subtitle;

    auto controls = std::make_shared<ui::View>();
    controls->setTestId("onboarding.controlsView");
    root->addSubview(controls);
    controls->pin(Edge::Leading);
    controls->pin(Edge::Trailing);
    // Tied to the bar's top rather than to the root's bottom, so the controls rise and sink with
    // the bar, and the pages' area above them shrinks and grows to match.
    controls->pin(Edge::Bottom, player, Edge::Top);
    controls->pin(Edge::Height, kControlsHeight);

    const auto addButton = [&](const char* testId, Edge side, void (ZKIOnBoardingViewController::*action)()) {
        auto button = std::make_shared<ZKIQuickSandBoldButton>(ui::Rect{0, 0, kButtonWidth, kButtonHeight});
        button->setTestId(testId);
        button->setTitleColor(ui::Color::white());
        button->titleLabel().setFont({kQuicksandBold, 16});
        button->addTarget(ui::TouchUpInside, weak, action);
        controls->addSubview(button);
        button->pin(side, kOnBoardingMargin);
        button->pin(Edge::CenterY);
        button->pin(Edge::Width, kButtonWidth);
        button->pin(Edge::Height, kButtonHeight);
        return button;
    };
    previousButton_ =
        addButton("onboarding.previousButton", Edge::Leading, &ZKIOnBoardingViewController::previousAction);
    nextButton_ =
        addButton("onboarding.nextButton", Edge::Trailing, &ZKIOnBoardingViewController::nextAction);

    auto dots = std::make_shared<ui::PageControl>();
    dots->setTestId("onboarding.pageControl");
    // The buttons move between pages; the dots only show where the user is.
    dots->setUserInteractionEnabled(false);
    controls->addSubview(dots);
    dots->pin(Edge::CenterX);
    dots->pin(Edge::CenterY);
    dots->pin(Edge::Width, kDots * 16);
    dots->pin(Edge::Height, 37);
    pageControl_ = dots;

    auto content = std::make_shared<ui::View>();
    content->setTestId("onboarding.contentView");
    root->addSubview(content);
    content->pin(Edge::Top);
    content->pin(Edge::Leading);
    content->pin(Edge::Trailing);
    // The pages get what the controls and the visible part of the bar leave. In a root 480 high
    // with the bar lowered that is 480 - 50 = 430; raising the bar takes its height off this.
    content->pin(Edge::Bottom, controls, Edge::Top);
    contentView_ = content;

    setView(root);
}

void ZKIOnBoardingViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const auto me = platform::sharedFrom(this);
    // From here on the player's callbacks can reach this controller, so the bar's views must
    // already exist; loadView has made them.
    ZKUSoundManagerDelegateManager::sharedInstance()->setOnBoardingDelegate(me);
    playButton()->setDelegate(me);

    pageVC_ = std::static_pointer_cast<ui::PageViewController>(
        ui::Storyboard::named(kPagesStoryboard)->instantiate(kPageViewSceneIdentifier));
    const auto content = contentView();
    // Resolves the constraints first, since the page view's frame is taken from the content view's
    // bounds on the next line.
    view()->layoutIfNeeded();
    pageVC_->view()->setFrame({{0, 0}, content->bounds().size});
    pageVC_->view()->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    pageVC_->setDelegate(me);
    pageVC_->setDataSource(me);
    // Makes only page 0, without animation. The later pages are made when a button or a swipe
    // first needs them.
    pageVC_->setPage(viewControllerForPageOnBoarding(0), ui::PageDirection::Forward, false);
    addChild(pageVC_);
    content->addSubview(pageVC_->view());
    pageVC_->didMoveToParent(this);

    pageControl()->setNumberOfPages(kDots);
    // From another index, so that every control takes page 0's look.
    setCurrentIndex(1);
    setCurrentIndex(0);

    // A negative bottom space as large as the bar's height puts the bar just below the root, which
    // clips it. The layout pass that follows applies this at once, so the first raise animates
    // from there.
    playerBottomSpaceConstraint()->setConstant(-playerHeightConstraint()->constant());
    view()->layoutIfNeeded();
}

// ---- Pages --------------------------------------------------------------------------------------

void ZKIOnBoardingViewController::setCurrentIndex(int index) {
    // Repeated calls for the same index are normal, as moveTo and the transition callbacks may
    // each report the same page; they stop here without touching the controls.
    if (index == currentIndex_) return;
    currentIndex_ = index;
    const auto previous = previousButton();
    const auto next = nextButton();
    previous->setTitle(ui::L("Previous"));
    // Page 3 already says "Finish" although one more page follows: pressing it there leads to
    // kLastPage.
    next->setTitle(ui::L(index == 3 || index == kLastPage ? "Finish" : "Next"));
    previous->setEnabled(index != 0);
    previous->setAlpha(index != 0 ? 1.0 : kDisabledAlpha);
    // Overrides the state just given to Previous. At index 3 both buttons work; at kLastPage both
    // are disabled and dimmed, and only a swipe leads back, since pageBefore still answers there.
    if (index == kLastPage) {
        for (const auto& button : {previous, next}) {
            button->setEnabled(false);
            button->setAlpha(kDisabledAlpha);
        }
    } else {
        next->setEnabled(true);
        next->setAlpha(1.0);
    }
    pageControl()->setCurrentPage(index);
}

std::shared_ptr<ZKIPageOnBoardingViewController> ZKIOnBoardingViewController::makePage(int index) {
    const auto board = ui::Storyboard::named(kPagesStoryboard);
    std::shared_ptr<ZKIPageOnBoardingViewController> page;
    switch (index) {
        case 0:
            page = std::static_pointer_cast<ZKIPageOnBoardingViewController>(
                board->instantiate(ZKIWellcomeOnBoardingViewController::kSceneIdentifier));
            break;
        case 1:
        case 2: {
            auto item = std::static_pointer_cast<ZKIItemPageOnBoardingViewController>(
                board->instantiate(ZKIItemPageOnBoardingViewController::kSceneIdentifier));
            // Radios and podcasts share one scene and differ only by model, which has to be set
            // before the page's view loads.
            if (index == 1) {
                item->setModel(std::make_shared<ZKIRadiosOnBoardingModel>());
            } else {
                item->setModel(std::make_shared<ZKIPodcastsOnBoardingModel>());
            }
            page = item;
            break;
        }
        case 3:
            page = std::static_pointer_cast<ZKIPageOnBoardingViewController>(
                board->instantiate(ZKILoginOnBoardingViewController::kSceneIdentifier));
            break;
        case kLastPage:
            page = std::static_pointer_cast<ZKIPageOnBoardingViewController>(
                board->instantiate(ZKIFinishOnBoardingViewController::kSceneIdentifier));
            break;
        default:
            // An index without a page gives null, which viewControllerForPageOnBoarding and moveTo
            // take as "nowhere to go".
            return nullptr;
    }
    // Every page knows its index before its view loads, which the page view asks for at once.
    page->setPageOnBoarding(index);
    page->setDelegate(platform::sharedFrom(this));
    return page;
}

std::shared_ptr<ZKIPageOnBoardingViewController> ZKIOnBoardingViewController::viewControllerForPageOnBoarding(
    int index) {
    if (index < 0) return nullptr;
    // Pages are made strictly in order, so that a page's place in pages_ is its index: asking for
    // 2 with an empty cache makes 0, 1 and 2. Made pages are kept, so going back shows the same
    // page in the state it was left. If makePage gives null, the cache stays as it is.
    while (static_cast<int>(pages_.size()) <= index) {
        auto page = makePage(static_cast<int>(pages_.size()));
        if (!page) return nullptr;
        pages_.push_back(std::move(page));
    }
    return pages_[static_cast<std::size_t>(index)];
}

int ZKIOnBoardingViewController::indexOf(const std::shared_ptr<ui::ViewController>& page) {
    const auto onBoarding = std::dynamic_pointer_cast<ZKIPageOnBoardingViewController>(page);
    // Relies on makePage having numbered the page. Null or a controller of another kind gives -1,
    // which the callers below treat as no page.
    return onBoarding ? onBoarding->pageOnBoarding() : -1;
}

void ZKIOnBoardingViewController::moveTo(int index, ui::PageDirection direction) {
    const auto page = viewControllerForPageOnBoarding(index);
    if (!page) return;
    // Set before the animation, so the controls change at once and a quick second press counts
    // from the new page.
    setCurrentIndex(index);
    const auto weak = platform::weakFrom(this);
    // The completion may run after the pager is gone, hence the weak pointer.
    pageVC_->setPage(page, direction, true, [weak, index](bool) {
        if (const auto pager = weak.lock()) pager->setCurrentIndex(index);
    });
}

void ZKIOnBoardingViewController::nextAction() {
    // On the last page the next index has no page and moveTo returns without effect. This matters
    // because presentNextOnBoardingPage comes here too, whatever the button's state.
    moveTo(currentIndex_ + 1, ui::PageDirection::Forward);
}

void ZKIOnBoardingViewController::previousAction() {
    if (currentIndex_ > 0) moveTo(currentIndex_ - 1, ui::PageDirection::Reverse);
}

void ZKIOnBoardingViewController::presentNextOnBoardingPage() {
    nextAction();
}

void ZKIOnBoardingViewController::closeOnBoarding() {
    // Stored before the dismissal begins, so the mark does not depend on the animation finishing.
    ZKUDefaults::setSawTutorial(true);
    dismiss(true);
}

std::shared_ptr<ui::ViewController> ZKIOnBoardingViewController::pageBefore(
    ui::PageViewController&, const std::shared_ptr<ui::ViewController>& page) {
    const int index = indexOf(page);
    // Null tells the page view that there is nothing on that side; both page 0 and an unknown page
    // (-1) give it.
    return index > 0 ? viewControllerForPageOnBoarding(index - 1) : nullptr;
}

std::shared_ptr<ui::ViewController> ZKIOnBoardingViewController::pageAfter(
    ui::PageViewController&, const std::shared_ptr<ui::ViewController>& page) {
    const int index = indexOf(page);
    // The lower bound matters: without it an unknown page, at -1, would be followed by page 0.
    return index >= 0 && index < kLastPage ? viewControllerForPageOnBoarding(index + 1) : nullptr;
}

void ZKIOnBoardingViewController::willTransition(ui::PageViewController&,
                                                 const std::shared_ptr<ui::ViewController>& pending) {
    // Moves the controls as soon as a swipe starts, before it is known whether it will be
    // completed.
    if (const int index = indexOf(pending); index >= 0) setCurrentIndex(index);
}

void ZKIOnBoardingViewController::didFinish(ui::PageViewController& pager, bool,
                                            const std::shared_ptr<ui::ViewController>&, bool) {
    // Reads the page really on screen instead of the completed flag, which also undoes an
    // abandoned swipe: from page 1 towards 2, willTransition sets 2, and this sets 1 again.
    if (const int index = indexOf(pager.currentPage()); index >= 0) setCurrentIndex(index);
}

// ---- The preview bar ----------------------------------------------------------------------------

void ZKIOnBoardingViewController::setPlayButtonState(int state) {
    // The player can report at any time, so this and setSubtitle do nothing when their view is
    // absent.
    if (const auto button = playButton()) button->setState(state);
}

void ZKIOnBoardingViewController::setSubtitle(const std::string& text) {
    if (const auto label = subTitleLabel()) label->setText(text);
}

void ZKIOnBoardingViewController::playerDidStartLoadingObject(const Object& object) {
    // Only a lowered bar is animated; when another object starts with the bar already up, just its
    // texts change. No callback here lowers it again. The block captures by reference, so it must
    // run before animate returns.
    if (const auto bottom = playerBottomSpaceConstraint(); bottom && bottom->constant() != 0) {
        ui::animate(kPlayerAnimationDuration, [&] {
            bottom->setConstant(0);
            view()->layoutIfNeeded();
        });
    }
    if (const auto label = titleLabel()) label->setText(object ? object->title().value_or("") : "");
    setPlayButtonState(ZKIGlobalPlayButton::kLoading);
    setSubtitle(ui::L("Connecting"));
}

void ZKIOnBoardingViewController::playerDidStartPlayingObject(const Object& object) {
    std::string line;
    // A station shows its city and frequency, anything else its subtitle. Without an object, or
    // without a value, the line is empty and replaces "Connecting".
    if (const auto radio = std::dynamic_pointer_cast<ENTRadio>(object)) {
        line = radio->cityAndFrequency().value_or("");
    } else if (object) {
        line = object->subTitle().value_or("");
    }
    setSubtitle(line);
    setPlayButtonState(ZKIGlobalPlayButton::kPause);
}

void ZKIOnBoardingViewController::playerIsBufferingWithPercentage(std::int32_t percentage) {
    setPlayButtonState(ZKIGlobalPlayButton::kLoading);
    setSubtitle(ui::L("Buffering", {percentage}));
}

void ZKIOnBoardingViewController::playerDidReceiveError(const std::string& error) {
    // The error takes the subtitle's place and the title stays; the button offers play again, so a
    // press can retry the current object.
    setSubtitle(error);
    setPlayButtonState(ZKIGlobalPlayButton::kPlay);
}

void ZKIOnBoardingViewController::playerDidStopWithResetMessage(bool) {
    // As with the three callbacks below, only the button changes: title and subtitle stay, and so
    // does the bar, which keeps the last object at hand to play again.
    setPlayButtonState(ZKIGlobalPlayButton::kPlay);
}
void ZKIOnBoardingViewController::playerDidReset() {
    setPlayButtonState(ZKIGlobalPlayButton::kPlay);
}
void ZKIOnBoardingViewController::playerDidComplete() {
    setPlayButtonState(ZKIGlobalPlayButton::kPlay);
}
void ZKIOnBoardingViewController::playerDidPause() {
    setPlayButtonState(ZKIGlobalPlayButton::kPlay);
}

void ZKIOnBoardingViewController::playButtonDidPress() {
    const auto sound = ZKUSoundManager::sharedInstance();
    // Any status other than 0 counts as active and is paused. The button's look is not changed
    // here; it follows from the callbacks that the sound manager sends.
    if (sound->currentPlayerStatus() != 0) {
        sound->pauseCurrentPlayingObject();
    } else {
        sound->playCurrentPlayingObject();
    }
}

bool ZKIOnBoardingViewController::respondsToSelector(std::string_view selector) const {
    // Callers may ask this before an optional callback, so a newly implemented one has to be named
    // here, spelled exactly as the caller asks for it, or it will be passed over.
    return selector == ZKIGlobalPlayButtonDelegate::kPlayButtonDidPressSelector ||
           selector == "playerDidReset" || selector == "playerDidComplete" || selector == "playerDidPause" ||
           selector == "pageViewController:willTransitionToViewControllers:" ||
           selector == "pageViewController:didFinishAnimating:previousViewControllers:transitionCompleted:";
}
