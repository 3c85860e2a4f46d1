/*
 * Builds the main screen and joins its parts: a top bar, a content area, and embedded scenes for
 * the player, the advertising banner and a message popup. loadView creates the containers, the
 * segues fill them, prepareForSegue keeps the embedded controllers, and viewDidLoad registers the
 * screen as delegate and observer. A chosen item goes through playlistSelected to a play method
 * picked by its type, which starts playback if the network is reachable and flies the row's title
 * to the player. Network changes become popup messages, with the last one kept in networkInfo_ so
 * that it is not repeated.
 */
#include "app/ZKIUniversalMainViewController.h"

#include <algorithm>
#include <array>

#include "ZKXDataProvider/ZKXLocationManager.h"
#include "ZKXDataProvider/entities/ENTPodcastEpisode.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ZKXDataProvider/entities/ENTTop.h"
#include "app/AppScenes.h"
#include "app/PendingAdsLayer.h"
#include "app/PlaceholderViewController.h"
#include "app/kit/LabelStyle.h"
#include "app/kit/OrbelinColors.h"
#include "app/kit/PopUpPresenter.h"
#include "app/kit/VersionCompatibleAnimations.h"
#include "app/kit/ZKIFeebackManager.h"
#include "app/kit/ZKIPopUpManager.h"
#include "app/kit/ZKIQuickSandBoldLabel.h"
#include "app/kit/ZKIQuickSandRegularLabel.h"
#include "app/kit/ZKIReachabilityManager.h"
#include "app/kit/ZKITasksManager.h"
#include "platform/notifications/ApplicationNotifications.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/sdk/Sdks.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Version.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/Segue.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/resources/Localization.h"
#include "platform/ui/resources/TextMetrics.h"
#include "platform/ui/views/Window.h"
#include "playback/ZKUSoundManager.h"
#include "services/ZKUDefaults.h"

namespace {

using ui::Edge;

constexpr const char* kInterstitialDidDisappearNotification = "K_INTERSTITIAL_DID_DISAPPEAR_NOTIFICATION";
constexpr const char* kPubIdentifier = "ZKIPubViewController";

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

// The delegate is empty, so nothing here learns when the alert is closed. The texts are passed on
// as given, which leaves localizing to the caller.
void showAlert(const std::string& title, const std::string& message, const std::string& button) {
    std::make_shared<ui::AlertView>(title, message, platform::WeakDelegate<ui::AlertViewDelegate>(), button,
                                    std::vector<std::string>{})
        ->show();
}

// The home screen's place until the content container shows it.
void addContentPlaceholder(ui::View& content) {
    auto heading = LabelStyle{kQuicksandBold, 22, OrbelinColors::mainGrayColor(), ui::TextAlignment::Center}
                       .make<ZKIQuickSandBoldLabel>("main.container.heading", ui::L("Welcome to Orbelin"));
    content.addSubview(heading);
    heading->pin(Edge::Leading, 24);
    heading->pin(Edge::Trailing, 24);
    // Heading and text are centred as one block of 30 + 8 + 40 = 78 points. With its centre at -24
    // the heading spans -39 to -9 around the middle; the text starts 8 below that, at -1, and ends
    // at 39. Changing one height means adjusting this offset too.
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
    auto host = std::make_shared<ui::View>(ui::Rect{0, 0, 320, kPhoneBannerHeight});
    host->setTestId("pub");
    host->setBackgroundColor(ui::Color::rgb255(236, 233, 233));
    // Flexible in both directions, because the container is 50 points high on phones and 90 on
    // tablets while this frame is made for the phone.
    host->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    auto caption =
        LabelStyle{kQuicksandRegular, 12, OrbelinColors::letterRadionAlarmColor(), ui::TextAlignment::Center}
            .make<ZKIQuickSandRegularLabel>("pub.caption", ui::L("Advertisement"));
    host->addSubview(caption);
    caption->pinEdges();
    controller.setView(host);
}

ui::SegueDescription segue(const char* identifier, ui::SegueDescription::Kind kind, const char* destination,
                           const char* container) {
    ui::SegueDescription description;
    description.identifier = identifier;
    description.kind = kind;
    description.destination = destination;
    description.container = container;
    return description;
}

}  // namespace

