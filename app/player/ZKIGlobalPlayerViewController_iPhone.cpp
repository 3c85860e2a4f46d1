/*
 * Stacks the mini bar and the full player in one panel and keeps the bar in step with the base
 * class: items, songs, messages, player states and seek times run through the base's version first
 * and then reach the bar. Nothing here moves the panel; gestures end in calls to the gesture
 * delegate, and the animation state comes back through setAnimationState. That state also decides
 * whose heart getFavoriteButton gives. loadView must have run before viewDidLoad and most of the
 * updates, because they use the bar without a null check.
 */
#include "app/player/ZKIGlobalPlayerViewController_iPhone.h"

#include "kit/OrbelinColors.h"
#include "kit/ZKIFeebackManager.h"
#include "platform/SharedFrom.h"
#include "platform/ui/controllers/Storyboard.h"

namespace {

using ui::Edge;

}  // namespace

void ZKIGlobalPlayerViewController_iPhone::registerScenes(const std::string& storyboard) {
    ui::Storyboard::registerControllerScene<ZKIGlobalPlayerViewController_iPhone>(storyboard,
                                                                                  kSceneIdentifier);
}

// ---- The panel ----------------------------------------------------------------------------------

void ZKIGlobalPlayerViewController_iPhone::loadView() {
    // Gesture targets get a weak pointer: the controller owns its view and the view its
    // recognizers, so a strong target would close an ownership cycle.
    const auto weak = platform::weakFrom(this);

    auto panel = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 500});
    panel->setTestId("phonePlayer");
    panel->setBackgroundColor(OrbelinColors::mainPlayerColor());
    panel->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    // When the panel is open the bar lies above the screen and the full player fills it.
    auto bar = ZKIMinimizedPlayer::make({0, 0, 320, ZKIMinimizedPlayer::kHeight});
    panel->addSubview(bar);
    bar->pin(Edge::Top);
    bar->pin(Edge::Leading);
    bar->pin(Edge::Trailing);
    // The constraint is kept so that setupLayout can put the height back later without pinning the
    // bar again.
    auto height = bar->pin(Edge::Height, ZKIMinimizedPlayer::kHeight);
    height->setIdentifier("phonePlayer.minimizePlayerHeight");
    minimizePlayerHeight_ = height;
    // Only a weak reference stays here; the panel owns the bar as its subview. Before loadView,
    // minimizedPlayer() therefore gives null.
    minimizedPlayer_ = bar;

    // The full player, over the player's artwork faint on a dark ground.
    auto full = std::make_shared<ui::View>(
        ui::Rect{0, ZKIMinimizedPlayer::kHeight, 320, 500 - ZKIMinimizedPlayer::kHeight});
    full->setTestId("phonePlayer.full");
    full->setBackgroundColor(OrbelinColors::mainGrayColor());
    full->setClipsToBounds(true);
    panel->addSubview(full);
    // Hung from the bar's bottom, not from the panel's top, so a change of the bar's height moves
    // and resizes the full player with it. A panel of 500 points with a bar of 46 leaves it 454.
    full->pin(Edge::Top, bar, Edge::Bottom);
    full->pin(Edge::Leading);
    full->pin(Edge::Trailing);
    full->pin(Edge::Bottom);
    placeFullPlayer(*full, "phonePlayer");

    // A tap on the bar beside its controls; the text area takes its own.
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(weak, &ZKIGlobalPlayerViewController_iPhone::tapGestureAction);
    bar->backgoundView()->addGestureRecognizer(tap);

    setView(panel);
}

void ZKIGlobalPlayerViewController_iPhone::viewDidLoad() {
    ZKIGlobalPlayerViewController::viewDidLoad();
    const auto weak = platform::weakFrom(this);
    // The whole panel drags: the bar while closed, the full player while open.
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    pan->addTarget(weak, &ZKIGlobalPlayerViewController_iPhone::updatePlayerPosition);
    view()->addGestureRecognizer(pan);
    // Routes the touch-up on the bar's text to expandPlayer; the tap recognizer from loadView
    // covers the bar's background.
    minimizedPlayer()->setDelegate(weak);
    setupLayout();
}

void ZKIGlobalPlayerViewController_iPhone::setupLayout() {
    allowUserAnimation_ = true;
    // The state starts as closed, so the first load reports nothing. A call while the panel is
    // open does send one close report.
    setAnimationState(kClosed);
    if (auto height = minimizePlayerHeight()) height->setConstant(ZKIMinimizedPlayer::kHeight);
}

void ZKIGlobalPlayerViewController_iPhone::setAnimationState(int state) {
    // Compared with the stored state before it is overwritten: 0 then 1 reports an opening, a
    // second 1 reports nothing, and a value such as 2 is stored silently.
    if (state != animationState_ && (state == kOpen || state == kClosed)) {
        ZKIFeebackManager::sendReportPlayerDetail(state == kOpen ? ZKIFeebackManager::kPlayerOpen
                                                                 : ZKIFeebackManager::kPlayerClose);
    }
    animationState_ = state;
}

void ZKIGlobalPlayerViewController_iPhone::updateMinimizedPlayerWithAlpha(double alpha) {
    if (auto bar = minimizedPlayer()) bar->setAlpha(alpha);
}

// ---- The user's gestures ------------------------------------------------------------------------

