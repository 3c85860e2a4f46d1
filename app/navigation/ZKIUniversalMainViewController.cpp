/*
 * Builds the main screen and stands as delegate for the managers behind it: login, favourites,
 * synchronization, pop-ups, ads and rating. viewDidLoad signs it up with them, after the embed
 * segues have handed over the banner, ad and player screens. A chosen item goes through
 * playlistSelected, which takes the station, chart or podcast road by the item's type; that road
 * starts the sound if there is a network, then flies the row's title to the player. Network
 * changes end in reachabilityChangedAux, which remembers the last message in networkInfo_ to avoid
 * repeats. isShowingInterstitial_ carries word of an ad from its callback to the next
 * viewDidAppear.
 */
#include "app/navigation/ZKIUniversalMainViewController.h"

#include <algorithm>
#include <array>

#include "ZKXDataProvider/ZKXConstraintManager.h"
#include "ZKXDataProvider/ZKXLocationManager.h"
#include "ZKXDataProvider/entities/ENTPodcastEpisode.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ZKXDataProvider/entities/ENTTop.h"
#include "ads/AdIdentifiers.h"
#include "ads/AdServicesManager.h"
#include "ads/AppRaterManager.h"
#include "ads/SessionManager.h"
#include "app/AppScenes.h"
#include "app/launch/ZKIInterfaceManager.h"
#include "app/popups/ZKIEnjoyPopupView.h"
#include "app/popups/ZKIRatePopupView.h"
#include "app/tips/ZKITutorialManager.h"
#include "kit/InterstitialPause.h"
#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/PopUpPresenter.h"
#include "kit/VersionCompatibleAnimations.h"
#include "kit/ZKIFeebackManager.h"
#include "kit/ZKIPopUpManager.h"
#include "kit/ZKIQuickSandBoldLabel.h"
#include "kit/ZKIQuickSandRegularLabel.h"
#include "kit/ZKIReachabilityManager.h"
#include "kit/ZKITasksManager.h"
#include "platform/SharedFrom.h"
#include "platform/config/DeploymentSettings.h"
#include "platform/notifications/ApplicationNotifications.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/sdk/Sdks.h"
#include "platform/text/URL.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Version.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/Segue.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/resources/Localization.h"
#include "platform/ui/resources/TextMetrics.h"
#include "platform/ui/views/Window.h"
#include "playback/ZKUSoundManager.h"
#include "screens/account/ZKILoginAlertViewController.h"
#include "screens/onboarding/ZKIOnBoardingViewController.h"
#include "services/ZKUDefaults.h"

namespace {

using ui::Edge;

constexpr const char* kPubIdentifier = "ZKIPubViewController";
constexpr const char* kAdSettingsPath = "/api/v1/kestar/adsettings/?app_codename=";

AdIdentifiers::Idiom idiom() {
    return Version::isIpad() ? AdIdentifiers::Idiom::Tablet : AdIdentifiers::Idiom::Phone;
}

constexpr double kTopBarHeight = 46;
constexpr double kPhoneBannerHeight = 50;
constexpr double kTabletBannerHeight = 90;

// By status-bar data-network type.
constexpr std::array<const char*, 6> kDataNetworkMessages = {
    ZKIPopUpViewController::kNoNetworkMessage,
    "Connected over 2G, Slow network.",
    "Connected over 3G",
    "Connected over 4G",
    "Connected over LTE",
    "Connected over Wifi",
};

// This platform's status bar has no data-network item to read: the monitor always decides.
std::optional<int> statusBarDataNetworkType() {
    return std::nullopt;
}

// The delegate is empty, so no answer comes back from the button: the alert only informs.
void showAlert(const std::string& title, const std::string& message, const std::string& button) {
    std::make_shared<ui::AlertView>(title, message, platform::WeakDelegate<ui::AlertViewDelegate>(), button,
                                    std::vector<std::string>{})
        ->show();
}

// The home screen's place until the content container shows it.
void addContentPlaceholder(ui::View& content) {
    // The two labels are centred as a pair. The heading's middle is 24 above the centre and it is
    // 30 high, so it spans 39 to 9 above; the text starts 8 lower, at 1 above, and with its height
    // of 40 ends 39 below. A change to one height needs a new offset here.
    auto heading = LabelStyle{kQuicksandBold, 22, OrbelinColors::mainGrayColor(), ui::TextAlignment::Center}
                       .make<ZKIQuickSandBoldLabel>("main.container.heading", ui::L("Welcome to Orbelin"));
    content.addSubview(heading);
    heading->pin(Edge::Leading, 24);
    heading->pin(Edge::Trailing, 24);
    heading->pin(Edge::CenterY, -24);
    heading->pin(Edge::Height, 30);

    auto text =
        LabelStyle{kQuicksandRegular, 15, OrbelinColors::letterRadionAlarmColor(), ui::TextAlignment::Center,
                   0}
            .make<ZKIQuickSandRegularLabel>("main.container.text",
                                            ui::L("Your radios, podcasts and charts will be listed here."));
    content.addSubview(text);
    text->pin(Edge::Leading, 32);
    text->pin(Edge::Trailing, 32);
    text->pin(Edge::Top, heading, Edge::Bottom, 8);
    text->pin(Edge::Height, 40);
}

// The advertising banner's host, with a caption until the ads layer fills it.
void loadPubHost(ui::ViewController& controller) {
    // The banner's scene uses a plain view controller with no loadView of its own, so this
    // function is given to the scene as its loader. The view made here is the one getBannerView
    // later hands to the ads layer.
    auto host = std::make_shared<ui::View>(ui::Rect{0, 0, 320, kPhoneBannerHeight});
    host->setTestId("pub");
    host->setBackgroundColor(ui::Color::rgb255(236, 233, 233));
    host->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    auto caption =
        LabelStyle{kQuicksandRegular, 12, OrbelinColors::letterRadionAlarmColor(), ui::TextAlignment::Center}
            .make<ZKIQuickSandRegularLabel>("pub.caption", ui::L("Advertisement"));
    host->addSubview(caption);
    caption->pinEdges();
    controller.setView(host);
}

// A rating pop-up over the whole of the main screen, where every pop-up shows.
template <class Popup>
void presentRatingPopup() {
    // The host is the view viewDidLoad registers with PopUpPresenter. Until then there is none,
    // and the request is dropped, not kept for later.
    const auto host = PopUpPresenter::hostView();
    if (!host) return;
    auto popup = Popup::make(host->bounds());
    // The pop-up is put into the host before show() runs, so that show() works on a view that is
    // already in place. Popup can be any type with a static make(bounds) and a show().
    PopUpPresenter::present(popup);
    popup->show();
}

}  // namespace