// The container names repeat the test ids that loadView gives its views, so the two must be kept
// in step. The player's scene is a parameter, but its segue identifier stays the same, which is
// what prepareForSegue matches on. The login alert is modal and therefore names no container.
std::vector<ui::SegueDescription> ZKIUniversalMainViewController::baseSegues(const char* player) {
    using Kind = ui::SegueDescription::Kind;
    return {segue(kPopUpSegue, Kind::Embed, ZKIPopUpViewController::kSceneIdentifier, "main.popUpContainer"),
            segue(kPubSegue, Kind::Embed, kPubIdentifier, "main.pubContainer"),
            segue(kPlayerSegue, Kind::Embed, player, "main.playerContainer"),
            segue(kLoginAlertSegue, Kind::Modal, kLoginAlertIdentifier, "")};
}

// An empty factory falls back to this class. A caller with its own factory still gets the same
// scene identifier, the base segues and the embedded scenes.
void ZKIUniversalMainViewController::registerScenes(const std::string& storyboard, Make make) {
    if (!make) make = [] { return std::make_shared<ZKIUniversalMainViewController>(); };
    ui::Storyboard::registerScene(storyboard, kSceneIdentifier,
                                  {.make = [make] { return std::shared_ptr<ui::ViewController>(make()); },
                                   .loadView = nullptr,
                                   .segues = baseSegues(),
                                   .initial = true});
    registerEmbeddedScenes(storyboard);
}

// Registers the popup, player, banner, onboarding and login scenes, so that their identifiers can
// be resolved in this storyboard. The onboarding scene is in no segue of baseSegues:
// showOnBoardingOrPermissionRequest instantiates it by identifier.
void ZKIUniversalMainViewController::registerEmbeddedScenes(const std::string& storyboard) {
    ZKIPopUpViewController::registerScene(storyboard);
    ZKIGlobalPlayerViewController::registerScene(storyboard);
    // A plain controller is enough here, since loadPubHost supplies the view and getBannerView
    // hands that view out.
    ui::Storyboard::registerScene(storyboard, kPubIdentifier,
                                  {.make = [] { return std::make_shared<ui::ViewController>(); },
                                   .loadView = loadPubHost,
                                   .segues = {},
                                   .initial = false});
    ui::Storyboard::registerScene(
        storyboard, kOnboardingIdentifier,
        {.make =
             [] {
                 return std::make_shared<PlaceholderViewController>(PlaceholderViewController::Texts{
                     "onboarding", "Welcome to Orbelin",
                     "Thousands of radios, podcasts and charts from every country.", "Start"});
             },
         .loadView = nullptr,
         .segues = {},
         .initial = false});
    ui::Storyboard::registerScene(
        storyboard, kLoginAlertIdentifier,
        {.make =
             [] {
                 return std::make_shared<PlaceholderViewController>(
                     PlaceholderViewController::Texts{"loginAlert", "Log in",
                                                      "LogIn and have a more personalized experience, be "
                                                      "able to save, syncronize favorites on "
                                                      "other devices",
                                                      "Skip"});
             },
         .loadView = nullptr,
         .segues = {},
         .initial = false});
}

// The type is an index into kDataNetworkMessages: 0 gives the no-network message, 3 gives
// "Connected over 4G", 5 the Wifi text. An absent type, -1 or 6 gives no message, and
// reachabilityChangedAux then decides by the monitor instead.
std::optional<std::string> ZKIUniversalMainViewController::networkMessageForDataNetworkType(
    std::optional<int> type) {
    if (!type || *type < 0 || *type >= static_cast<int>(kDataNetworkMessages.size())) return std::nullopt;
    auto message = ui::L(kDataNetworkMessages[static_cast<std::size_t>(*type)]);
    // Checked after localization, so a translation of fewer than two characters counts as no
    // message at all.
    if (ui::TextMetrics::characterCount(message) < 2) return std::nullopt;
    return message;
}

ZKIUniversalMainViewController::~ZKIUniversalMainViewController() = default;

// Works only while a shared_ptr owns the controller, so it must not be called from the constructor
// or the destructor.
std::shared_ptr<ZKIUniversalMainViewController> ZKIUniversalMainViewController::self() {
    return std::static_pointer_cast<ZKIUniversalMainViewController>(shared_from_this());
}

// ---- The screen -------------------------------------------------------------------------------