bool ZKIGlobalPlayerViewController_iPhone::acceptsUserGestures() const {
    return streamableObject() && allowUserAnimation_;
}

void ZKIGlobalPlayerViewController_iPhone::updatePlayerPosition(ui::PanGestureRecognizer& gesture) {
    // Judged once: a drag begun during the bounce stays ignored, one begun before it ends as it goes.
    if (gesture.state() == ui::GestureRecognizer::State::Began) passingDrag_ = acceptsUserGestures();
    // Later phases of a drag reuse the answer stored at its start. If the main screen turns
    // gestures off halfway, the delegate still gets the remaining moves and the end, and can bring
    // the panel to rest.
    if (!passingDrag_) return;
    if (auto delegate = gestureRecognizeDelegate()) delegate->updatePlayerPositionWithGesture(gesture);
}

void ZKIGlobalPlayerViewController_iPhone::tapGestureAction(ui::TapGestureRecognizer&) {
    // A tap has no course to protect, so it is judged at the moment it fires.
    if (!acceptsUserGestures()) return;
    if (auto delegate = gestureRecognizeDelegate()) delegate->openPlayer();
}

void ZKIGlobalPlayerViewController_iPhone::expandPlayer() {
    // Checks nothing itself: the bar's touchUpAction calls this only after it has found an item.
    if (auto delegate = gestureRecognizeDelegate()) delegate->openPlayer();
}

void ZKIGlobalPlayerViewController_iPhone::closeExpandedPlayer() {
    ZKIGlobalPlayerViewController::closeExpandedPlayer();
    // The delegate does the closing. animationState_ stays as it is until setAnimationState is
    // called.
    if (auto delegate = gestureRecognizeDelegate()) delegate->closePlayer();
}

void ZKIGlobalPlayerViewController_iPhone::presentShareViewController(
    const std::shared_ptr<ui::ViewController>& share) {
    present(share, true);
}

// ---- The hooks ----------------------------------------------------------------------------------

void ZKIGlobalPlayerViewController_iPhone::updatePlayerWithObject(const Object& object) {
    ZKIGlobalPlayerViewController::updatePlayerWithObject(object);
    minimizedPlayer()->configureInfoWithObject(object);
}

void ZKIGlobalPlayerViewController_iPhone::updatePlayerWithMetadata(const std::shared_ptr<ENTMusic>& song) {
    ZKIGlobalPlayerViewController::updatePlayerWithMetadata(song);
    // A null song is passed on too; the bar then falls back to the item's own subtitle.
    minimizedPlayer()->configureWithMetadata(song);
}

void ZKIGlobalPlayerViewController_iPhone::updateMessage(const std::string& message) {
    ZKIGlobalPlayerViewController::updateMessage(message);
    minimizedPlayer()->updateMessage(message);
}

void ZKIGlobalPlayerViewController_iPhone::didStartPlaying() {
    ZKIGlobalPlayerViewController::didStartPlaying();
    const auto bar = minimizedPlayer();
    // This writes the times or the item's subtitle into the bar's second line, so the song has to
    // be set after it or it would be overwritten at once.
    bar->didStartPlaying();
    // The engine says "playing" again after a stall with the song unchanged: the bar's one line must
    // not lose the song still heard.
    if (shownSong()) bar->configureWithMetadata(shownSong());
}

std::shared_ptr<ui::Label> ZKIGlobalPlayerViewController_iPhone::getTitleLabel() const {
    // Gives the bar's label whatever the animation state, unlike getFavoriteButton, which switches
    // between the two players.
    const auto bar = minimizedPlayer();
    return bar ? bar->getTitleLabel() : nullptr;
}

void ZKIGlobalPlayerViewController_iPhone::hideTitleLabel() {
    ZKIGlobalPlayerViewController::hideTitleLabel();
    minimizedPlayer()->hideTitleLabel();
}

void ZKIGlobalPlayerViewController_iPhone::showTitleLabel() {
    ZKIGlobalPlayerViewController::showTitleLabel();
    minimizedPlayer()->showTitleLabel();
}

std::shared_ptr<ui::View> ZKIGlobalPlayerViewController_iPhone::getFavoriteButton() const {
    // Any state other than closed counts as open here, including values outside the enum, which
    // setAnimationState stores as well.
    if (animationState_ != kClosed) {
        const auto full = expandedPlayer();
        return full ? full->getFavoriteButton() : nullptr;
    }
    const auto bar = minimizedPlayer();
    return bar ? bar->getFavoriteButton() : nullptr;
}

// ---- The engine's reports -----------------------------------------------------------------------

void ZKIGlobalPlayerViewController_iPhone::setPlayerState(int state) {
    ZKIGlobalPlayerViewController::setPlayerState(state);
    // A state that arrives while there is no bar still reaches the base.
    if (auto bar = minimizedPlayer()) bar->setState(state);
}

void ZKIGlobalPlayerViewController_iPhone::updateScrubbableCurrentTime(double currentTime, double totalTime) {
    ZKIGlobalPlayerViewController::updateScrubbableCurrentTime(currentTime, totalTime);
    // The two times are not handed over: the bar reads ready-made strings from its own item, and
    // leaves its subtitle alone when that item is not seekable.
    minimizedPlayer()->updateScrubbablePlayerCurrentTime();
}