std::vector<ui::SegueDescription> ZKIUniversalMainViewController::baseSegues(const char* player) {
    using Segue = ui::SegueDescription;
    // The last argument of each embed is the test id loadView gives to the container view, so the
    // two must be changed together. The player's scene is a parameter, which lets a main screen
    // with another player reuse the rest.
    return {Segue::embed(kPopUpSegue, ZKIPopUpViewController::kSceneIdentifier, "main.popUpContainer"),
            Segue::embed(kPubSegue, kPubIdentifier, "main.pubContainer"),
            Segue::embed(kPlayerSegue, player, "main.playerContainer"),
            Segue::modal(kLoginAlertSegue, ZKILoginAlertViewController::kSceneIdentifier)};
}

void ZKIUniversalMainViewController::registerScenes(const std::string& storyboard, Make make) {
    // An empty maker stands for this class; a caller passes its own to have the same scene build a
    // derived screen.
    if (!make) make = [] { return std::make_shared<ZKIUniversalMainViewController>(); };
    ui::Storyboard::registerScene(storyboard, kSceneIdentifier,
                                  {.make = [make] { return std::shared_ptr<ui::ViewController>(make()); },
                                   .loadView = nullptr,
                                   .segues = baseSegues(),
                                   .initial = true});
    // The scenes every main screen embeds are registered apart from the phone player, so another
    // registration can call registerEmbeddedScenes and add a player of its own.
    registerEmbeddedScenes(storyboard);
    ZKIGlobalPlayerViewController_iPhone::registerScenes(storyboard);
}

void ZKIUniversalMainViewController::registerEmbeddedScenes(const std::string& storyboard) {
    ZKIPopUpViewController::registerScenes(storyboard);
    ui::Storyboard::registerScene(storyboard, kPubIdentifier,
                                  {.make = [] { return std::make_shared<ui::ViewController>(); },
                                   .loadView = loadPubHost,
                                   .segues = {},
                                   .initial = false});
    ui::Storyboard::registerControllerScene<ZKILoginAlertViewController>(
        storyboard, ZKILoginAlertViewController::kSceneIdentifier);
}

std::optional<std::string> ZKIUniversalMainViewController::networkMessageForDataNetworkType(
    std::optional<int> type) {
    // Valid types are 0 to 5: 3 gives "Connected over 4G", while -1, 6 or no type give nothing.
    // Negative values must be refused before the cast to size_t below, which would turn them into
    // huge indexes.
    if (!type || *type < 0 || *type >= static_cast<int>(kDataNetworkMessages.size())) return std::nullopt;
    auto message = ui::L(kDataNetworkMessages[static_cast<std::size_t>(*type)]);
    // A translation of fewer than two characters counts as no message, and the caller then makes
    // one from the network monitor.
    if (ui::TextMetrics::characterCount(message) < 2) return std::nullopt;
    return message;
}

ZKIUniversalMainViewController::~ZKIUniversalMainViewController() = default;

// ---- The screen -------------------------------------------------------------------------------

