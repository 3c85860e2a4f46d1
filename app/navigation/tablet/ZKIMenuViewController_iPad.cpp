/*
 * Slides the tablet's branch screens in and out over the content, either as a stack of lists where
 * earlier levels keep a strip in sight, or as one wrapped screen for the search and the settings.
 * Opening a branch drops what was there, adds the new screen as a child and animates its leading
 * constraint, while the host's width and horizontal space decide how much of the panel shows. The
 * list levels are kept by navigationController_, which calls back here to shift or remove screens.
 * Removals end in removeViewController(), whose animation type settles what becomes of the host.
 * Selections made in the lists pass through to the content delegate.
 */
#include "app/navigation/tablet/ZKIMenuViewController_iPad.h"

#include <algorithm>

#include "app/navigation/tablet/ZKISearchViewController.h"
#include "platform/SharedFrom.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/resources/Localization.h"
#include "platform/ui/views/Animation.h"
#include "platform/ui/views/Layer.h"
#include "screens/settings/ZKISettingsViewController.h"

namespace {

using ui::Edge;

// Used when the panel has no storyboard of its own to instantiate its child screens from.
constexpr const char* kStoryboard = "Main_iPad";

}  // namespace

void ZKIMenuViewController_iPad::registerScenes(const std::string& storyboard) {
    ui::Storyboard::registerControllerScene<ZKIMenuViewController_iPad>(storyboard, kSceneIdentifier);
    ZKIMenuWrapperViewController_iPad::registerScenes(storyboard);
}

void ZKIMenuViewController_iPad::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, kWidth, 600});
    root->setTestId("menuPanel");
    root->setBackgroundColor(ui::Color::white());
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    // Screens out to the left stay out of sight.
    root->setClipsToBounds(true);
    setView(root);
}

void ZKIMenuViewController_iPad::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    if (const auto host = menuContainer()) {
        // The shadow goes on the host because the panel's own view clips to its bounds.
        ui::Shadow shadow;
        shadow.color = ui::Color::black();
        shadow.opacity = kShadowOpacity;
        shadow.offset = {1, -1};
        host->layer().setShadow(shadow);
    }
    // The panel starts closed: one level wide and shifted left by that same width, which is also
    // the state removeViewController() restores after the last screen has gone.
    if (const auto width = menuContainerWidth()) width->setConstant(kWidth);
    if (const auto space = menuContainerHorizontalSpace()) space->setConstant(-kWidth);
}

void ZKIMenuViewController_iPad::layoutPanelAndHost() {
    // The host's width and horizontal space take effect in its superview's layout, so laying out
    // the panel alone would not move the host. Called inside an animation block, this is what
    // turns changed constants into animated frames.
    view()->layoutIfNeeded();
    if (const auto host = menuContainer(); host && host->superview()) host->superview()->layoutIfNeeded();
}

double ZKIMenuViewController_iPad::openWidth() const {
    // The deepest level takes the full width and each level before it adds one strip, so three
    // levels give kWidth + 2 * kStrip. The count is unsigned: without the max, an empty stack
    // would wrap around to a huge number instead of giving kWidth.
    const auto levels = navigationController_ ? navigationController_->navigationStack().size() : 0;
    return kWidth + kStrip * static_cast<double>(std::max<std::size_t>(levels, 1) - 1);
}

// ---- Child screens ----------------------------------------------------------------------------

void ZKIMenuViewController_iPad::createAndAddSuperMenuViewController(
    const std::shared_ptr<ZKISuperMenuViewController>& child) {
    const auto& subView = child->view();
    // With autoresizing off, the pins below alone place the view.
    subView->setAutoresizingMask(0);
    addChild(child);
    // Below every screen already there: each earlier level keeps its strip in sight.
    view()->insertSubview(subView, 0);
    subView->pin(Edge::Width, kWidth);
    subView->pin(Edge::Top);
    subView->pin(Edge::Bottom);
    // The child keeps this constraint because every later slide of the screen works by changing
    // its constant; the other three pins stay as they are.
    child->setLeadingConstraint(subView->pin(Edge::Leading));
    child->didMoveToParent(this);
}

