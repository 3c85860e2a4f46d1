/*
 * Lays out the phone's main screen and moves the player panel over it. Embed segues bring in the
 * top bar, the content container and the panel; menu choices, search and titles are passed on to
 * the first two. The panel's position is one number, the constant of the playerTopSpace
 * constraint, and opening, closing, dragging and the bounce work by changing it and forcing a
 * layout. When the panel opens or closes, its animationState changes before that layout, because
 * viewDidLayoutSubviews reads it to decide whether the open position must be set again.
 */
#include "app/navigation/phone/ZKIMainViewController_iPhone.h"

#include <cmath>

#include "app/navigation/phone/PlayerDockView.h"
#include "kit/ZKIPopUpViewController.h"
#include "platform/SharedFrom.h"
#include "platform/ui/controllers/Segue.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/input/PanGestureRecognizer.h"
#include "platform/ui/resources/Localization.h"
#include "platform/ui/views/Animation.h"

namespace {

using ui::Edge;

constexpr double kBannerHeight = 50;

}  // namespace

// The last argument of each embed names the view that receives the child, by the test id loadView
// gives it. Renaming "main.topContainer" or "main.container" in one place only would leave the
// child without its place.
void ZKIMainViewController_iPhone::registerScenes(const std::string& storyboard) {
    auto segues = baseSegues(ZKIGlobalPlayerViewController_iPhone::kSceneIdentifier);
    segues.push_back(ui::SegueDescription::embed(kTopSegue, ZKITopBarViewController::kSceneIdentifier,
                                                 "main.topContainer"));
    segues.push_back(ui::SegueDescription::embed(
        kContainerSegue, ZKIContainerViewController::kSceneIdentifier, "main.container"));
    ui::Storyboard::registerScene(storyboard, kSceneIdentifier,
                                  {.make = [] { return std::make_shared<ZKIMainViewController_iPhone>(); },
                                   .loadView = nullptr,
                                   .segues = std::move(segues),
                                   .initial = false});
    registerEmbeddedScenes(storyboard);
    ZKIGlobalPlayerViewController_iPhone::registerScenes(storyboard);
    ZKITopBarViewController::registerScenes(storyboard);
    ZKIContainerViewController::registerScenes(storyboard);
}

// ---- The screen -------------------------------------------------------------------------------