void ZKIUniversalMainViewController::loadView() {
    const bool tablet = Version::isIpad();
    // The frames fit a 320 by 548 design: the top bar ends at 46, the content at 452, the player
    // at 498 and the ad banner at 548. They are only starting values; the pins decide the real
    // layout.
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 548});
    root->setTestId("main");
    root->setBackgroundColor(ui::Color::rgb255(244, 244, 247));
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);

    auto topBar = std::make_shared<ui::View>(ui::Rect{0, 0, 320, kTopBarHeight});
    topBar->setTestId("main.topBar");
    topBar->setBackgroundColor(OrbelinColors::mainRedColor());
    root->addSubview(topBar);
    topBar->pin(Edge::Top);
    topBar->pin(Edge::Leading);
    topBar->pin(Edge::Trailing);
    topBar->pin(Edge::Height, kTopBarHeight);
    auto title = LabelStyle{kQuicksandBold, 18, ui::Color::white(), ui::TextAlignment::Center}
                     .make<ZKIQuickSandBoldLabel>("main.titleLabel", ui::L("Home"));
    topBar->addSubview(title);
    title->pinEdges({0, 16, 0, 16});
    // Kept weakly, since the top bar owns the label; setTopTitleWithString does nothing once it is
    // gone.
    titleLabel_ = title;

    // Built before the player and the content because each of those is pinned to the one below it.
    // The content has no height of its own and takes what is left: the tablet's 90 instead of 50
    // makes it 40 shorter.
    auto pub = std::make_shared<ui::View>(ui::Rect{0, 498, 320, kPhoneBannerHeight});
    pub->setTestId("main.pubContainer");
    root->addSubview(pub);
    pub->pin(Edge::Leading);
    pub->pin(Edge::Trailing);
    pub->pin(Edge::Bottom);
    pubContrainerheight_ = pub->pin(Edge::Height, tablet ? kTabletBannerHeight : kPhoneBannerHeight);

    auto player = std::make_shared<ui::View>(ui::Rect{0, 452, 320, ZKIMinimizedPlayer::kHeight});
    player->setTestId("main.playerContainer");
    root->addSubview(player);
    player->pin(Edge::Leading);
    player->pin(Edge::Trailing);
    player->pin(Edge::Bottom, pub, Edge::Top);
    player->pin(Edge::Height, ZKIMinimizedPlayer::kHeight);

    auto content = std::make_shared<ui::View>(ui::Rect{0, kTopBarHeight, 320, 406});
    content->setTestId("main.container");
    root->addSubview(content);
    content->pin(Edge::Top, topBar, Edge::Bottom);
    content->pin(Edge::Leading);
    content->pin(Edge::Trailing);
    content->pin(Edge::Bottom, player, Edge::Top);
    addContentPlaceholder(*content);

    // In front of the content, which the banner covers while it is open.
    auto popUp =
        std::make_shared<ui::View>(ui::Rect{0, kTopBarHeight, 320, ZKIPopUpViewController::kDesignedHeight});
    popUp->setTestId("main.popUpContainer");
    root->addSubview(popUp);
    // Nothing is pinned to the banner's bottom edge, so its height can change without moving the
    // content.
    popUp->pin(Edge::Top, topBar, Edge::Bottom);
    popUp->pin(Edge::Leading);
    popUp->pin(Edge::Trailing);
    auto popUpHeight = popUp->pin(Edge::Height, ZKIPopUpViewController::kDesignedHeight);
    popUpHeight->setIdentifier("main.popUpContainerHeight");
    popUpContainerHeight_ = popUpHeight;

    setView(root);
}

void ZKIUniversalMainViewController::prepareForSegue(ui::Segue& segue) {
    // Embedded screens are caught while their segues are prepared, which is before viewDidLoad
    // needs the player. Uses of these pointers elsewhere test for null, as a screen may be asked
    // for something before its segue has run. The login alert needs nothing from here.
    if (segue.identifier() == kPopUpSegue) {
        popUpViewController_ = segue.destinationAs<ZKIPopUpViewController>();
    } else if (segue.identifier() == kPubSegue) {
        pubViewController_ = segue.destination();
    } else if (segue.identifier() == kPlayerSegue) {
        globalPlayerViewController_ = segue.destinationAs<ZKIGlobalPlayerViewController>();
    }
}

void ZKIUniversalMainViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // This needs a controller owned by a shared_ptr, which the scene's maker provides.
    const auto me = platform::sharedFrom(this);
    sdk::Sdks::shared()->signIn->setDelegate(me);
    ZKUSynchronizeManager::sharedInstance()->setDelegate(me);
    ZKUFavoritesManager::sharedManager()->setDelegate(me);
    ZKULoginManager::sharedInstance()->setDelegate(me);
    ZKIInterfaceManager::sharedInstance()->setMainDelegate(me);
    ZKUFavoritesManager::sharedManager()->initUpdateWidgetRecentInfo();
    // loadView builds the banner at its full designed height; setting the constant to 0 closes it,
    // so the screen starts with no banner over the content.
    if (auto height = popUpContainerHeight()) height->setConstant(0);
    // The observer for changes is added further down, so a change posted during this call would
    // not reach the screen. That loses nothing, because viewDidAppear reads the current state
    // itself.
    ZKIReachabilityManager::sharedManager()->startNotifier();
    ZKIPopUpManager::sharedManager()->setDelegate(me);
    PopUpPresenter::setHostView(view());

    // The blocks are held by the notification centre and the tokens by this screen, so a strong
    // capture would keep the screen alive through its own observers.
    const std::weak_ptr weak(me);
    auto& center = platform::NotificationCenter::defaultCenter();
    // Coming back from the background doesn't call viewDidAppear, so the login invitation needs
    // this second trigger.
    foregroundObserver_ = center.addObserver(platform::kApplicationWillEnterForegroundNotification,
                                             [weak](const platform::Notification&) {
                                                 if (auto controller = weak.lock())
                                                     controller->showLoginAlert();
                                             });
    reachabilityObserver_ = center.addObserver(platform::Reachability::kChangedNotification,
                                               [weak](const platform::Notification& notification) {
                                                   if (auto controller = weak.lock())
                                                       controller->reachabilityChanged(notification);
                                               });

    startAdServices();
    isShowingInterstitial_ = false;
    isFirstTime_ = true;
    AppRaterManager::sharedInstance()->setDelegate(me);
    // A tapped suggestion comes back here to play.
    if (const auto player = globalPlayerViewController(); player && player->expandedPlayer())
        player->expandedPlayer()->suggestionsCollectionView()->setMainDelegate(me);
}

void ZKIUniversalMainViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // Only the first appearance invites to log in. Later ones, such as after closing a modal
    // screen, leave that to the foreground observer.
    if (isFirstTime_) {
        showLoginAlert();
        isFirstTime_ = false;
    }
    showOnBoardingOrPermissionRequest();
    if (isShowingInterstitial_) {
        // Reappearing after an interstitial: no network message this time.
        isShowingInterstitial_ = false;
        return;
    }
    // This runs on nearly every appearance, but the user sees a message only when it differs from
    // the last one shown.
    reachabilityChangedAux(ZKIReachabilityManager::sharedManager()->reachability());
}

void ZKIUniversalMainViewController::showLoginAlert() {
    const auto sessions = SessionManager::getNumberSession();
    // Session 0 has to be ruled out by itself, because 0 leaves no remainder for any divisor and
    // would invite at once. After that, multiples of kLoginInvitationEvery invite a user who isn't
    // logged in.
    if (sessions != 0 && sessions % kLoginInvitationEvery == 0 && !ZKULoginManager::isLogged())
        performSegue(kLoginAlertSegue);
}

void ZKIUniversalMainViewController::showOnBoardingOrPermissionRequest() {
    if (SessionManager::getNumberSession() == 1 && !ZKUDefaults::sawTutorial()) {
        // A controller made without a storyboard has none to ask, so the app's main one is looked
        // up by name.
        const auto board = storyboard() ? storyboard() : ui::Storyboard::named(app::mainStoryboardName());
        present(board->instantiate(ZKIOnBoardingViewController::kSceneIdentifier), true,
                [] { ZKUDefaults::setSawTutorial(true); });
        // Set at once as well as in the completion: if the screen appeared again before the
        // presentation finished, an unset flag would present the onboarding a second time.
        ZKUDefaults::setSawTutorial(true);
        // Leaving here puts off the location and notification requests to a later appearance, so
        // that no system prompt lands on the onboarding.
        return;
    }
    // Asked on every appearance; the user is asked only once.
    ZKXLocationManager::sharedManager().startUpdateLocation();
    // From iOS 10 on, permission is asked through the notification centre, and the answer is not
    // used here. Older systems go through the application object, and if there is none, nothing is
    // asked.
    if (Version::isIOSVersionGreaterThanOrEqualiOS10()) {
        platform::UserNotificationCenter::current()->requestAuthorizationWithOptions(
            kNotificationOptions, [](bool, const std::optional<platform::Error>&) {});
    } else if (auto application = ui::Application::shared()) {
        application->registerUserNotificationTypes(kNotificationOptions);
        application->registerForRemoteNotifications();
    }
}

void ZKIUniversalMainViewController::setTopTitleWithString(const std::string& title) {
    if (auto label = titleLabel_.lock()) label->setText(title);
}

// ---- Play roads -------------------------------------------------------------------------------

void ZKIUniversalMainViewController::openPlayerDelegateHandlerWithRadio(const Object& radio) {
    // A link has no row on screen, hence no label: the station plays, and animateStreamableObject
    // returns at once without a flight.
    streamableObjectSelected(radio, nullptr);
}

void ZKIUniversalMainViewController::streamableObjectSelected(const Object& object, const Label& label) {
    // A single item becomes a list of one, so that the choice by type is made in one place.
    playlistSelected({object}, label);
}

void ZKIUniversalMainViewController::playlistSelected(const std::vector<Object>& objects,
                                                      const Label& label) {
    if (objects.empty()) return;
    // The first item's type decides for the whole list, so a list must not mix kinds. For a
    // station only that first item is used; for a type that matches none of the three, nothing
    // happens.
    const auto& first = objects.front();
    if (std::dynamic_pointer_cast<ENTPodcastEpisode>(first)) {
        podcastPlaylistSelected(objects, label);
    } else if (std::dynamic_pointer_cast<ENTTop>(first)) {
        topsPlayListSelected(objects, label);
    } else if (std::dynamic_pointer_cast<ENTRadio>(first)) {
        radioSelected(first, label);
    }
}

bool ZKIUniversalMainViewController::isReachable(
    const std::shared_ptr<platform::Reachability>& reachability) {
    // A missing monitor counts as no network. Callers rely on this: after a true answer they may
    // use the pointer without testing it.
    return reachability && reachability->currentReachabilityStatus() != platform::NetworkStatus::NotReachable;
}