std::shared_ptr<ZKISuperMenuViewController> ZKIMenuViewController_iPad::createAndAddViewControllerWithNibName(
    const std::string& name) {
    const auto board = storyboard() ? storyboard() : ui::Storyboard::named(kStoryboard);
    // A scene that is not a ZKISuperMenuViewController gives null and adds nothing, so callers
    // check the result before going on.
    auto child = std::dynamic_pointer_cast<ZKISuperMenuViewController>(board->instantiate(name));
    if (child) createAndAddSuperMenuViewController(child);
    return child;
}

std::shared_ptr<ZKIListViewController> ZKIMenuViewController_iPad::createAndAddListViewController() {
    auto list = std::dynamic_pointer_cast<ZKIListViewController>(
        createAndAddViewControllerWithNibName(ZKIListViewController::kSceneIdentifier));
    if (!list) return nullptr;
    // The list reports its selections to the panel, which forwards them to its own content
    // delegate.
    list->setContentDelegate(platform::sharedFrom(this));
    // Every level of the panel can be left with its own back button.
    list->animatedTopButtonIn();
    return list;
}

void ZKIMenuViewController_iPad::openMenuWithViewController(
    const std::shared_ptr<ZKISuperMenuViewController>& child) {
    if (const auto space = menuContainerHorizontalSpace()) space->setConstant(0);
    const auto& leading = child->leadingConstraint();
    if (!leading) return;
    // The starting position has to be laid out before the animation begins; otherwise the screen
    // would have no off-screen frame to slide in from.
    leading->setConstant(-kWidth);
    layoutPanelAndHost();
    ui::animate(kSlideInDuration, [&] {
        leading->setConstant(0);
        view()->layoutIfNeeded();
    });
}

// Slides the screen out to the left and detaches it once the slide ends. With kLevelsClosed the
// host narrows during the slide; with kAllClosed it is hidden after the last screen has left; any
// other type leaves it open at the width of the remaining levels.
void ZKIMenuViewController_iPad::removeViewController(
    const std::shared_ptr<ZKISuperMenuViewController>& child, int animationType) {
    const auto width = menuContainerWidth();
    ui::animate(
        kSlideDuration,
        [&] {
            if (const auto& leading = child->leadingConstraint()) leading->setConstant(-kWidth);
            // Runs once for each removed screen, so closing two levels takes kWidth + 2 * kStrip
            // back to kWidth.
            if (animationType == ZKIListNavigationController_iPad::kLevelsClosed && width)
                width->setConstant(width->constant() - kStrip);
            layoutPanelAndHost();
        },
        // Whether the slide finished or a later one took the screen over, the screen leaves.
        [weak = platform::weakFrom(this), child, animationType](bool) {
            // The panel is held weakly and may be gone by now, while the child is held strongly so
            // that it lives until its slide ends. The parent check lets a second removal of the
            // same screen pass without detaching it twice.
            const auto me = weak.lock();
            if (!me || child->parent().get() != me.get()) return;
            child->willMoveToParent(nullptr);
            child->view()->removeFromSuperview();
            child->removeFromParent();
            const auto width = me->menuContainerWidth();
            const auto space = me->menuContainerHorizontalSpace();
            if (animationType == ZKIListNavigationController_iPad::kAllClosed) {
                // The panel closes with its last screen: one opened meanwhile keeps it open.
                if (!me->children().empty()) return;
                // When three lists close together, the first two completions return above and the
                // third arrives here, so the content delegate hears of the closing once. The width
                // is reset too, ready for a branch that opens with a single level.
                if (space) space->setConstant(-kWidth);
                if (width) width->setConstant(kWidth);
                me->contentDelegate_.callOptional("menuDidClose",
                                                  &ZKIMainViewControllerProtocol::menuDidClose);
            } else if (animationType != ZKIListNavigationController_iPad::kLevelsClosed) {
                // Open at the width of the levels left: the base width, or wider when a level was
                // tapped below others and keeps its strip beside the new one.
                if (width) width->setConstant(me->openWidth());
                if (space) space->setConstant(0);
            }
        });
}

// ---- Branches and levels ----------------------------------------------------------------------

void ZKIMenuViewController_iPad::destroyCurrentNavigationStack() {
    if (navigationController_) navigationController_->destroyCurrentNavigationStack();
}