void ZKIUniversalMainViewController::loadView() {
    const bool tablet = Version::isIpad();
    // The frames describe a 320 x 548 screen: the bar takes 0 to 46, the content 46 to 452, the
    // player starts at 452 and the banner runs from 498 to 548. The pins carry the same
    // arrangement over to other sizes.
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
    titleLabel_ = title;

    auto pub = std::make_shared<ui::View>(ui::Rect{0, 498, 320, kPhoneBannerHeight});
    pub->setTestId("main.pubContainer");
    root->addSubview(pub);
    pub->pin(Edge::Leading);
    pub->pin(Edge::Trailing);
    pub->pin(Edge::Bottom);
    // The lower part is stacked from the bottom up: the banner sits on the root's edge, the player
    // on the banner, and the content fills what is left below the top bar. Changing this
    // constraint therefore moves the player and resizes the content as well.
    pubContrainerheight_ = pub->pin(Edge::Height, tablet ? kTabletBannerHeight : kPhoneBannerHeight);

    auto player =
        std::make_shared<ui::View>(ui::Rect{0, 452, 320, ZKIGlobalPlayerViewController::kBarHeight});
    player->setTestId("main.playerContainer");
    root->addSubview(player);
    player->pin(Edge::Leading);
    player->pin(Edge::Trailing);
    player->pin(Edge::Bottom, pub, Edge::Top);
    player->pin(Edge::Height, ZKIGlobalPlayerViewController::kBarHeight);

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
    // Pinned to the top bar and not to the content, so opening or closing the popup never shifts
    // the content.
    popUp->pin(Edge::Top, topBar, Edge::Bottom);
    popUp->pin(Edge::Leading);
    popUp->pin(Edge::Trailing);
    // Starts at the designed height; viewDidLoad sets the constant to 0, which closes the popup
    // until there is a message.
    auto popUpHeight = popUp->pin(Edge::Height, ZKIPopUpViewController::kDesignedHeight);
    popUpHeight->setIdentifier("main.popUpContainerHeight");
    popUpContainerHeight_ = popUpHeight;

    setView(root);
}

// The casts give null when a storyboard embeds another class under the same segue. The methods
// using these controllers check for null, so such a screen goes without popup messages or the
// title flight. The login segue needs no preparation.
void ZKIUniversalMainViewController::prepareForSegue(ui::Segue& segue) {
    if (segue.identifier() == kPopUpSegue) {
        popUpViewController_ = std::dynamic_pointer_cast<ZKIPopUpViewController>(segue.destination());
    } else if (segue.identifier() == kPubSegue) {
        pubViewController_ = segue.destination();
    } else if (segue.identifier() == kPlayerSegue) {
        globalPlayerViewController_ =
            std::dynamic_pointer_cast<ZKIGlobalPlayerViewController>(segue.destination());
    }
}

void ZKIUniversalMainViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const auto me = self();
    // These four delegates are set before the widget update, the reachability notifier and the ad
    // services start, so a callback made during that work already finds this controller.
    sdk::Sdks::shared()->signIn->setDelegate(me);
    ZKUSynchronizeManager::sharedInstance()->setDelegate(me);
    ZKUFavoritesManager::sharedManager()->setDelegate(me);
    ZKULoginManager::sharedInstance()->setDelegate(me);
    ZKUFavoritesManager::sharedManager()->initUpdateWidgetRecentInfo();
    if (auto height = popUpContainerHeight()) height->setConstant(0);
    ZKIReachabilityManager::sharedManager()->startNotifier();
    ZKIPopUpManager::sharedManager()->setDelegate(me);
    PopUpPresenter::setHostView(view());

    // The handlers hold the controller weakly. A strong copy would keep it alive for as long as
    // the observers stay registered; this way a notification arriving after its end does nothing.
    const std::weak_ptr weak(me);
    auto& center = platform::NotificationCenter::defaultCenter();
    // The login invitation is considered again on each return to the foreground, not just on the
    // first appearance, so showLoginAlert must itself decide whether it is due.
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
}

// Runs on every appearance, but the login invitation belongs to the first one only. The onboarding
// or permission step comes next, and the network message last. reachabilityChangedAux drops a
// message equal to the previous one, so coming back to the screen with an unchanged network shows
// nothing new.
void ZKIUniversalMainViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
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
    reachabilityChangedAux(ZKIReachabilityManager::sharedManager()->reachability());
}