void ZKIUniversalMainViewController::radioSelected(const Object& radio, const Label& label) {
    if (ZKUDefaults::playTime() > kListeningTaskSeconds)
        ZKITasksManager::sharedManager()->completeTask(ZKITasksManager::kTaskListen);
    // The recents entry and the interstitial come before the network test, so both happen even
    // when the station can't play.
    ZKUFavoritesManager::sharedManager()->addToRecents(radio);
    AdServicesManager::shareInstance()->showInterstitial(AdServicesManager::kStationSwitch);
    const bool reachable = isReachable(ZKIReachabilityManager::sharedManager()->reachability());
    if (reachable) {
        ZKUSoundManager::sharedInstance()->playObject(radio);
        // The top title changes only when playback was started, so without a network it keeps
        // naming the earlier item. An item with no title empties it.
        setTopTitleWithString(radio->title().value_or(""));
    }
    // The flight runs in both cases; without a network its second argument sends the title back to
    // the row.
    animateStreamableObject(label, !reachable);
}

void ZKIUniversalMainViewController::topsPlayListSelected(const std::vector<Object>& songs,
                                                          const Label& label) {
    // playlistSelected has already refused empty lists, but a direct call may not have, and
    // front() below needs an item.
    if (songs.empty()) return;
    ZKITasksManager::sharedManager()->completeTask(ZKITasksManager::kTaskTops);
    const bool reachable = isReachable(ZKIReachabilityManager::sharedManager()->reachability());
    if (reachable) {
        // The whole list goes to the sound manager while the title shows its first song. Unlike a
        // station or an episode, a chart adds nothing to the recents here.
        ZKUSoundManager::sharedInstance()->playObjects(songs);
        setTopTitleWithString(songs.front()->title().value_or(""));
    }
    animateStreamableObject(label, !reachable);
}

void ZKIUniversalMainViewController::podcastPlaylistSelected(const std::vector<Object>& episodes,
                                                             const Label& label) {
    ZKITasksManager::sharedManager()->completeTask(ZKITasksManager::kTaskPodcast);
    if (episodes.empty()) return;
    const bool reachable = isReachable(ZKIReachabilityManager::sharedManager()->reachability());
    // Only the first episode enters the recents, however long the list is. This must stay below
    // the empty test, because front() of an empty vector is undefined.
    ZKUFavoritesManager::sharedManager()->addToRecents(episodes.front());
    if (reachable) {
        ZKUSoundManager::sharedInstance()->playObjects(episodes);
        setTopTitleWithString(episodes.front()->title().value_or(""));
    }
    animateStreamableObject(label, !reachable);
}

// ---- Title animation --------------------------------------------------------------------------

ui::Point ZKIUniversalMainViewController::originInScreenForUIView(const ui::View& view) {
    // Climbs from view to view, converting the point into each superview's coordinates, and stops
    // below the window, so the result is in the topmost view's space. A label at (10, 5) in a row
    // at (0, 100) in an unscrolled list at (0, 46) gives (10, 5), then (10, 105), then (10, 151).
    // A view with no superview gives its own bounds origin.
    ui::Point point = view.bounds().origin;
    // The walk holds a shared pointer to the current view, so the view passed in must itself be
    // owned by one.
    std::shared_ptr<const ui::View> current = view.shared_from_this();
    for (auto superview = current->superview();
         superview && !dynamic_cast<const ui::Window*>(superview.get()); superview = current->superview()) {
        point = current->convert(point, superview.get());
        current = superview;
    }
    return point;
}

std::shared_ptr<ui::View> ZKIUniversalMainViewController::viewForAnchor(int kind) {
    const auto player = globalPlayerViewController();
    // The favourite button is the one anchor this screen knows; another kind, or a missing player,
    // gives null.
    return kind == kTipFavoriteButton && player ? player->getFavoriteButton() : nullptr;
}

ui::Point ZKIUniversalMainViewController::playerTitleLabelOrigin() {
    const auto player = globalPlayerViewController();
    return player ? player->playerTitleLabelOriginFromView(view().get()) : ui::Point{0, 0};
}

void ZKIUniversalMainViewController::animateStreamableObject(const Label& label, bool networkError) {
    const auto player = globalPlayerViewController();
    // By now the sound has been started where possible, so without a row or a player only the show
    // is left out.
    if (!label || !player) return;
    const auto playerTitle = player->getTitleLabel();
    // The row's text in the player title's look.
    auto flying = std::make_shared<ui::Label>(label->frame());
    flying->setTestId("main.flyingTitle");
    flying->setBackgroundColor(ui::Color::clear());
    flying->setText(label->text());
    flying->setTextColor(playerTitle->textColor());
    flying->setFont(playerTitle->font());
    flying->setAlignment(playerTitle->alignment());
    // Made transparent, not removed, so that the row keeps its layout; land sets it back to 1.
    label->setAlpha(0);
    const ui::Point start = originInScreenForUIView(*label);
    // The player title's size is used for the whole flight, there and back, so only the position
    // is animated.
    const ui::Size size = playerTitle->frame().size;
    flying->setFrame({start, size});
    view()->addSubview(flying);
    // Hidden while the copy is on its way, or the title would be seen twice. Each way out of the
    // animation below must therefore end in land.
    player->hideTitleLabel();

    const auto weak = platform::weakFrom(this);
    // The list may reuse or drop the row during the flight, so the row is held weakly. The flying
    // label is held strongly until it is taken off the screen.
    const std::weak_ptr row(label);
    // The flight's end: the player's title shows again and the row's title comes back.
    auto land = [weak, row, flying] {
        if (auto controller = weak.lock(); controller && controller->globalPlayerViewController())
            controller->globalPlayerViewController()->showTitleLabel();
        flying->removeFromSuperview();
        if (auto tapped = row.lock()) tapped->setAlpha(1);
    };
    // The animation block borrows local variables and must run within this call. The completion
    // comes later, so it holds copies. It ignores its flag, so a flight that was cut short is
    // cleaned up as well.
    VersionCompatibleAnimations::m_compatibleAnimationWithDuration(
        kTitleFlightDuration, kTitleFlightDamping, kTitleFlightVelocity,
        [&] {
            flying->setFrame({playerTitleLabelOrigin(), size});
        },
        [weak, flying, start, size, networkError, land](bool) {
            if (!networkError) {
                // The player's title has to be visible again before zappingAnimation starts.
                land();
                if (auto controller = weak.lock()) controller->zappingAnimation();
                return;
            }
            // No network: back to the row, and no bounce.
            ui::animate(
                kTitleReturnDuration,
                [&] {
                    flying->setFrame({start, size});
                },
                [land](bool) { land(); });
        });
}