void ZKIMenuViewController_iPad::removeWrapper(int type) {
    const auto wrapper = menuWrapperViewController();
    if (!wrapper) return;
    // It is on its way out: a second removal would slide it again.
    menuWrapperViewController_.reset();
    removeViewController(wrapper, type);
}

// Starts a new branch. The new list is a child before the old levels are told to go, and
// navigationController_ already points to the new stack when the list slides in, so openWidth()
// then counts the new branch's levels.
void ZKIMenuViewController_iPad::openListWithMenuItem(const std::shared_ptr<ZKIMenuItem>& item) {
    removeWrapper(ZKIListNavigationController_iPad::kLevelsDropped);
    const auto list = createAndAddListViewController();
    if (!list) return;
    destroyCurrentNavigationStack();
    navigationController_ =
        ZKIListNavigationController_iPad::initNavigationControllerWithListViewController(list);
    navigationController_->setDelegate(platform::sharedFrom(this));
    navigationController_->openListMenuItem(item);
    openMenuWithViewController(list);
}

void ZKIMenuViewController_iPad::menuItemSelected(const std::shared_ptr<ZKIMenuItem>& item,
                                                  const std::shared_ptr<ZKIListViewController>& list) {
    // The local copy keeps this stack alive through the calls below, even if navigationController_
    // is replaced meanwhile.
    const auto stack = navigationController_;
    const auto width = menuContainerWidth();
    if (!stack || stack->navigationStack().empty() || !width) return;
    const auto next = createAndAddListViewController();
    if (!next) return;
    const auto& levels = stack->navigationStack();
    const auto& nextLeading = next->leadingConstraint();
    if (list == levels.back()) {
        // The new level comes in at the right; the tapped one keeps a strip at its left.
        nextLeading->setConstant(-kWidth);
        view()->layoutIfNeeded();
        // Widening by one strip puts the new level's leading at wider - kWidth, right after the
        // strips of the earlier ones. The tapped level moves left by kWidth - kStrip: the first
        // goes from 0 to kStrip - kWidth, which leaves just its right-hand strip inside the panel.
        const double wider = width->constant() + kStrip;
        ui::animate(kSlideDuration, [&] {
            width->setConstant(wider);
            nextLeading->setConstant(wider - kWidth);
            if (const auto& leading = list->leadingConstraint()) leading->setConstant(wider - 2 * kWidth);
            layoutPanelAndHost();
        });
    } else {
        // A row of an earlier level: the levels above it go, and the new level comes to the place
        // after the tapped one's strip (openNavigationItem() brings it 280 points right).
        const auto found = std::find(levels.begin(), levels.end(), list);
        // Counts the levels that stay, the tapped one included: a tap in the first of three gives
        // 1, and so does a list that is not found. It is worked out before
        // itemPressedInListViewController() because that call changes the stack.
        const auto kept = static_cast<double>(found == levels.end() ? 1 : found - levels.begin() + 1);
        // Starts 280 points left of its final place. With one level kept, it begins at kStrip -
        // 280 and openNavigationItem() brings it to kStrip.
        nextLeading->setConstant(kStrip * kept - (kWidth - kStrip));
        view()->layoutIfNeeded();
        ui::animate(kSlideDuration, [&] {
            stack->itemPressedInListViewController(list, next);
            // Same width as openWidth() gives for the kept levels plus the new one, so a removal
            // that completes later sets no different value.
            width->setConstant(kWidth + kStrip * kept);
            layoutPanelAndHost();
        });
    }
    // The new list joins the stack only now, so that levels.back() above still meant the deepest
    // list on screen when the row was tapped.
    stack->setListViewController(next);
    stack->openListMenuItem(item);
}

void ZKIMenuViewController_iPad::navigationItemsRemoved(const Lists& items, int animationType) {
    for (const auto& list : items) removeViewController(list, animationType);
}

// Undoes the shift a level got when another opened beside it: the first one goes from kStrip -
// kWidth back to 0. The change is relative, so calling it twice for one list would move it too
// far.
void ZKIMenuViewController_iPad::openNavigationItem(const std::shared_ptr<ZKIListViewController>& list) {
    const auto& leading = list->leadingConstraint();
    if (!leading) return;
    ui::animate(kSlideDuration, [&] {
        leading->setConstant(leading->constant() + (kWidth - kStrip));
        view()->layoutIfNeeded();
    });
}

