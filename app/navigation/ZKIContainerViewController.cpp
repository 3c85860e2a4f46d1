/*
 * Swaps the content screens of the main area and lays search results and a podcast's episodes over
 * them. Each open method that needs a screen performs a segue first; prepareForSegue runs within
 * that call and stores the screen in its field, so the next lines can hand it a delegate or an
 * item. content_ and currentSegueIdentifier_ are updated before any view moves, which lets the
 * completion of an older swap see what is current by then. The overlays keep their own fields and
 * leave those two alone, so closing one brings back the content that was under it.
 */
#include "app/navigation/ZKIContainerViewController.h"

#include <algorithm>

#include "kit/ZKIEmptySegue.h"
#include "platform/SharedFrom.h"
#include "platform/ui/controllers/Segue.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/views/Animation.h"
#include "platform/ui/views/AutoLayout.h"
#include "screens/menu/ZKIPodcastMenuItem.h"
#include "screens/settings/ZKISettingsViewController.h"
#include "services/ZKUFavoritesManager.h"

// Two pairs of segues lead to the same scene: home and favourites to the grid, menu items and
// episodes to the list. The destination's type therefore doesn't tell what a screen is for; the
// code goes by the segue identifier, and each use gets an instance of its own.
void ZKIContainerViewController::registerScenes(const std::string& storyboard) {
    ui::Storyboard::registerScene(
        storyboard, kSceneIdentifier,
        {.make = [] { return std::make_shared<ZKIContainerViewController>(); },
         .loadView = nullptr,
         .segues = {ZKIEmptySegue::named(kHomeSegue, ZKIGridViewController::kSceneIdentifier),
                    ZKIEmptySegue::named(kMenuItemsSegue, ZKIListViewController::kSceneIdentifier),
                    ZKIEmptySegue::named(kSettingsSegue, ZKISettingsViewController::kSceneIdentifier),
                    ZKIEmptySegue::named(kFavoriteSegue, ZKIGridViewController::kSceneIdentifier),
                    ZKIEmptySegue::named(kPodcastEpisodesSegue, ZKIListViewController::kSceneIdentifier)},
         .initial = false});
}

void ZKIContainerViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 406});
    root->setTestId("container");
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    setView(root);
}

void ZKIContainerViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The container owns the observer tokens, so a block that held the container strongly would
    // keep both alive for good. The weak pointer lets the container go and makes a late
    // notification do nothing.
    const auto weak = platform::weakFrom(this);
    auto& center = platform::NotificationCenter::defaultCenter();
    favoritesObserver_ =
        center.addObserver(ZKUFavoritesManager::kFavoriteNotification, [weak](const platform::Notification&) {
            // The home screen exists only after the first home segue; a notification that comes
            // before is dropped.
            if (const auto self = weak.lock(); self && self->homeViewController_)
                self->homeViewController_->updateCollectionView<ZKIFavoritesTabModel>();
        });
    recentsObserver_ =
        center.addObserver(ZKUFavoritesManager::kRecentNotification, [weak](const platform::Notification&) {
            if (const auto self = weak.lock(); self && self->homeViewController_)
                self->homeViewController_->updateCollectionView<ZKIRecentsTabModel>();
        });
}

// ---- Content screens --------------------------------------------------------------------------

void ZKIContainerViewController::prepareForSegue(ui::Segue& segue) {
    // Episodes must not go through switchContent: that would take the content screen away and
    // overwrite currentSegueIdentifier_, and a later segue to the content underneath would count
    // as a change.
    if (segue.identifier() == kPodcastEpisodesSegue) {
        showPodcastEpisodes(segue.destination());
    } else {
        switchContent(segue.identifier(), segue.destination());
    }
}

std::shared_ptr<ui::ViewController> ZKIContainerViewController::viewControllerForSegueIdentifier(
    std::string_view identifier) const {
    if (identifier == kMenuItemsSegue) return listViewController_;
    if (identifier == kHomeSegue) return homeViewController_;
    if (identifier == kSettingsSegue) return settingsViewController_;
    if (identifier == kFavoriteSegue) return favoritesViewController_;
    return nullptr;
}