// ---- Network messages -------------------------------------------------------------------------

void ZKIUniversalMainViewController::reachabilityChanged(const platform::Notification& notification) {
    // The pointer form of any_cast gives null for an object of another type instead of throwing.
    // Null is passed on and reads as no network.
    const auto* monitor = std::any_cast<std::shared_ptr<platform::Reachability>>(&notification.object);
    reachabilityChangedAux(monitor ? *monitor : nullptr);
}

void ZKIUniversalMainViewController::reachabilityChangedAux(
    const std::shared_ptr<platform::Reachability>& reachability) {
    // The status bar's type has first say. Without it the monitor picks one of three texts, and
    // reachability is tested first so that a null monitor is never asked about WiFi.
    auto message = networkMessageForDataNetworkType(statusBarDataNetworkType());
    if (!message) {
        message = ui::L(!isReachable(reachability)           ? ZKIPopUpViewController::kNoNetworkMessage
                        : reachability->isReachableViaWiFi() ? "Connected over WIFI"
                                                             : "Connected over cellular");
    }
    // A message is shown once until another takes its place: WiFi, WiFi, cellular, WiFi shows
    // three banners, not four.
    if (ui::TextMetrics::characterCount(*message) < 2 || message == networkInfo_) return;
    if (popUpViewController_) popUpViewController_->showMessage(*message, kNetworkMessageDuration);
    networkInfo_ = message;
}

void ZKIUniversalMainViewController::showPopUpNetWorkInfo() {
    // Forgets the last message so that the current state is shown even if it hasn't changed. An
    // empty string can't equal a message that passes the length test.
    networkInfo_ = std::string();
    reachabilityChangedAux(ZKIReachabilityManager::sharedManager()->reachability());
}

void ZKIUniversalMainViewController::showPopUpWithMessage(const std::string& message, int duration) {
    if (popUpViewController_) popUpViewController_->showMessage(message, duration);
}

// ---- Ads host ---------------------------------------------------------------------------------

void ZKIUniversalMainViewController::startAdServices() {
    // Hands this screen to the ads layer as its host; the methods below are what that layer asks
    // for identifiers, views and the position.
    AdServicesManager::shareInstance()->startBannerAndInterstitial(true, platform::sharedFrom(this));
}

// This getter and the two below pass on what the location manager holds at that moment. Its
// updates are started by showOnBoardingOrPermissionRequest.
float ZKIUniversalMainViewController::getLongitude() {
    return ZKXLocationManager::sharedManager().longitude();
}

float ZKIUniversalMainViewController::getLatitude() {
    return ZKXLocationManager::sharedManager().latitude();
}

float ZKIUniversalMainViewController::getHorizontalAccuracy() {
    return ZKXLocationManager::sharedManager().horizontalAccuracy();
}

std::shared_ptr<ui::ViewController> ZKIUniversalMainViewController::getInterstitialRootViewController() {
    // Above every screen.
    const auto window = ui::Application::keyWindow();
    return window ? window->rootViewController() : nullptr;
}

// The unnamed number is not used, here or in the two methods below, so the answer is the same
// whatever value is passed.
std::optional<std::string> ZKIUniversalMainViewController::getAdmobInterstitialID(const std::string& network,
                                                                                  int) {
    return AdIdentifiers::admobUnit(network, AdIdentifiers::Format::Interstitial);
}

std::optional<std::string> ZKIUniversalMainViewController::getFacebookInterstitialId(int) {
    return AdIdentifiers::facebookPlacement(AdIdentifiers::Format::Interstitial);
}

std::optional<std::string> ZKIUniversalMainViewController::getMopubInterstitialId(int) {
    // MoPub has separate units for phone and tablet, which is why this call and the banner's also
    // pass the idiom.
    return AdIdentifiers::mopubUnit(AdIdentifiers::Format::Interstitial, idiom());
}

std::optional<std::string> ZKIUniversalMainViewController::getAmazonInterstitialId() {
    return AdIdentifiers::amazonAppKey();
}

