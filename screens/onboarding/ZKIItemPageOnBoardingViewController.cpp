/*
 * Runs an onboarding page with a table of countries on the left and an embedded list that slides
 * in beside it. Choosing a country makes the model supply a menu item, which the list opens; what
 * the user then plays or marks is reported and passed on. The list's position is held in one
 * constraint: a constant of 0 means shown, the page's width means hidden. The first row opens by
 * itself after a delay, once the page has appeared and the countries have loaded, in whichever
 * order that happens.
 */
#include "screens/onboarding/ZKIItemPageOnBoardingViewController.h"

#include "kit/LabelStyle.h"
#include "kit/ZKIFeebackManager.h"
#include "kit/ZKIQuickSandBoldLabel.h"
#include "platform/SharedFrom.h"
#include "platform/runloop/BindWeak.h"
#include "platform/runloop/Queue.h"
#include "platform/ui/app/Version.h"
#include "platform/ui/controllers/Segue.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/views/Animation.h"
#include "playback/ZKUSoundManager.h"
#include "screens/lists/ZKIPodcastEpisodesViewController.h"
#include "screens/menu/ZKIPodcastMenuItem.h"

namespace {

using ui::Edge;

// The header holds the image and the title: 14 + 52 for the image, 8 of space and 28 for the title
// come to 102, which leaves 10 above the table. A change to one of these sizes has to keep the sum
// within this height.
constexpr double kHeaderHeight = 112;
constexpr double kTitleImageSize = 52;
constexpr double kPhoneTableWidth = 144;
constexpr double kTabletTableWidth = 220;

double tableWidth() {
    return Version::isIpad() ? kTabletTableWidth : kPhoneTableWidth;
}

}  // namespace

void ZKIItemPageOnBoardingViewController::registerScenes() {
    ui::Storyboard::registerScene(
        "Main_iPhone", kSceneIdentifier,
        {.make = [] { return std::make_shared<ZKIItemPageOnBoardingViewController>(); },
         .loadView = nullptr,
         .segues = {ui::SegueDescription::embed(kListSegue, ZKIListViewController::kSceneIdentifier,
                                                "itemOnBoarding.listContainer")},
         .initial = false});
}

ZKIItemPageOnBoardingViewController::~ZKIItemPageOnBoardingViewController() {
    pending_.cancel();
}

void ZKIItemPageOnBoardingViewController::loadView() {
    auto root = makePageView("itemOnBoarding");
    // The hidden list waits just off the page, which must not show it.
    root->setClipsToBounds(true);

    auto image = std::make_shared<ui::ImageView>();
    image->setTestId("itemOnBoarding.titleImageView");
    image->setContentMode(ui::ContentMode::AspectFit);
    root->addSubview(image);
    image->pin(Edge::Top, 14);
    image->pin(Edge::CenterX);
    image->pin(Edge::Width, kTitleImageSize);
    image->pin(Edge::Height, kTitleImageSize);
    titleImageView_ = image;

    auto title = LabelStyle{kQuicksandBold, 18, ui::Color::white(), ui::TextAlignment::Center}
                     .make<ZKIQuickSandBoldLabel>("itemOnBoarding.titleLabel", "");
    root->addSubview(title);
    title->pin(Edge::Top, image, Edge::Bottom, 8);
    title->pin(Edge::Leading, 12);
    title->pin(Edge::Trailing, 12);
    title->pin(Edge::Height, 28);
    titleLabel_ = title;

    // The frame is only a starting size; the pins below decide the final one.
    auto table = ZKIRadiosOnBoardingCountriesTableView::make({0, kHeaderHeight, tableWidth(), 300});
    table->setTestId("itemOnBoarding.countriesTableView");
    root->addSubview(table);
    table->pin(Edge::Top, kHeaderHeight);
    table->pin(Edge::Leading);
    table->pin(Edge::Width, tableWidth());
    table->pin(Edge::Bottom);
    countriesTableView_ = table;

    auto spinner = std::make_shared<ui::ActivityIndicator>(ui::ActivityIndicator::Style::WhiteLarge);
    spinner->setTestId("itemOnBoarding.loadingView");
    spinner->setHidesWhenStopped(true);
    root->addSubview(spinner);
    spinner->pin(Edge::CenterX);
    // Half the header's height below the page's centre is the centre of the area under the header.
    // On a page 500 high that is 250 + 56 = 306, midway between 112 and 500.
    spinner->pin(Edge::CenterY, kHeaderHeight / 2);
    loadingView_ = spinner;

    auto container = std::make_shared<ui::View>();
    container->setTestId("itemOnBoarding.listContainer");
    container->setBackgroundColor(ui::Color::white());
    root->addSubview(container);
    container->pin(Edge::Top, kHeaderHeight);
    container->pin(Edge::Bottom);
    // The list takes the width the table leaves: on a phone page 320 wide, 320 - 144 = 176.
    container->pin(Edge::Width, root, Edge::Width, -tableWidth());
    // Measured from the table's trailing edge, so 0 puts the list flush beside the table. With a
    // constant of 320 on a page 320 wide it starts at 144 + 320 = 464, well past the right edge.
    auto leading = container->pin(Edge::Leading, table, Edge::Trailing);
    leading->setIdentifier(kLeadingContainerIdentifier);
    leadingContainerConstraint_ = leading;

    setView(root);
}