void ZKIContainerViewController::switchContent(const std::string& identifier,
                                               const std::shared_ptr<ui::ViewController>& destination) {
    // The identifier starts out empty, so the first switch passes. On this return only the swap is
    // skipped: the open methods go on and still set their delegate or open their item on the kept
    // screen.
    if (identifier == currentSegueIdentifier_) return;
    currentSegueIdentifier_ = identifier;
    // The first screen of each kind is kept, the favourites grid too, so that every switch has a
    // screen to show.
    if (identifier == kMenuItemsSegue && !listViewController_) {
        // If the destination is of another class, the cast leaves the field null and the fallback
        // below shows the destination itself.
        listViewController_ = std::dynamic_pointer_cast<ZKIListViewController>(destination);
    } else if (identifier == kHomeSegue && !homeViewController_) {
        homeViewController_ = std::dynamic_pointer_cast<ZKIGridViewController>(destination);
    } else if (identifier == kSettingsSegue && !settingsViewController_) {
        settingsViewController_ = destination;
    } else if (identifier == kFavoriteSegue && !favoritesViewController_) {
        favoritesViewController_ = std::dynamic_pointer_cast<ZKIGridViewController>(destination);
    }
    // After home, settings and home again, the third segue brings a new grid, but the lookup
    // returns the first one, with the state it had.
    auto to = viewControllerForSegueIdentifier(identifier);
    if (!to) to = destination;
    const auto root = view();
    // The old screen must be read before content_ is overwritten. It is null on the first switch,
    // which then places the screen without a transition.
    const auto from = content_.lock();
    content_ = to;
    if (!from) {
        // The screen may still have a parent although no content is recorded; it is detached so
        // that addChild starts from a free screen.
        if (to->parent()) {
            to->view()->removeFromSuperview();
            to->removeFromParent();
        }
        addChild(to);
        to->view()->setFrame(root->bounds());
        root->addSubview(to->view());
        to->didMoveToParent(this);
        return;
    }
    // The screen shown now, not the first child: the old screen stays a child until its swap
    // completes, and an episodes list over the content is a child too.
    from->willMoveToParent(nullptr);
    addChild(to);
    to->view()->setFrame(root->bounds());
    const auto& views = root->subviews();
    // With home at index 0 and search at 1, place is 0 and the new view goes in under search. If
    // the old view isn't among the subviews, find returns the end, and place is the count, so the
    // new view goes on top.
    const auto place =
        static_cast<std::size_t>(std::find(views.begin(), views.end(), from->view()) - views.begin());
    // The swap block borrows local variables and has to run before transition returns. The
    // completion outlives this call, so it holds weak pointers and checks them.
    const auto weak = platform::weakFrom(this);
    transition(
        from, to, 0, ui::ViewTransition::CrossDissolve,
        // In the old screen's place, below the overlays.
        [&] { root->insertSubview(to->view(), place); },
        [weak, weakFrom = std::weak_ptr(from), weakTo = std::weak_ptr(to)](bool) {
            const auto self = weak.lock();
            const auto old = weakFrom.lock();
            const auto current = weakTo.lock();
            if (!self) return;
            // Unless a later switch brought it back meanwhile.
            if (old && old != self->content_.lock()) old->removeFromParent();
            if (current) current->didMoveToParent(self.get());
        });
}

void ZKIContainerViewController::openHomeWithDelegate(const MainDelegate& delegate) {
    openUserDataWithDelegate(delegate);
}

void ZKIContainerViewController::openUserDataWithDelegate(const MainDelegate& delegate) {
    performSegue(kHomeSegue);
    if (homeViewController_) homeViewController_->setMainDelegate(delegate);
}

void ZKIContainerViewController::openMenuItemsWithMenuItem(const std::shared_ptr<ZKIMenuItem>& item,
                                                           const MainDelegate& delegate) {
    performSegue(kMenuItemsSegue);
    if (!listViewController_) return;
    listViewController_->animateTopButtonOut();
    // The list screen is reused but the stack around it is new, so the levels opened for an
    // earlier menu item don't carry over into this one.
    navigationController_ =
        ZKIListNavigationController_iPhone::initNavigationControllerWithListViewController(
            listViewController_);
    navigationController_->openListMenuItem(item);
    listViewController_->setContentDelegate(delegate);
}