void ZKIUniversalMainViewController::interstitialWillAppear() {
    AppRaterManager::sharedInstance()->setSawInterstitial(true);
    // A tip points at something the ad is about to cover, so it goes at once, with no animation
    // left running under the ad.
    ZKITutorialManager::sharedInstance()->hideWithAnimation(false);
    // Read and cleared by the next viewDidAppear, which then skips the network message.
    isShowingInterstitial_ = true;
}

void ZKIUniversalMainViewController::interstitialWillDisappear() {
    // Sent when the interstitial starts to leave, so a listener may still find it on the screen.
    platform::NotificationCenter::defaultCenter().post(kit::kInterstitialDidDisappearNotification);
}

std::optional<std::string> ZKIUniversalMainViewController::getAdSettingsUrl() {
    const auto host = platform::DeploymentSettings::value("web_service", "api_host");
    // A missing or non-text setting gives no URL, instead of one without a host.
    if (!host.is_string()) return std::nullopt;
    return host.get<std::string>() + kAdSettingsPath +
           platform::URL::urlencode(ZKXConstraintManager::sharedInstance().appCodeName()) + "&format=json";
}

void ZKIUniversalMainViewController::makeAdSettingRequest(SettingsCompletion completion) {
    ZKXDataProvider::adSettingsForServerAppCodename(
        ZKXConstraintManager::sharedInstance().appCodeName(),
        [completion = std::move(completion)](const nlohmann::json& answer) {
            // The completion may be empty, and calling an empty std::function throws.
            if (completion) completion(answer);
        });
}

std::optional<std::string> ZKIUniversalMainViewController::getAdmobBannnerId(const std::string& network) {
    return AdIdentifiers::admobUnit(network, AdIdentifiers::Format::Banner);
}

std::optional<std::string> ZKIUniversalMainViewController::getMopubBannnerId() {
    return AdIdentifiers::mopubUnit(AdIdentifiers::Format::Banner, idiom());
}

std::optional<std::string> ZKIUniversalMainViewController::getFacebookBannnerId() {
    return AdIdentifiers::facebookPlacement(AdIdentifiers::Format::Banner);
}

std::shared_ptr<ui::View> ZKIUniversalMainViewController::getBannerView() {
    // Null until the ad segue has been prepared. The view belongs to the embedded screen, and the
    // ads layer fills it in place of the caption.
    return pubViewController_ ? pubViewController_->view() : nullptr;
}

std::shared_ptr<ui::ViewController> ZKIUniversalMainViewController::getBannerViewController() {
    // What a tapped banner opens is presented from the main screen, not from the small embedded
    // one that holds the ad.
    return platform::sharedFrom(this);
}

int ZKIUniversalMainViewController::getBannerSize() {
    // The same tablet test as in loadView, so the size asked for and the height of its host go
    // together.
    return Version::isIpad() ? kTabletBannerSize : kPhoneBannerSize;
}

void ZKIUniversalMainViewController::gaSendEvent(const std::string& category, const std::string& action,
                                                 const std::string& label, long value) {
    ZKIFeebackManager::sendEvent(category, action, label, value);
}

void ZKIUniversalMainViewController::gaSendEventWithCustomDimension(const std::string& category,
                                                                    const std::string& action,
                                                                    const std::string& label, long value,
                                                                    int customDimensionIndex,
                                                                    const std::string& customDimensionValue) {
    ZKIFeebackManager::sendEvent(category, action, label, value, customDimensionIndex, customDimensionValue);
}

void ZKIUniversalMainViewController::fbSendEvent(const std::string& eventName,
                                                 const nlohmann::json& parameters) {
    ZKIFeebackManager::fbSendEvent(eventName, parameters);
}

// ---- Managers' delegate -----------------------------------------------------------------------

bool ZKIUniversalMainViewController::respondsToSelector(std::string_view selector) const {
    // Managers ask here before calling an optional method, so a newly implemented one is not
    // called until its name is listed. Names must match exactly: "didAddFavorite:" is found, the
    // same without its colon is not. The array size must be kept in step too: too small fails to
    // compile, too large adds empty names that match an empty selector.
    static constexpr std::array<std::string_view, 18> kImplemented = {
        "logoutAllNetworks",      "didLoginWithFacebook",
        "didLoginWithOrbelin",    "didLoginWithGoogle",
        "didRegisterWithOrbelin", "didLogout",
        "facebookAccessToken",    "didSomethingWrongHappenedError",
        "didRegisterError",       "didOrbelinLoginError",
        "sendCompletedTasks",     "favoriteTaskDidCompleted",
        "didAddFavorite:",        "didRemoveFavorite:",
        "recentWidgetGroupId",    "recentWidgetUDKey",
        "synchronizeTasks:",      AppRaterDelegate::kPresentRateViewControllerSelector,
    };
    // The ads layer's optional operations: all of them.
    static constexpr std::array<std::string_view, 14> kAdsHost = {
        "getCustomDimensionIndexInterstitialSource",
        "getAdSettingsUrl",
        "makeAdSettingRequest:",
        "getAdmobBannnerId:",
        "getMopubBannnerId",
        "getFacebookBannnerId",
        "getBannerView",
        "getBannerViewController",
        "getBannerSize",
        "bannerWillAppear",
        "bannerWillDisappear",
        "gaSendEvent:action:label:value:",
        "gaSendEvent:action:label:value:customDimensionIndex:customDimensionValue:",
        "fbSendEvent:params:",
    };
    return std::find(kImplemented.begin(), kImplemented.end(), selector) != kImplemented.end() ||
           std::find(kAdsHost.begin(), kAdsHost.end(), selector) != kAdsHost.end();
}

