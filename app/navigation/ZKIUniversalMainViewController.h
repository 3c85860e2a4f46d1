#pragma once
// The main content controller: the screen that owns the main content area on phones and tablets,
// and the one place where a user's choice of something to play becomes playback. Lists, home
// grids, search results and suggestions hand it the chosen item (ZKIMainViewControllerProtocol);
// it reports the task, adds the item to the recents, may ask for an interstitial, checks the
// network, plays the item through the sound manager, sets the top title and flies the chosen row's
// title into the player. Around that road it is the delegate of the managers that need a screen to
// talk to the user (login, favourites, synchronisation, pop-ups, the rating prompt, the sign-in service),
// shows the network-state messages in its message banner, and invites the user to sign in, shows the
// onboarding or asks for the permissions when it appears.
//
// Its own scene (kSceneIdentifier: a plain screen with a top bar and the phone's player; the
// device's main screens have theirs) embeds the message banner ("PopUpSegue"), the advertising
// banner's host ("embedPub") and the player ("global_player_segue") in the containers
// "main.popUpContainer", "main.pubContainer" and "main.playerContainer"; "main.container" holds the
// content and "main.titleLabel" the top title. It presents the onboarding ("onBordingInitId") and
// the sign-in invitation ("loginAlertSegue").
//
// Play roads, by the class of the list's first object (anything else does nothing):
//   station (only the first of the list): task 1 when more than an hour was listened in all,
//     recents, interstitial of kind 6, network, play, top title, title animation
//   chart song (non-empty list): task 3, network, play the list, top title, title animation
//   episode: task 2 (also for an empty list); then for a non-empty list: network, recents, play
//     the list, top title, title animation
// Without network nothing plays, the top title stays and the title flies back to its row.
//
// Network messages: the platform's status-bar data-network type (none on this platform) selects
// one of networkMessageForDataNetworkType(); without one the monitor decides ("Connected over
// WIFI", "Connected over cellular", or the no-network message). A message is shown for 3 s unless
// it is the one shown last; showPopUpNetWorkInfo forgets that one.
//
// Made by its scene with std::make_shared; lives as long as the process. Main thread only. Throws
// std::bad_alloc and what the services it calls throw.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdServicesDelegate.h"
#include "ads/AppRaterDelegate.h"
#include "app/launch/ZKIMainInterfaceDelegate.h"
#include "app/player/ZKIGlobalPlayerViewController.h"
#include "app/player/ZKIGlobalPlayerViewController_iPhone.h"
#include "kit/ZKIMainViewControllerProtocol.h"
#include "kit/ZKIPopUpViewController.h"
#include "kit/ZKITutorialDelegate.h"
#include "kit/ZKUPopUpDelegate.h"
#include "platform/network/Reachability.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/sdk/SignInService.h"
#include "platform/ui/controllers/Segue.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Constraint.h"
#include "platform/ui/views/Label.h"
#include "services/ZKUFavoritesManager.h"
#include "services/ZKULoginManager.h"
#include "services/ZKUSynchronizeManager.h"