void ZKIUniversalMainViewController::showLoginAlert() {
    // Session 0 is excluded by hand because 0 % n is 0 and would pass the second test. If the
    // interval were 5, the invitation would come in sessions 5, 10 and 15, and only to a user who
    // is not logged in.
    const auto sessions = PendingAdsLayer::getNumberSession();
    if (sessions != 0 && sessions % kLoginInvitationEvery == 0 && !ZKULoginManager::isLogged())
        performSegue(kLoginAlertSegue);
}

void ZKIUniversalMainViewController::showOnBoardingOrPermissionRequest() {
    // Onboarding belongs to the first session alone: a user who reaches session 2 without having
    // seen it goes straight to the permission requests. When it is shown, the method returns
    // early, so those requests wait for a later appearance.
    if (PendingAdsLayer::getNumberSession() == 1 && !ZKUDefaults::sawTutorial()) {
        // A controller made without a storyboard falls back to the app's main one, where the
        // onboarding scene has to be registered.
        const auto board = storyboard() ? storyboard() : ui::Storyboard::named(app::mainStoryboardName());
        present(board->instantiate(kOnboardingIdentifier), true, [] { ZKUDefaults::setSawTutorial(true); });
        // Set right away and not just in the completion, so that another appearance before the
        // presentation has finished does not present the onboarding a second time.
        ZKUDefaults::setSawTutorial(true);
        return;
    }
    // Asked on every appearance; the user is asked only once.
    ZKXLocationManager::sharedManager().startUpdateLocation();
    // From iOS 10 on, the notification center asks for permission, and the answer is not used
    // here. Older systems register the types and the remote notifications through the application
    // object, and nothing happens when there is none.
    if (Version::isIOSVersionGreaterThanOrEqualiOS10()) {
        platform::UserNotificationCenter::current()->requestAuthorizationWithOptions(
            kNotificationOptions, [](bool, const std::optional<platform::Error>&) {});
    } else if (auto application = ui::Application::shared()) {
        application->registerUserNotificationTypes(kNotificationOptions);
        application->registerForRemoteNotifications();
    }
}

void ZKIUniversalMainViewController::setTopTitleWithString(const std::string& title) {
    // The label is held weakly, as the view tree owns it. Without a loaded view the title is
    // dropped, not kept for later.
    if (auto label = titleLabel_.lock()) label->setText(title);
}

// ---- Play roads -------------------------------------------------------------------------------

void ZKIUniversalMainViewController::streamableObjectSelected(const Object& object, const Label& label) {
    // A single item is played as a list of one, so the choice by type is made in one place.
    playlistSelected({object}, label);
}

void ZKIUniversalMainViewController::playlistSelected(const std::vector<Object>& objects,
                                                      const Label& label) {
    if (objects.empty()) return;
    // The first item decides for the whole list, so callers should pass items of one type.
    // Episodes and songs are played as a list, while of two radios only the first is played. An
    // item of another type is ignored without a message.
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
    // A missing monitor counts as no network. Wi-Fi and cellular both count as reachable.
    return reachability && reachability->currentReachabilityStatus() != platform::NetworkStatus::NotReachable;
}

// The recents entry and the request for an interstitial come before the network check, so they
// happen even when the station cannot be played. The listening task needs a play time strictly
// above kListeningTaskSeconds.
void ZKIUniversalMainViewController::radioSelected(const Object& radio, const Label& label) {
    if (ZKUDefaults::playTime() > kListeningTaskSeconds)
        ZKITasksManager::sharedManager()->completeTask(ZKITasksManager::kTaskListen);
    ZKUFavoritesManager::sharedManager()->addToRecents(radio);
    PendingAdsLayer::sharedInstance()->showInterstitial(PendingAdsLayer::kStationSwitch);
    // Read once and used twice, so playback and animation agree even if the network changes in
    // between.
    const bool reachable = isReachable(ZKIReachabilityManager::sharedManager()->reachability());
    if (reachable) {
        ZKUSoundManager::sharedInstance()->playObject(radio);
        setTopTitleWithString(radio->title().value_or(""));
    }
    animateStreamableObject(label, !reachable);
}