void ZKIMainViewController_iPhone::loadView() {
    // The frames are a starting layout for 320 by 548 points; the constraints adapt it to the real
    // size.
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 548});
    root->setTestId("main");
    root->setBackgroundColor(ui::Color::rgb255(244, 244, 247));
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    auto top = std::make_shared<ui::View>(ui::Rect{0, 0, 320, ZKITopBarView::kHeight});
    top->setTestId("main.topContainer");
    root->addSubview(top);
    top->pin(Edge::Top);
    top->pin(Edge::Leading);
    top->pin(Edge::Trailing);
    top->pin(Edge::Height, ZKITopBarView::kHeight);

    auto pub = std::make_shared<ui::View>(ui::Rect{0, 498, 320, kBannerHeight});
    pub->setTestId("main.pubContainer");
    root->addSubview(pub);
    pub->pin(Edge::Leading);
    pub->pin(Edge::Trailing);
    pub->pin(Edge::Bottom);
    // The content and the clip both end at the banner's top, so a change of this one height moves
    // them together.
    auto pubHeight = pub->pin(Edge::Height, kBannerHeight);

    auto content = std::make_shared<ui::View>(ui::Rect{0, ZKITopBarView::kHeight, 320, 406});
    content->setTestId("main.container");
    root->addSubview(content);
    content->pin(Edge::Top, top, Edge::Bottom);
    content->pin(Edge::Leading);
    content->pin(Edge::Trailing);
    // Keeps the strip of the closed panel free, so that the end of the content does not lie behind
    // it.
    auto bottomSpace = content->pin(Edge::Bottom, pub, Edge::Top, kClosedTopSpace);
    bottomSpace->setIdentifier("main.containerBottonSpace");
    containerBottonSpace_ = bottomSpace;

    // In front of the content, which the banner covers while it is open.
    auto popUp = std::make_shared<ui::View>(
        ui::Rect{0, ZKITopBarView::kHeight, 320, ZKIPopUpViewController::kDesignedHeight});
    popUp->setTestId("main.popUpContainer");
    root->addSubview(popUp);
    popUp->pin(Edge::Top, top, Edge::Bottom);
    popUp->pin(Edge::Leading);
    popUp->pin(Edge::Trailing);
    auto popUpHeight = popUp->pin(Edge::Height, ZKIPopUpViewController::kDesignedHeight);
    popUpHeight->setIdentifier("main.popUpContainerHeight");

    // The panel's place above the banner, which it never covers.
    auto clip = std::make_shared<PlayerDockView>(ui::Rect{0, 0, 320, 498});
    clip->setTestId("main.playerClip");
    clip->setClipsToBounds(true);
    // Added after the top bar, the content and the pop-up, so an open panel covers all three. The
    // clip spans the same area even while the panel is closed, which is why its hitTest must not
    // answer with the clip itself.
    root->addSubview(clip);
    clip->pin(Edge::Top);
    clip->pin(Edge::Leading);
    clip->pin(Edge::Trailing);
    clip->pin(Edge::Bottom, pub, Edge::Top);

    // The panel's dock: as high as the panel, from the banner's top down. The panel's bottom lies
    // playerTopSpace above the dock's, so its top lies playerTopSpace above the banner.
    auto dock = std::make_shared<ui::View>(ui::Rect{0, 498, 0, 0});
    dock->setTestId("main.playerDock");
    // Hidden and without width: the dock is there only for the constraints to measure against.
    dock->setHidden(true);
    clip->addSubview(dock);
    dock->pin(Edge::Top, clip, Edge::Bottom);
    dock->pin(Edge::Leading);
    dock->pin(Edge::Width, 0);
    auto height = dock->pin(Edge::Height, kClosedTopSpace);
    height->setIdentifier("main.playerHeight");
    playerHeight_ = height;

    auto player = std::make_shared<ui::View>(ui::Rect{0, 452, 320, kClosedTopSpace});
    player->setTestId("main.playerContainer");
    clip->addSubview(player);
    player->pin(Edge::Leading);
    player->pin(Edge::Trailing);
    // The shared height cancels out, so the panel's top depends on the top space alone. Take a
    // clip 498 points high, a height of 544 and a top space of 46: the dock ends at 1042, the
    // panel ends at 996 and starts at 452, which is 46 above the banner.
    player->pin(Edge::Height, dock, Edge::Height);
    auto topSpace = player->pin(Edge::Bottom, dock, Edge::Bottom, kClosedTopSpace);
    topSpace->setIdentifier("main.playerTopSpace");
    playerTopSpace_ = topSpace;

    setContainerHeights(pubHeight, popUpHeight);
    setView(root);
}

void ZKIMainViewController_iPhone::prepareForSegue(ui::Segue& segue) {
    ZKIUniversalMainViewController::prepareForSegue(segue);
    const auto me = platform::sharedFrom(this);
    if (segue.identifier() == kContainerSegue) {
        container_ = segue.destinationAs<ZKIContainerViewController>();
        // Home is opened here because the left menu merely highlights its first row on appearing
        // and routes nothing.
        openHome();
    } else if (segue.identifier() == kTopSegue) {
        const auto top = segue.destinationAs<ZKITopBarViewController>();
        topViewController_ = top;
        if (top) top->setDelegate(me);
    } else if (auto player = segue.destinationAs<ZKIGlobalPlayerViewController_iPhone>()) {
        // The panel is recognised by its destination type, after the two segues known by
        // identifier have been ruled out.
        player->setGestureRecognizeDelegate(me);
    }
}

void ZKIMainViewController_iPhone::viewDidLoad() {
    ZKIUniversalMainViewController::viewDidLoad();
    if (auto space = containerBottonSpace_.lock()) space->setConstant(kClosedTopSpace);
    // The panel has its full height even while closed and is only slid down, so opening moves it
    // without resizing it.
    if (auto height = playerHeight()) height->setConstant(openTopSpace());
    if (auto topSpace = playerTopSpace()) topSpace->setConstant(kClosedTopSpace);
}