void ZKIItemPageOnBoardingViewController::prepareForSegue(ui::Segue& segue) {
    // Keeps hold of the embedded list, which viewDidLoad sets up and listFromCountry fills.
    if (segue.identifier() == kListSegue) listViewController_ = segue.destinationAs<ZKIListViewController>();
}

void ZKIItemPageOnBoardingViewController::viewDidLoad() {
    ZKIPageOnBoardingViewController::viewDidLoad();
    // Needs the page to be owned by a shared_ptr already, which registerScenes sees to with
    // std::make_shared.
    const auto me = platform::sharedFrom(this);
    if (const auto list = listViewController()) {
        list->setContentDelegate(me);
        list->setInteratitionDelegate(me);
        list->hideTopBar();
    }
    if (model_) {
        titleLabel()->setText(model_->messageTitle());
        titleImageView()->setImage(model_->imageTitle());
        setScreenName(model_->screenName());
    }
    const auto table = countriesTableView();
    // The delegate and tag name are set and the list hidden before setupCountries is called, so
    // whatever the table reports from then on finds the page ready.
    table->setCountryDelegate(me);
    table->setTagName(model_ ? model_->screenName().value_or("") : "");
    hideListViewWithAnimation(false);
    table->setupCountries();
}

void ZKIItemPageOnBoardingViewController::viewDidAppear(bool animated) {
    ZKIPageOnBoardingViewController::viewDidAppear(animated);
    // Only the first appearance counts, so coming back to the page does not open the first row
    // again.
    if (hasAppeared_) return;
    hasAppeared_ = true;
    // If the countries are still loading, countriesDidLoad starts the delay instead.
    if (isReadyToInteraction_) openFirstRowLater();
}

void ZKIItemPageOnBoardingViewController::viewDidLayoutSubviews() {
    ZKIPageOnBoardingViewController::viewDidLayoutSubviews();
    // A hidden list follows the page's width, so that a wider page does not uncover it.
    const auto leading = leadingContainerConstraint();
    // A constant of 0 is a shown list and is left alone. A list hidden at 320 moves to 480 when
    // the page grows to 480. The last comparison also ends the repetition if layoutIfNeeded brings
    // control back here, since the values are equal by then.
    if (leading && leading->constant() != 0 && leading->constant() != hiddenLeading()) {
        leading->setConstant(hiddenLeading());
        view()->layoutIfNeeded();
    }
}

double ZKIItemPageOnBoardingViewController::hiddenLeading() const {
    const auto& root = viewIfLoaded();
    return root ? root->bounds().size.width : 0;
}

// Reads where the list is heading, not where it is on screen: the slides set the constant at their
// start, so a list still sliding in already counts as shown.
bool ZKIItemPageOnBoardingViewController::isListShown() const {
    const auto leading = leadingContainerConstraint();
    return leading && leading->constant() == 0;
}

// ---- Delayed calls ------------------------------------------------------------------------------

void ZKIItemPageOnBoardingViewController::cancelPendingCalls() {
    pending_.cancel();
    // A fresh object takes the place of the cancelled one, so that calls wrapped later are not
    // tied to the cancellation.
    pending_ = platform::Cancelable();
}

void ZKIItemPageOnBoardingViewController::openFirstRowLater() {
    platform::Queue::main().after(
        platform::Clock::fromSeconds(kFirstRowDelay),
        pending_.wrap(platform::bindWeak(platform::weakFrom(this),
                                         &ZKIItemPageOnBoardingViewController::openFirstRow)));
}

void ZKIItemPageOnBoardingViewController::openFirstRow() {
    if (const auto table = countriesTableView()) table->selectFirstRow();
}

// ---- The list sliding in and out ----------------------------------------------------------------

void ZKIItemPageOnBoardingViewController::showListView() {
    const auto leading = leadingContainerConstraint();
    if (!leading) return;
    // The closure captures locals by reference, so it relies on ui::animate running it before
    // returning. Calling layoutIfNeeded inside it is what makes the new constant move the views as
    // part of the animation.
    ui::animate(kSlideDuration, [&] {
        leading->setConstant(0);
        view()->layoutIfNeeded();
    });
}