// Songs are not added to the recents and request no interstitial, unlike a radio. The top title
// takes the first song's name, and becomes blank when the song has none.
void ZKIUniversalMainViewController::topsPlayListSelected(const std::vector<Object>& songs,
                                                          const Label& label) {
    if (songs.empty()) return;
    ZKITasksManager::sharedManager()->completeTask(ZKITasksManager::kTaskTops);
    const bool reachable = isReachable(ZKIReachabilityManager::sharedManager()->reachability());
    if (reachable) {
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
    // Only the first episode enters the recents, whatever the length of the list, and it does so
    // without a network too.
    ZKUFavoritesManager::sharedManager()->addToRecents(episodes.front());
    if (reachable) {
        ZKUSoundManager::sharedInstance()->playObjects(episodes);
        setTopTitleWithString(episodes.front()->title().value_or(""));
    }
    animateStreamableObject(label, !reachable);
}

// ---- Title animation --------------------------------------------------------------------------

ui::Point ZKIUniversalMainViewController::originInScreenForUIView(const ui::View& view) {
    ui::Point point = view.bounds().origin;
    std::shared_ptr<const ui::View> current = view.shared_from_this();
    for (auto superview = current->superview();
         superview && !dynamic_cast<const ui::Window*>(superview.get()); superview = current->superview()) {
        point = current->convert(point, superview.get());
        current = superview;
    }
    return point;
}

// The target of the flight, in the coordinates of this controller's view, where the flying copy is
// placed.
ui::Point ZKIUniversalMainViewController::playerTitleLabelOrigin() {
    const auto player = globalPlayerViewController();
    return player ? player->playerTitleLabelOriginFromView(*view()) : ui::Point{0, 0};
}

// Moves a copy of the row's text to the player's title. Without a label or a player it returns
// before hiding anything, so the row stays as it was. With networkError set, the copy flies back
// to the row instead of staying at the player.
void ZKIUniversalMainViewController::animateStreamableObject(const Label& label, bool networkError) {
    const auto player = globalPlayerViewController();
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
    // Made transparent and not removed, so the row keeps its layout while the copy is in flight.
    // land sets it back to 1.
    label->setAlpha(0);
    const ui::Point start = originInScreenForUIView(*label);
    // The copy has the size of the player's title from the start, so the flight changes only its
    // position.
    const ui::Size size = playerTitle->frame().size;
    flying->setFrame({start, size});
    view()->addSubview(flying);
    // Hidden during the flight so that the title is not seen twice; each way through the
    // completion ends in land, which shows it again.
    player->hideTitleLabel();

    // Screen and row may both be gone before the flight ends, so they are held weakly. The copy is
    // held strongly, because land must still be able to remove it from its superview.
    const std::weak_ptr weak(self());
    const std::weak_ptr row(label);
    // The flight's end: the player's title shows again and the row's title comes back.
    auto land = [weak, row, flying] {
        if (auto controller = weak.lock(); controller && controller->globalPlayerViewController())
            controller->globalPlayerViewController()->showTitleLabel();
        flying->removeFromSuperview();
        if (auto tapped = row.lock()) tapped->setAlpha(1);
    };
    // The animations closure captures this method's locals by reference and relies on being run
    // before the method returns. The completion runs later and so holds its own copies.
    VersionCompatibleAnimations::m_compatibleAnimationWithDuration(
        kTitleFlightDuration, kTitleFlightDamping, kTitleFlightVelocity,
        [&] {
            flying->setFrame({playerTitleLabelOrigin(), size});
        },
        [weak, flying, start, size, networkError, land](bool) {
            // With a network the flight is over here: the titles are restored first, then the
            // zapping animation runs. Otherwise land has to wait for the return flight, or the
            // row's title would reappear while the copy is still moving.
            if (!networkError) {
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
    // The pointer form of any_cast gives null for an object of another type instead of throwing,
    // and the null is then treated as no network.
    const auto* monitor = std::any_cast<std::shared_ptr<platform::Reachability>>(&notification.object);
    reachabilityChangedAux(monitor ? *monitor : nullptr);
}

void ZKIUniversalMainViewController::reachabilityChangedAux(
    const std::shared_ptr<platform::Reachability>& reachability) {
    auto message = networkMessageForDataNetworkType(statusBarDataNetworkType());
    if (!message) {
        // isReachable is tested first because it also rejects a null monitor; only after that may
        // the monitor be asked about Wi-Fi.
        message = ui::L(!isReachable(reachability)           ? ZKIPopUpViewController::kNoNetworkMessage
                        : reachability->isReachableViaWiFi() ? "Connected over WIFI"
                                                             : "Connected over cellular");
    }
    // Repeated notifications for the same state show one message: Wi-Fi, Wi-Fi, cellular gives two
    // popups. The comparison is on the localized text, not on the network status.
    if (ui::TextMetrics::characterCount(*message) < 2 || message == networkInfo_) return;
    if (popUpViewController_) popUpViewController_->showMessage(*message, kNetworkMessageDuration);
    networkInfo_ = message;
}

void ZKIUniversalMainViewController::showPopUpNetWorkInfo() {
    // Forgetting the last message makes the current state show again, even if it has not changed
    // since.
    networkInfo_ = std::string();
    reachabilityChangedAux(ZKIReachabilityManager::sharedManager()->reachability());
}

void ZKIUniversalMainViewController::showPopUpWithMessage(const std::string& message, int duration) {
    if (popUpViewController_) popUpViewController_->showMessage(message, duration);
}

// ---- Ads host ---------------------------------------------------------------------------------

void ZKIUniversalMainViewController::startAdServices() {
    PendingAdsLayer::sharedInstance()->startBannerAndInterstitial(true);
}

void ZKIUniversalMainViewController::interstitialWillAppear() {
    // Read and cleared by viewDidAppear, which then skips one network message.
    isShowingInterstitial_ = true;
}

void ZKIUniversalMainViewController::interstitialWillDisappear() {
    // The flag is left set here, since viewDidAppear still needs it to recognize the return from
    // the interstitial.
    platform::NotificationCenter::defaultCenter().post(kInterstitialDidDisappearNotification);
}

std::shared_ptr<ui::View> ZKIUniversalMainViewController::getBannerView() {
    // Null until the embed segue has delivered the banner's controller.
    return pubViewController_ ? pubViewController_->view() : nullptr;
}

// ---- Managers' delegate -----------------------------------------------------------------------

bool ZKIUniversalMainViewController::respondsToSelector(std::string_view selector) const {
    // Answers by exact name, including the colon of "synchronizeTasks:". A new optional delegate
    // method needs its entry here as well as its implementation, and the array size must grow with
    // it.
    static constexpr std::array<std::string_view, 15> kImplemented = {
        "logoutAllNetworks",      "didLoginWithFacebook",
        "didLoginWithOrbelin",    "didLoginWithGoogle",
        "didRegisterWithOrbelin", "didLogout",
        "facebookAccessToken",    "didSomethingWrongHappenedError",
        "didRegisterError",       "didOrbelinLoginError",
        "sendCompletedTasks",     "favoriteTaskDidCompleted",
        "recentWidgetGroupId",    "recentWidgetUDKey",
        "synchronizeTasks:",
    };
    return std::find(kImplemented.begin(), kImplemented.end(), selector) != kImplemented.end();
}

void ZKIUniversalMainViewController::logoutAllNetworks() {
    // Both sessions are ended whichever of them the user logged in with, so no check is made
    // first.
    const auto sdks = sdk::Sdks::shared();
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

// A registration is reported as an Orbelin login as well, after the message to the new user.
void ZKIUniversalMainViewController::didRegisterWithOrbelin() {
    ZKIPopUpManager::sharedManager()->showMessageRegisteUser();
    ZKIFeebackManager::sendReportSocialLoginOrbelin();
}

void ZKIUniversalMainViewController::didLogout() {
    ZKIFeebackManager::sendReportSocialLogout();
}

std::optional<std::string> ZKIUniversalMainViewController::facebookAccessToken() {
    const auto token = sdk::Sdks::shared()->social->currentAccessToken();
    // Without a social session there is no token, and the caller gets an empty optional, not an
    // empty string.
    if (!token) return std::nullopt;
    return token->token;
}

void ZKIUniversalMainViewController::didSomethingWrongHappenedError() {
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
    ZKITasksManager::sharedManager()->completeTask(ZKITasksManager::kTaskFavorites);
}

void ZKIUniversalMainViewController::synchronizeTasks(const std::vector<std::string>& achievements) {
    ZKITasksManager::sharedManager()->synchronizeTasks(achievements);
}

void ZKIUniversalMainViewController::didSignIn(const std::optional<sdk::SignInUser>& user,
                                               const std::string&) {
    // A missing user means the sign-in gave no account; the general error alert is shown and the
    // login manager is not called. The second argument is ignored, so the alert is the same for
    // every cause.
    if (!user) {
        didSomethingWrongHappenedError();
        return;
    }
    ZKULoginManager::sharedInstance()->loginUserGoogle(user->accessToken, user->name, user->imageUrl);
}