void ZKIContainerViewController::openSettings() {
    performSegue(kSettingsSegue);
}

void ZKIContainerViewController::openFavoritesWithDelegate(const MainDelegate& delegate) {
    performSegue(kFavoriteSegue);
    if (favoritesViewController_) favoritesViewController_->setMainDelegate(delegate);
}

void ZKIContainerViewController::reloadHome() {
    if (homeViewController_) homeViewController_->reloadTabsInfo();
}

// ---- Search overlay ---------------------------------------------------------------------------

void ZKIContainerViewController::showSearchViewWithDelegate(const MainDelegate& delegate) {
    if (const auto shown = searchView_.lock()) shown->removeFromSuperview();
    const auto root = view();
    auto search = ZKISearchView::make(root->frame());
    search->setMainDelegate(delegate);
    search->setAlpha(0);
    AutoLayout::addExpandingSubview(*root, search);
    // Held weakly, because the view tree owns the overlay: once it is removed and nothing else
    // holds it, searchView() gives null by itself.
    searchView_ = search;
    ui::animate(
        kSearchFadeDuration, [&] { search->setAlpha(1); },
        [weak = std::weak_ptr(search)](bool) {
            if (const auto shown = weak.lock()) shown->setAlpha(1);
        });
}

void ZKIContainerViewController::hideSearchView(std::function<void()> completion) {
    // The overlay shown now: one shown after this call starts is not this fade's. It is held until
    // the fade ends, so that the completion runs even when a new overlay replaced it meanwhile.
    const auto search = searchView_.lock();
    // With no overlay on screen the blocks have nothing to fade or remove, yet the completion is
    // still called, so a caller needn't check first.
    ui::animate(
        kSearchFadeDuration,
        [&] {
            if (search) search->setAlpha(0);
        },
        [search, completion = std::move(completion)](bool) {
            if (search) search->removeFromSuperview();
            if (completion) completion();
        });
}

// ---- Podcast episodes overlay -----------------------------------------------------------------

void ZKIContainerViewController::openPodcastEpisodesList(const std::shared_ptr<ENTPodcast>& podcast,
                                                         const MainDelegate& delegate) {
    performSegue(kPodcastEpisodesSegue);
    // showPodcastEpisodes has set this field during the segue; null means the destination wasn't a
    // list, and there is nothing to open.
    const auto list = listViewControllerPodcastEpisodes_;
    if (!list) return;
    const auto item = ZKIPodcastMenuItem::podcastMenuItemWithPodcastInfo(podcast);
    navigationControllerPodcastEpisodes_ =
        ZKIListNavigationController_iPhone::initNavigationControllerWithListViewController(list);
    list->setContentDelegate(delegate);
    navigationControllerPodcastEpisodes_->openListMenuItem(item);
    navigationControllerPodcastEpisodes_->setPodcastListDelegate(platform::sharedFrom(this));
}

void ZKIContainerViewController::showPodcastEpisodes(const std::shared_ptr<ui::ViewController>& destination) {
    const auto list = std::dynamic_pointer_cast<ZKIListViewController>(destination);
    // Assigned before the null test, so a failed cast also clears the list of an earlier opening.
    listViewControllerPodcastEpisodes_ = list;
    if (!list) return;
    const auto root = view();
    addChild(list);
    list->view()->setFrame(root->bounds());
    ui::transition(*root, kEpisodesFlipDuration, ui::ViewTransition::FlipFromRight, [&] {
        root->addSubview(list->view());
        list->didMoveToParent(this);
    });
    list->animatedTopButtonIn();
}

void ZKIContainerViewController::pressBackButton() {
    const auto list = listViewControllerPodcastEpisodes_;
    // The field is cleared at the end of this method, so a second press does nothing.
    if (!list) return;
    list->willMoveToParent(nullptr);
    ui::transition(*view(), kEpisodesFlipDuration, ui::ViewTransition::FlipFromLeft, [&] {
        list->view()->removeFromSuperview();
        list->removeFromParent();
    });
    // Only the list is let go. The stack stays in its field until the next episodes list replaces
    // it; this call can come from that stack, which has to outlive it.
    listViewControllerPodcastEpisodes_.reset();
}