// Slides the list out and, once that has finished, back in, so a change of country is visible even
// when the list is already open. The whole movement takes twice kSlideDuration.
void ZKIItemPageOnBoardingViewController::animationListView() {
    const auto leading = leadingContainerConstraint();
    if (!leading) return;
    // The completion runs after this method has returned, so unlike the slide itself it captures
    // by value and holds the page weakly.
    const auto weak = platform::weakFrom(this);
    ui::animate(
        kSlideDuration,
        [&] {
            leading->setConstant(hiddenLeading());
            view()->layoutIfNeeded();
        },
        // Not when another slide took over meanwhile (a scroll of the table closes the list).
        [weak](bool finished) {
            if (const auto page = weak.lock(); page && finished) page->showListView();
        });
}

void ZKIItemPageOnBoardingViewController::hideListViewWithAnimation(bool animated) {
    const auto leading = leadingContainerConstraint();
    if (!leading) return;
    // One closure serves both cases, so the hidden position is the same with and without
    // animation.
    const auto hide = [&] {
        leading->setConstant(hiddenLeading());
        view()->layoutIfNeeded();
    };
    if (animated) {
        ui::animate(kSlideDuration, hide);
    } else {
        hide();
    }
}

// ---- The country table --------------------------------------------------------------------------

void ZKIItemPageOnBoardingViewController::listFromCountry(const std::shared_ptr<ENTCountry>& country) {
    // A choice made during the delay must not be replaced by the automatic opening of the first
    // row.
    cancelPendingCalls();
    const auto list = listViewController();
    if (!list) return;
    list->hideTopBar();
    // The first country chosen simply slides the list in; another one chosen while it is shown
    // sends it out and back.
    if (isListShown()) {
        animationListView();
    } else {
        showListView();
    }
    // Without a model the list takes no touches and is asked to open a null item.
    list->setUserInteractionEnabled(model_ && model_->userInteractionEnabled());
    list->openMenuItem(model_ ? model_->menuItemForCountry(country) : nullptr);
}

void ZKIItemPageOnBoardingViewController::closeList() {
    hideListViewWithAnimation(true);
}

void ZKIItemPageOnBoardingViewController::countriesWillLoad() {
    // The waiting call was meant for the old countries. Clearing isReadyToInteraction_ below also
    // keeps viewDidAppear from opening a row before the new ones are in.
    cancelPendingCalls();
    hideListViewWithAnimation(true);
    isReadyToInteraction_ = false;
    if (const auto table = countriesTableView()) table->setHidden(true);
    if (const auto spinner = loadingView()) spinner->startAnimating();
}

void ZKIItemPageOnBoardingViewController::countriesDidLoad() {
    isReadyToInteraction_ = true;
    if (const auto table = countriesTableView()) table->setHidden(false);
    if (const auto spinner = loadingView()) spinner->stopAnimating();
    // Before the first appearance nothing is scheduled here; viewDidAppear does it, having found
    // isReadyToInteraction_ set. A later reload opens the first row again.
    if (hasAppeared_) openFirstRowLater();
}

// ---- What the list asks for ---------------------------------------------------------------------

void ZKIItemPageOnBoardingViewController::report(const char* label) const {
    ZKIFeebackManager::sendReportOnBoarding(model_ ? model_->screenName() : std::nullopt, std::string(label));
}

void ZKIItemPageOnBoardingViewController::streamableObjectSelected(const Object& object, const Label&) {
    report(ZKIFeebackManager::kOnBoardingPlayed);
    // playObjects takes a list, so the single object is wrapped in one. A null object starts no
    // playback.
    if (object) ZKUSoundManager::sharedInstance()->playObjects(ZKUSoundManager::Objects{object});
}

void ZKIItemPageOnBoardingViewController::playlistSelected(const std::vector<Object>& objects, const Label&) {
    report(ZKIFeebackManager::kOnBoardingPlayed);
    // An empty playlist is reported like the others but leaves the player as it is.
    if (!objects.empty()) ZKUSoundManager::sharedInstance()->playObjects(objects);
}

void ZKIItemPageOnBoardingViewController::menuItemSelected(const std::shared_ptr<ZKIMenuItem>& item,
                                                           const std::shared_ptr<ZKIListViewController>&) {
    // Only podcasts lead further, to a popup over this page. For another kind of item, or a null
    // one, the cast gives null and nothing happens.
    if (const auto podcast = std::dynamic_pointer_cast<ZKIPodcastMenuItem>(item))
        ZKIPodcastEpisodesViewController::openPopupWithPodcast(podcast->podcast(),
                                                               platform::sharedFrom(this));
}

void ZKIItemPageOnBoardingViewController::objectDidAddToFavorites() {
    report(ZKIFeebackManager::kOnBoardingAddToFavorites);
}

void ZKIItemPageOnBoardingViewController::objectDidRemoveFromFavorites() {
    report(ZKIFeebackManager::kOnBoardingRemoveFromFavorites);
}

bool ZKIItemPageOnBoardingViewController::respondsToSelector(std::string_view selector) const {
    // The comparison is by exact text, colons included; other selectors get false, even those
    // whose methods are defined above.
    return selector == "menuItemSelected:inListViewController:";
}