// The panel's full height and its open top space both depend on the screen's height and are set
// again after a layout. The closed top space is a constant, so a closed panel needs only the new
// height.
void ZKIMainViewController_iPhone::viewDidLayoutSubviews() {
    ZKIUniversalMainViewController::viewDidLayoutSubviews();
    // The screen's height follows the window: the panel keeps its geometry.
    if (auto height = playerHeight()) height->setConstant(openTopSpace());
    const auto player = playerVCiPhone();
    if (auto topSpace = playerTopSpace();
        topSpace && player && player->animationState() == ZKIGlobalPlayerViewController_iPhone::kOpen)
        topSpace->setConstant(openTopSpace());
}

// The top space of a fully open panel, and also the panel's height. A 548-point screen less a
// 50-point banner leaves 498; with a closed strip of 46, say, the result is 544. The panel's top
// then lies 46 points above the screen, so the strip that shows while closed is out of sight and
// the rest exactly fills the space above the banner.
double ZKIMainViewController_iPhone::openTopSpace() const {
    const auto banner = pubContrainerheight();
    // viewIfLoaded keeps a question about geometry from loading the view; without a view the
    // height counts as 0, and without a banner so does the banner's.
    const auto& root = viewIfLoaded();
    return (root ? root->bounds().size.height : 0) - (banner ? banner->constant() : 0) + kClosedTopSpace;
}

// ---- Title and routing ------------------------------------------------------------------------

std::shared_ptr<ZKIMainViewControllerProtocol> ZKIMainViewController_iPhone::asMainDelegate() {
    return platform::sharedFrom(this);
}

void ZKIMainViewController_iPhone::setTopTitleWithString(const std::string& title) {
    // Remembered before the top bar is looked up, so the title is kept even when there is no bar
    // to show it.
    lastTitle_ = title;
    if (auto top = topViewController(); top && top->topBarView())
        top->topBarView()->titleLabel()->setText(title);
}

void ZKIMainViewController_iPhone::openHome() {
    if (auto container = containerViewController()) container->openHomeWithDelegate(asMainDelegate());
    setTopTitleWithString(ui::L("Home"));
}

void ZKIMainViewController_iPhone::openMenuWithMenuItem(const std::shared_ptr<ZKIMenuItem>& item) {
    // The container may be missing, and its search view may exist without being on screen. The
    // superview test below tells a shown search from one that is merely kept.
    const auto container = containerViewController();
    const auto& name = item->menuItemName();
    // The chosen screen shows: a search open over the content closes.
    if (const auto search = container ? container->searchView() : nullptr; search && search->superview())
        hideSearchView({});
    if (container) {
        if (name == ui::L("Radios") || name == ui::L("Podcasts") || name == ui::L("Tops") ||
            name == ui::L("Favorte_menu_left")) {
            container->openMenuItemsWithMenuItem(item, asMainDelegate());
        } else if (name == ui::L("Preferences")) {
            container->openSettings();
        } else {
            // Home and names not matched above end here. The container is called directly, as
            // openHome() would also set a title that the last line of this method replaces at
            // once.
            container->openHomeWithDelegate(asMainDelegate());
        }
    }
    setTopTitleWithString(name);
}

void ZKIMainViewController_iPhone::openSearchView() {
    if (auto top = topViewController(); top && top->topBarView()) top->topBarView()->openSearchPanel();
}

void ZKIMainViewController_iPhone::openPlayerDelegateHandlerWithRadio(const Object& object) {
    streamableObjectSelected(object, nullptr);
    openPlayer();
}

// ---- ZKIMainViewControllerProtocol ------------------------------------------------------------

bool ZKIMainViewController_iPhone::respondsToSelector(std::string_view selector) const {
    // Names not listed are left to the base class, so a further handler of this class that callers
    // ask for by name must be added to the list.
    return selector == "menuButtonPressed" || selector == "showSearchView" || selector == "hideSearchView:" ||
           selector == "searchHideKeyBoard" || selector == "openListPodcastEpisodes:" ||
           ZKIUniversalMainViewController::respondsToSelector(selector);
}

void ZKIMainViewController_iPhone::menuButtonPressed() {
    if (auto right = rightDelegate_.lock()) right->hamburgerButtonPressed();
}