void ZKIUniversalMainViewController::logoutAllNetworks() {
    const auto sdks = sdk::Sdks::shared();
    // Both services are logged out without asking which one the user came in with.
    sdks->signIn->signOut();
    sdks->social->logOut();
}

void ZKIUniversalMainViewController::didLoginWithFacebook() {
    ZKIFeebackManager::sendReportSocialLoginFacebook();
}

void ZKIUniversalMainViewController::didLoginWithOrbelin() {
    ZKIFeebackManager::sendReportSocialLoginOrbelin();
}

void ZKIUniversalMainViewController::didLoginWithGoogle() {
    ZKIFeebackManager::sendReportSocialLoginGmail();
}

void ZKIUniversalMainViewController::didRegisterWithOrbelin() {
    ZKIPopUpManager::sharedManager()->showMessageRegisteUser();
    // A registration is reported with the same event as an e-mail login, so the two can't be told
    // apart in the reports.
    ZKIFeebackManager::sendReportSocialLoginOrbelin();
}

void ZKIUniversalMainViewController::didLogout() {
    ZKIFeebackManager::sendReportSocialLogout();
}

std::optional<std::string> ZKIUniversalMainViewController::facebookAccessToken() {
    const auto token = sdk::Sdks::shared()->social->currentAccessToken();
    // No token means that nobody is logged in to Facebook, and it must be ruled out before the
    // pointer is used.
    if (!token) return std::nullopt;
    return token->token;
}

void ZKIUniversalMainViewController::didSomethingWrongHappenedError() {
    // Also used by didSignIn for a Google sign-in that brings no user.
    showAlert(ui::L("Error"), ui::L("Something wrong happened!!! Please try again"), ui::L("Ok"));
}

void ZKIUniversalMainViewController::didRegisterError() {
    showAlert("", ui::L("This email already exists on the database, but with a different password"), "ok");
}

void ZKIUniversalMainViewController::didOrbelinLoginError() {
    showAlert("", ui::L("The password or email you entered is incorrect. Please try again"), "ok");
}

void ZKIUniversalMainViewController::sendCompletedTasks() {
    ZKITasksManager::sharedManager()->sendCompletedTasksToService();
}

void ZKIUniversalMainViewController::favoriteTaskDidCompleted() {
    // This task is completed from the favourites manager's callback, while listening, charts and
    // podcasts are completed on the play roads above.
    ZKITasksManager::sharedManager()->completeTask(ZKITasksManager::kTaskFavorites);
}

void ZKIUniversalMainViewController::didAddFavorite(const std::shared_ptr<ENTStreamableObject>& item) {
    ZKIPopUpManager::sharedManager()->showAddFavoriteMessage(item);
}

void ZKIUniversalMainViewController::didRemoveFavorite(const std::shared_ptr<ENTStreamableObject>& item) {
    ZKIPopUpManager::sharedManager()->showRemoveFavoriteMessage(item);
}

void ZKIUniversalMainViewController::synchronizeTasks(const std::vector<std::string>& achievements) {
    ZKITasksManager::sharedManager()->synchronizeTasks(achievements);
}

// ---- Rating prompt ---------------------------------------------------------------------------

void ZKIUniversalMainViewController::showAppRaterView() {
    presentRatingPopup<ZKIRatePopupView>();
}

void ZKIUniversalMainViewController::showEnjoyView() {
    presentRatingPopup<ZKIEnjoyPopupView>();
}

void ZKIUniversalMainViewController::presentRateViewController() {
    const auto store = sdk::Sdks::shared()->store;
    if (Version::isIOSVersionGreaterThanOrEqualiOS10_3()) {
        // From iOS 10.3 on, the system shows its own rating prompt and decides by itself whether
        // it appears. No sheet opens, so interstitials need no pause.
        store->requestReview();
        return;
    }
    store->loadProductSheet(AppRaterManager::storeItemId(), [](bool, const std::string&) {});
    // The block is where interstitials start again, which makes one resume for the one pause
    // below. It holds the store so that the sheet can still be dismissed after this method has
    // returned.
    const bool presented = store->presentProductSheet([store] {
        store->dismissProductSheet();
        kit::InterstitialPause::resumeInterstitials();
    });
    // A sheet that did not show would never give the interstitials back.
    if (presented) kit::InterstitialPause::pauseInterstitials();
}

void ZKIUniversalMainViewController::didSignIn(const std::optional<sdk::SignInUser>& user,
                                               const std::string&) {
    // A cancelled and a failed sign-in look the same here: both bring no user and show the general
    // error. The text that comes with the call is not used.
    if (!user) {
        didSomethingWrongHappenedError();
        return;
    }
    // Google has only confirmed who the user is; the app's own login starts here. This screen is
    // the login manager's delegate, so the outcome reaches it through the callbacks above.
    ZKULoginManager::sharedInstance()->loginUserGoogle(user->accessToken, user->name, user->imageUrl);
}
