#pragma once
// The phone's main screen: the main content controller (ZKIUniversalMainViewController.h) with a top
// bar (menu button, title, search field; "topSegue"), the content container ("containerSegue") and
// the player panel docked above the advertising banner, which the user drags or taps open into the
// full player. It routes the menu's items into the container and titles the top bar with them.
//
// The panel (playerHeight high: the screen's height less the banner's plus the 46-point bar) reaches
// playerTopSpace points up from its dock above the banner: 46 when closed (the bar shows), the open
// value (the screen's height less the banner's plus 46) when open, where the bar lies above the
// screen and the full player fills it. A drag follows the finger between the two and ends open or
// closed by the direction of the finger's last movement; the bar fades as the panel rises. A chosen
// title landing on the closed bar bounces the panel 40 points up and back, gestures off meanwhile.
//
// Its scene (kSceneIdentifier) is embedded by the slide-out container's segue "rightSegue". Pins:
// "main.playerTopSpace", "main.playerHeight", "main.containerBottonSpace". Test ids of the base's
// scene, and "main.topContainer", "main.playerDock" (the panel's invisible dock).
//
// Made with std::make_shared (its scene does it). Main thread only. Throws what the base throws.

#include <memory>
#include <string>
#include <string_view>

#include "app/navigation/ZKIContainerViewController.h"
#include "app/navigation/ZKIUniversalMainViewController.h"
#include "app/navigation/phone/ZKIRightDelegate.h"
#include "app/navigation/phone/ZKITopBarViewController.h"
#include "app/player/ZKIGestureRecognizePlayerDelegate.h"
#include "app/player/ZKIGlobalPlayerViewController_iPhone.h"

class ZKIMainViewController_iPhone : public ZKIUniversalMainViewController,
                                     public ZKIGestureRecognizePlayerDelegate {
public:
    static constexpr const char* kSceneIdentifier = "ZKIMainViewController_iPhone";
    static constexpr const char* kContainerSegue = "containerSegue";
    static constexpr const char* kTopSegue = "topSegue";
    static constexpr double kClosedTopSpace = 46;
    static constexpr double kBounceHeight = 40;
    static constexpr double kPlayerDuration = 0.3;
    static constexpr double kDragStepDuration = 0.1;
    static constexpr double kBounceUpDuration = 0.2;
    static constexpr double kBounceDownDuration = 0.5;

    // Registers the scene and the scenes it embeds in `storyboard`.
    static void registerScenes(const std::string& storyboard);

    std::shared_ptr<ZKIContainerViewController> containerViewController() const { return container_.lock(); }
    std::shared_ptr<ZKITopBarViewController> topViewController() const { return topViewController_.lock(); }
    std::shared_ptr<ZKIGlobalPlayerViewController_iPhone> playerVCiPhone() const {
        return std::dynamic_pointer_cast<ZKIGlobalPlayerViewController_iPhone>(globalPlayerViewController());
    }
    std::shared_ptr<ui::Constraint> playerTopSpace() const { return playerTopSpace_.lock(); }
    std::shared_ptr<ui::Constraint> playerHeight() const { return playerHeight_.lock(); }
    const std::string& lastTitle() const { return lastTitle_; }
    void setRightDelegate(const std::shared_ptr<ZKIRightDelegate>& delegate) { rightDelegate_ = delegate; }
    // playerTopSpace while the panel is open.
    double openTopSpace() const;

    void setTopTitleWithString(const std::string& title) override;
    void openHome();
    void openMenuWithMenuItem(const std::shared_ptr<ZKIMenuItem>& item);
    void openSearchView();
    // A link that names a station: it plays, and the full player opens.
    void openPlayerDelegateHandlerWithRadio(const Object& object) override;
    void zappingAnimation() override;

    // ZKIMainViewControllerProtocol.
    void menuButtonPressed() override;
    void showSearchView() override;
    void hideSearchView(std::function<void()> completion) override;
    // The podcast's episodes over the content.
    void openListPodcastEpisodes(const std::shared_ptr<ENTPodcast>& podcast) override;
    void searchHideKeyBoard() override;
    bool respondsToSelector(std::string_view selector) const override;

    // ZKIGestureRecognizePlayerDelegate.
    void updatePlayerPositionWithGesture(ui::PanGestureRecognizer& gesture) override;
    void openPlayer() override;
    void closePlayer() override;

    // ZKITutorialDelegate: the menu button (kind 6) and the search button (kind 4) besides the base's.
    std::shared_ptr<ui::View> viewForAnchor(int kind) override;

    void loadView() override;
    void prepareForSegue(ui::Segue& segue) override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    // This screen as the main delegate the content screens are given.
    std::shared_ptr<ZKIMainViewControllerProtocol> asMainDelegate();
    // Moves the panel to `topSpace` in a `duration` animation, the bar's opacity following it.
    void movePlayer(double topSpace, double duration);

    std::weak_ptr<ZKIContainerViewController> container_;
    std::weak_ptr<ZKITopBarViewController> topViewController_;
    std::weak_ptr<ui::Constraint> containerBottonSpace_;
    std::weak_ptr<ui::Constraint> playerHeight_;
    std::weak_ptr<ui::Constraint> playerTopSpace_;
    std::weak_ptr<ZKIRightDelegate> rightDelegate_;
    std::string lastTitle_;
    double initialTouchPositionY_ = 0;
    double initialPlayerTopSpace_ = 0;
    double lastTouchPositionY_ = 0;
    double lastTurnDirectionPositionY_ = 0;
};