void ZKIMainViewController_iPhone::showSearchView() {
    if (auto container = containerViewController()) container->showSearchViewWithDelegate(asMainDelegate());
}

void ZKIMainViewController_iPhone::hideSearchView(std::function<void()> completion) {
    if (auto top = topViewController(); top && top->topBarView())
        top->topBarView()->restoreSearchButtonState();
    // The completion is handed to the container if there is one and otherwise called here, so a
    // caller's next step does not get lost. It may be empty, as it is from openMenuWithMenuItem,
    // hence the test before the call.
    if (auto container = containerViewController()) {
        container->hideSearchView(completion);
    } else if (completion) {
        completion();
    }
}

void ZKIMainViewController_iPhone::openListPodcastEpisodes(const std::shared_ptr<ENTPodcast>& podcast) {
    if (auto container = containerViewController())
        container->openPodcastEpisodesList(podcast, asMainDelegate());
}

void ZKIMainViewController_iPhone::searchHideKeyBoard() {
    if (auto top = topViewController(); top && top->topBarView()) top->topBarView()->hideKeyboard();
}

std::shared_ptr<ui::View> ZKIMainViewController_iPhone::viewForAnchor(int kind) {
    // The base class goes first; the top bar's buttons are tried only for a kind it has no view
    // for.
    if (auto anchor = ZKIUniversalMainViewController::viewForAnchor(kind)) return anchor;
    const auto top = topViewController();
    if (!top || !top->topBarView()) return nullptr;
    if (kind == kTipMenuButton) return top->topBarView()->menuButton();
    if (kind == kTipSearch) return top->topBarView()->searchButton();
    return nullptr;
}

// ---- The player panel -------------------------------------------------------------------------

void ZKIMainViewController_iPhone::movePlayer(double topSpace, double duration) {
    const auto constraint = playerTopSpace();
    const auto player = playerVCiPhone();
    if (!constraint) return;
    const double open = openTopSpace();
    // The animation blocks in these methods capture locals by reference, so they depend on
    // ui::animate running them before it returns. Anything that runs later, such as a completion,
    // must capture by value.
    ui::animate(duration, [&] {
        constraint->setConstant(topSpace);
        // The minimized strip fades as the panel rises: with an open space of 544, a top space of
        // 272 gives 1 - 0.5 = 0.5, and 544 gives 0.
        if (player) player->updateMinimizedPlayerWithAlpha(1 - topSpace / open);
        view()->layoutIfNeeded();
    });
}

void ZKIMainViewController_iPhone::openPlayer() {
    const auto constraint = playerTopSpace();
    const auto player = playerVCiPhone();
    if (!constraint) return;
    // A new constant moves nothing by itself. The layoutIfNeeded inside the block applies it, and
    // that is what makes the move animated.
    constraint->setConstant(openTopSpace());
    if (player) player->setAnimationState(ZKIGlobalPlayerViewController_iPhone::kOpen);
    ui::animate(kPlayerDuration, [&] {
        view()->layoutIfNeeded();
        if (player) player->updateMinimizedPlayerWithAlpha(0);
    });
}

void ZKIMainViewController_iPhone::closePlayer() {
    const auto constraint = playerTopSpace();
    const auto player = playerVCiPhone();
    if (!constraint) return;
    constraint->setConstant(kClosedTopSpace);
    // Set before the layout below: if the state were still kOpen, viewDidLayoutSubviews would put
    // the open space back and undo the closing.
    if (player) player->setAnimationState(ZKIGlobalPlayerViewController_iPhone::kClosed);
    ui::animate(kPlayerDuration, [&] {
        view()->layoutIfNeeded();
        if (player) player->updateMinimizedPlayerWithAlpha(1);
    });
}