// Names the optional delegate methods this class answers to; another one implemented here needs
// its selector added for senders that ask first.
bool ZKIMenuViewController_iPad::respondsToSelector(std::string_view selector) const {
    return selector == "menuItemSelected:inListViewController:" || selector == "openNavigationItem:";
}

// Covers both kinds of branch, lists and wrapped screen. With neither open it does nothing, and
// menuDidClose is not sent.
void ZKIMenuViewController_iPad::closeMenu() {
    if (navigationController_) navigationController_->destroyAllCurrentNavigationStack();
    removeWrapper(ZKIListNavigationController_iPad::kAllClosed);
}

// ---- Search and settings ----------------------------------------------------------------------

void ZKIMenuViewController_iPad::openViewControllerWithWrapper(
    const std::shared_ptr<ui::ViewController>& screen, const std::string& title) {
    const auto wrapper = std::dynamic_pointer_cast<ZKIMenuWrapperViewController_iPad>(
        createAndAddViewControllerWithNibName(ZKIMenuWrapperViewController_iPad::kSceneIdentifier));
    if (!wrapper || !screen) return;
    menuWrapperViewController_ = wrapper;
    wrapper->titleLabel()->setText(title);
    wrapper->leadingConstraint()->setConstant(-kWidth);
    // Runs when the wrapped screen is closed from within. Both captures are weak, since the
    // wrapper is handed this callback and a strong reference to itself could keep it alive for
    // good.
    wrapper->wrapViewController(screen, [weak = platform::weakFrom(this), wrapped = std::weak_ptr(wrapper)] {
        const auto me = weak.lock();
        const auto wrapper = wrapped.lock();
        if (!me || !wrapper) return;
        // Another wrapper may have taken the place of this one by now; its reference must survive,
        // so the field is cleared only when it still names this wrapper.
        if (me->menuWrapperViewController() == wrapper) me->menuWrapperViewController_.reset();
        me->removeViewController(wrapper, ZKIListNavigationController_iPad::kAllClosed);
    });
    view()->layoutIfNeeded();
    openMenuWithViewController(wrapper);
}

void ZKIMenuViewController_iPad::openViewControllerWithWrapperFromStoryboard(const std::string& storyboard,
                                                                             const std::string& identifier,
                                                                             const std::string& title) {
    openViewControllerWithWrapper(ui::Storyboard::named(storyboard)->instantiate(identifier), title);
}

void ZKIMenuViewController_iPad::openSearch() {
    destroyCurrentNavigationStack();
    // Dropped rather than closed: kAllClosed could hide the host and send menuDidClose, while here
    // the next screen is about to slide in.
    removeWrapper(ZKIListNavigationController_iPad::kLevelsDropped);
    const auto board = storyboard() ? storyboard() : ui::Storyboard::named(kStoryboard);
    const auto search = std::dynamic_pointer_cast<ZKISearchViewController>(
        board->instantiate(ZKISearchViewController::kSceneIdentifier));
    if (!search) return;
    // The search reports straight to the content delegate, unlike the lists, which go through the
    // panel.
    search->setDelegate(contentDelegate_.lock());
    openViewControllerWithWrapper(search, ui::L("Search all radios"));
}

void ZKIMenuViewController_iPad::openSettings() {
    destroyCurrentNavigationStack();
    removeWrapper(ZKIListNavigationController_iPad::kLevelsDropped);
    // Titled as its menu row, as the search is: an empty title bar over the settings looked broken.
    openViewControllerWithWrapperFromStoryboard(
        kSettingsStoryboard, ZKISettingsViewController::kSceneIdentifier, ui::L("Preferences"));
}

// Without a content delegate the selection is dropped; playlistSelected() does the same.
void ZKIMenuViewController_iPad::streamableObjectSelected(const Object& object, const Label& label) {
    if (const auto content = contentDelegate()) content->streamableObjectSelected(object, label);
}

void ZKIMenuViewController_iPad::playlistSelected(const std::vector<Object>& objects, const Label& label) {
    if (const auto content = contentDelegate()) content->playlistSelected(objects, label);
}