class ZKIUniversalMainViewController : public ui::ViewController,
                                       public ZKIMainViewControllerProtocol,
                                       public ZKIMainInterfaceDelegate,
                                       public ZKULoginManagerDelegate,
                                       public ZKUFavoritesManagerDelegate,
                                       public ZKUSynchronizeManagerDelegate,
                                       public ZKUPopUpDelegate,
                                       public AppRaterDelegate,
                                       public sdk::SignInDelegate,
                                       public ZKITutorialDelegate,
                                       public AdServicesDelegate {
public:
    static constexpr const char* kSceneIdentifier = "ZKIUniversalMainViewController";
    static constexpr const char* kPopUpSegue = "PopUpSegue";
    static constexpr const char* kPubSegue = "embedPub";
    static constexpr const char* kPlayerSegue = "global_player_segue";
    static constexpr const char* kLoginAlertSegue = "loginAlertSegue";
    static constexpr const char* kRecentWidgetGroupId = "group.calderwood.vezizarered";
    static constexpr const char* kRecentWidgetUDKey = "recents_to_widget";
    // More than this many seconds listened in all completes the listening task.
    static constexpr double kListeningTaskSeconds = 3600;
    static constexpr int kNetworkMessageDuration = 3;
    // Every fifth session invites a signed-out user to sign in.
    static constexpr std::int64_t kLoginInvitationEvery = 5;
    // Badge, sound and alert.
    static constexpr unsigned kNotificationOptions = 7;
    static constexpr double kTitleFlightDuration = 0.5;
    static constexpr double kTitleFlightDamping = 0.65;
    static constexpr double kTitleFlightVelocity = 10;
    static constexpr double kTitleReturnDuration = 0.3;

    // Registers the scene and the scenes it embeds and presents in `storyboard`; the scene makes
    // its controller with `make` (a subclass of this one), by default this class.
    using Make = std::function<std::shared_ptr<ZKIUniversalMainViewController>()>;
    static void registerScenes(const std::string& storyboard, Make make = nullptr);
    // The segues of this class's scene, for a device's scene that adds its own: the message banner,
    // the advertising banner's host and the player (of the scene `player`; this class's own scene
    // has the phone's), embedded in the containers named above, and the sign-in invitation.
    static std::vector<ui::SegueDescription> baseSegues(
        const char* player = ZKIGlobalPlayerViewController_iPhone::kSceneIdentifier);
    // Registers the scenes this class's scene embeds and presents in `storyboard`, the player aside.
    static void registerEmbeddedScenes(const std::string& storyboard);

    // The message of a status-bar data-network type: 0 none, 1 2G, 2 3G, 3 4G, 4 LTE, 5 Wi-Fi
    // (localised); none for any other type, or when the localised text is shorter than 2
    // characters.
    static std::optional<std::string> networkMessageForDataNetworkType(std::optional<int> type);

    ~ZKIUniversalMainViewController() override;

    // Fields.
    std::shared_ptr<ZKIGlobalPlayerViewController> globalPlayerViewController() const {
        return globalPlayerViewController_.lock();
    }
    const std::shared_ptr<ui::ViewController>& pubViewController() const { return pubViewController_; }
    const std::shared_ptr<ZKIPopUpViewController>& popUpViewController() const {
        return popUpViewController_;
    }
    std::shared_ptr<ui::Constraint> popUpContainerHeight() const { return popUpContainerHeight_.lock(); }
    std::shared_ptr<ui::Constraint> pubContrainerheight() const { return pubContrainerheight_.lock(); }
    const std::optional<std::string>& networkInfo() const { return networkInfo_; }
    bool isShowingInterstitial() const { return isShowingInterstitial_; }
    bool isFirstTime() const { return isFirstTime_; }

    // ZKIMainViewControllerProtocol.
    void streamableObjectSelected(const Object& object, const Label& label) override;
    void playlistSelected(const std::vector<Object>& objects, const Label& label) override;

    // ZKIMainInterfaceDelegate: the selection alone.
    void openPlayerDelegateHandlerWithRadio(const Object& radio) override;

    // The play roads.
    void radioSelected(const Object& radio, const Label& label);
    void topsPlayListSelected(const std::vector<Object>& songs, const Label& label);
    void podcastPlaylistSelected(const std::vector<Object>& episodes, const Label& label);

    // The title flies from `label` into the player's title label, and back to the row with a
    // network error. Nothing without a label.
    void animateStreamableObject(const Label& label, bool networkError);
    // The phone shows it in the top bar; the tablet has no top title. Until the device screens
    // exist, the title label of this scene shows it.
    virtual void setTopTitleWithString(const std::string& title);
    // The phone's player bounce; nothing here.
    virtual void zappingAnimation() {}
    // The origin of the player's title label in this screen's view; (0, 0) without a player.
    ui::Point playerTitleLabelOrigin();
    // The origin of `view`'s bounds in the top-most view below its window.
    static ui::Point originInScreenForUIView(const ui::View& view);

    // Appearance steps.
    void showLoginAlert();
    void showOnBoardingOrPermissionRequest();
    // The network-state check with the monitor that changed (or the manager's).
    void reachabilityChanged(const platform::Notification& notification);
    void reachabilityChangedAux(const std::shared_ptr<platform::Reachability>& reachability);

    // The ads layer's host: started once while loading; an interstitial about to appear makes the
    // next appearance skip its network message. The ad units and keys come from the configuration
    // ("ads." keys of config.json); the MoPub units and the banner size follow the idiom.
    void startAdServices();
    static constexpr int kInterstitialSourceDimension = 1;
    static constexpr int kPhoneBannerSize = 2;
    static constexpr int kTabletBannerSize = 6;
    float getLongitude() override;
    float getLatitude() override;
    float getHorizontalAccuracy() override;
    std::shared_ptr<ui::ViewController> getInterstitialRootViewController() override;
    std::optional<std::string> getAdmobInterstitialID(const std::string& network, int type) override;
    std::optional<std::string> getFacebookInterstitialId(int type) override;
    std::optional<std::string> getMopubInterstitialId(int type) override;
    std::optional<std::string> getAmazonInterstitialId() override;
    void interstitialWillAppear() override;
    void interstitialWillDisappear() override;
    int getCustomDimensionIndexInterstitialSource() override { return kInterstitialSourceDimension; }
    std::optional<std::string> getAdSettingsUrl() override;
    void makeAdSettingRequest(SettingsCompletion completion) override;
    std::optional<std::string> getAdmobBannnerId(const std::string& network) override;
    std::optional<std::string> getMopubBannnerId() override;
    std::optional<std::string> getFacebookBannnerId() override;
    std::shared_ptr<ui::View> getBannerView() override;
    std::shared_ptr<ui::ViewController> getBannerViewController() override;
    int getBannerSize() override;
    void bannerWillAppear() override {}
    void bannerWillDisappear() override {}
    // The ads layer's analytics, relayed to the analytics vocabulary.
    void gaSendEvent(const std::string& category, const std::string& action, const std::string& label,
                     long value) override;
    void gaSendEventWithCustomDimension(const std::string& category, const std::string& action,
                                        const std::string& label, long value, int customDimensionIndex,
                                        const std::string& customDimensionValue) override;
    void fbSendEvent(const std::string& eventName, const nlohmann::json& parameters) override;

    bool respondsToSelector(std::string_view selector) const override;

    // ZKULoginManagerDelegate.
    void logoutAllNetworks() override;
    void didLoginWithFacebook() override;
    void didLoginWithOrbelin() override;
    void didLoginWithGoogle() override;
    void didRegisterWithOrbelin() override;
    void didLogout() override;
    std::optional<std::string> facebookAccessToken() override;
    void didSomethingWrongHappenedError() override;
    void didRegisterError() override;
    void didOrbelinLoginError() override;
    void sendCompletedTasks() override;

    // ZKUFavoritesManagerDelegate.
    void favoriteTaskDidCompleted() override;
    // The change is confirmed in the message banner (ZKIPopUpManager words it).
    void didAddFavorite(const std::shared_ptr<ENTStreamableObject>& item) override;
    void didRemoveFavorite(const std::shared_ptr<ENTStreamableObject>& item) override;
    std::optional<std::string> recentWidgetGroupId() override { return kRecentWidgetGroupId; }
    std::optional<std::string> recentWidgetUDKey() override { return kRecentWidgetUDKey; }

    // ZKUSynchronizeManagerDelegate.
    void synchronizeTasks(const std::vector<std::string>& achievements) override;

    // ZKITutorialDelegate: the favourite button's tip (kind 5) points at the player's favourite
    // button; no other kind here.
    std::shared_ptr<ui::View> viewForAnchor(int kind) override;

    // ZKUPopUpDelegate.
    void showPopUpNetWorkInfo() override;
    void showPopUpWithMessage(const std::string& message, int duration) override;

    // AppRaterDelegate: the rating prompt's pop-ups over this screen, where every pop-up shows
    // (PopUpPresenter), and the store's rating: the review prompt from OS 10.3 on; before, the
    // store's product sheet of the application (AppRaterManager::storeItemId), with interstitials
    // held back until the user is done with it.
    void showAppRaterView() override;
    void showEnjoyView() override;
    void presentRateViewController() override;

    // The sign-in service's outcome.
    void didSignIn(const std::optional<sdk::SignInUser>& user, const std::string& error) override;

    // ui::ViewController.
    void loadView() override;
    void prepareForSegue(ui::Segue& segue) override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

protected:
    // For a device's loadView(): the banner containers' height pins.
    void setContainerHeights(const std::shared_ptr<ui::Constraint>& pub,
                             const std::shared_ptr<ui::Constraint>& popUp) {
        pubContrainerheight_ = pub;
        popUpContainerHeight_ = popUp;
    }

private:
    // Whether the monitor's status says reachable (none counts as not).
    static bool isReachable(const std::shared_ptr<platform::Reachability>& reachability);

    std::weak_ptr<ZKIGlobalPlayerViewController> globalPlayerViewController_;
    std::shared_ptr<ui::ViewController> pubViewController_;
    std::shared_ptr<ZKIPopUpViewController> popUpViewController_;
    std::weak_ptr<ui::Constraint> popUpContainerHeight_;
    std::weak_ptr<ui::Constraint> pubContrainerheight_;
    std::weak_ptr<ui::Label> titleLabel_;
    std::optional<std::string> networkInfo_;
    bool isShowingInterstitial_ = false;
    bool isFirstTime_ = true;
    platform::NotificationCenter::Token foregroundObserver_;
    platform::NotificationCenter::Token reachabilityObserver_;
};