void ZKIMainViewController_iPhone::updatePlayerPositionWithGesture(ui::PanGestureRecognizer& gesture) {
    using State = ui::GestureRecognizer::State;
    const auto constraint = playerTopSpace();
    if (!constraint) return;
    // Measured in the root view, which stays still, and not in the panel, which moves under the
    // finger.
    const double y = gesture.locationIn(view().get()).y;
    switch (gesture.state()) {
        case State::Began:
            // The last turn starts at the touch point, so a drag in a single direction is judged
            // against where it began.
            lastTouchPositionY_ = initialTouchPositionY_ = lastTurnDirectionPositionY_ = y;
            initialPlayerTopSpace_ = constraint->constant();
            return;
        // The turn is the point where the finger last changed direction. From 400 to 380 to 350 it
        // stays at 400; coming back to 370 lies between 350 and 400, so the turn becomes 350, and
        // lifting the finger there counts as down although it is still above the start.
        case State::Changed: {
            // Strictly between the last position and the last turn: the finger has turned back.
            if (y > std::min(lastTouchPositionY_, lastTurnDirectionPositionY_) &&
                y < std::max(lastTouchPositionY_, lastTurnDirectionPositionY_))
                lastTurnDirectionPositionY_ = lastTouchPositionY_;
            // Updated only after the test above, which needs the previous position both as a bound
            // and as the new turn.
            lastTouchPositionY_ = y;
            const double open = openTopSpace();
            // Moving up makes y smaller and the top space larger: from a top space of 46 and a
            // touch at 460, a move to 300 gives 46 + 460 - 300 = 206. A move down to 500 gives 6,
            // which the next line raises to the closed space; at the other end it stops at the
            // open space.
            double topSpace = std::trunc(initialPlayerTopSpace_ + initialTouchPositionY_ - y);
            topSpace = topSpace > open ? std::trunc(open) : std::max(topSpace, kClosedTopSpace);
            movePlayer(topSpace, kDragStepDuration);
            return;
        }
        case State::Ended:
        case State::Cancelled: {
            // Ends as the finger last moved: down closes, up opens.
            const bool down = y > lastTurnDirectionPositionY_;
            // The state changes before movePlayer forces a layout, for the same reason as in
            // closePlayer. A finger lifted exactly at the last turn, or without having moved, is
            // not down and opens the panel.
            if (auto player = playerVCiPhone()) {
                player->setAnimationState(down ? ZKIGlobalPlayerViewController_iPhone::kClosed
                                               : ZKIGlobalPlayerViewController_iPhone::kOpen);
            }
            movePlayer(down ? kClosedTopSpace : openTopSpace(), kPlayerDuration);
            return;
        }
        default:
            return;
    }
}

// Makes the closed panel hop: up by kBounceHeight, then back down with a spring once the first
// animation has finished. In any other state, or without a panel, nothing happens.
void ZKIMainViewController_iPhone::zappingAnimation() {
    const auto player = playerVCiPhone();
    const auto constraint = playerTopSpace();
    if (!player || !constraint || player->animationState() != ZKIGlobalPlayerViewController_iPhone::kClosed)
        return;
    // Held back for the length of the hop. The completion allows it again, at once if the panel
    // was opened meanwhile, otherwise after the way down.
    player->setAllowUserAnimation(false);
    constraint->setConstant(constraint->constant() + kBounceHeight);
    // The completions run later, when the screen may be gone, so they hold it weakly and look up
    // the panel and the constraint again.
    const auto weak = platform::weakFrom(this);
    ui::animate(
        kBounceUpDuration, [&] { view()->layoutIfNeeded(); },
        [weak](bool) {
            const auto self = weak.lock();
            if (!self) return;
            const auto player = self->playerVCiPhone();
            const auto constraint = self->playerTopSpace();
            if (!player || !constraint) return;
            // Back down only while the panel is still closed: a panel opened meanwhile stays open.
            if (player->animationState() != ZKIGlobalPlayerViewController_iPhone::kClosed) {
                player->setAllowUserAnimation(true);
                return;
            }
            // Sets the resting value instead of subtracting the bounce, so hops that overlap and
            // add up still end at the closed position.
            constraint->setConstant(kClosedTopSpace);
            ui::animateSpring(
                {.duration = kBounceDownDuration,
                 .delay = 0,
                 .curve = ui::Curve::EaseInOut,
                 .options = ui::BeginFromCurrentState},
                {.damping = 1.0, .initialVelocity = 1.0}, [&] { self->view()->layoutIfNeeded(); },
                [weak](bool) {
                    if (auto again = weak.lock())
                        if (auto panel = again->playerVCiPhone()) panel->setAllowUserAnimation(true);
                });
        });
}
