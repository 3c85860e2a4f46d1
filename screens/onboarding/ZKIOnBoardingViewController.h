#pragma once
// The onboarding: a pager of five pages (welcome, stations, podcasts, sign-in, the last page that
// closes it) with Previous and Next below them, four dots for the first four pages, and a preview
// bar at the bottom that shows what the try-out pages play. The main content presents it at the
// first start, the settings page on request: the scene "onBordingInitId" of the storyboards
// "Main_iPhone" and "Main_iPad" (ZKIOnBoardingViewController_iPad there); its pages and the pager
// "pageVC" are scenes of "Main_iPhone" on both devices.
//
// Pages are made the first time they are asked for (viewControllerForPageOnBoarding: by the
// buttons, or by the page view for the neighbours of the page it shows) and kept until the pager
// goes. The current index follows the page shown: Next reads "Finish" on pages 3 and 4, Previous is
// off on page 0 and both are off on page 4 (an off button stands at half alpha). Reaching page 4
// closes the onboarding: the tutorial is stored as seen and the pager is dismissed, animated; what
// the preview started plays on.
//
// The preview bar listens in the onboarding slot of the sound manager's fan-out: it comes up (its
// bottom pin from minus its height to 0, in kPlayerAnimationDuration) when something starts loading,
// and shows the object's title, "Connecting", "Buffering", the station's city and frequency or the
// error; its play button pauses what plays, or plays the current object again.
//
// Test ids: "onboarding" (the view), "onboarding.contentView" (holding the pager, "pageView.*"),
// "onboarding.previousButton", "onboarding.nextButton", "onboarding.pageControl",
// "onboarding.playerView", "onboarding.playButton", "onboarding.titleLabel",
// "onboarding.subTitleLabel"; the bar's pins: kPlayerBottomSpaceIdentifier, kPlayerHeightIdentifier.
//
// Made with std::make_shared (its scene does it). Main thread only. Throws what the storyboard throws
// for a scene that is not registered.

#include <memory>
#include <string_view>
#include <vector>

#include "kit/ZKIGlobalPlayButton.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/lists/PageViewController.h"
#include "platform/ui/views/Constraint.h"
#include "platform/ui/views/Label.h"
#include "playback/ZKUSoundManagerDelegate.h"
#include "screens/onboarding/ZKIOnBoardingDelegate.h"
#include "screens/onboarding/ZKIPageOnBoardingViewController.h"

class ZKIOnBoardingViewController : public ui::ViewController,
                                    public ui::PageViewControllerDataSource,
                                    public ui::PageViewControllerDelegate,
                                    public ZKIOnBoardingDelegate,
                                    public ZKUSoundManagerDelegate,
                                    public ZKIGlobalPlayButtonDelegate {
public:
    static constexpr const char* kSceneIdentifier = "onBordingInitId";
    static constexpr const char* kPagesStoryboard = "Main_iPhone";
    static constexpr const char* kPageViewSceneIdentifier = "pageVC";
    static constexpr int kLastPage = 4;
    static constexpr int kDots = 4;
    static constexpr double kPlayerHeight = 60;
    static constexpr double kPlayerAnimationDuration = 0.5;
    static constexpr double kDisabledAlpha = 0.5;
    static constexpr const char* kPlayerBottomSpaceIdentifier = "onboarding.playerBottomSpaceConstraint";
    static constexpr const char* kPlayerHeightIdentifier = "onboarding.playerHeightConstraint";

    // The pager, its pages and their scenes, the country rows' nib.
    static void registerScenes();

    std::shared_ptr<ui::PageViewController> pageVC() const { return pageVC_; }
    const std::vector<std::shared_ptr<ZKIPageOnBoardingViewController>>& onBoardingViewControllers() const {
        return pages_;
    }
    int currentIndex() const { return currentIndex_; }
    void setCurrentIndex(int index);
    // The page of `index`, made (with the pages before it) when it is not there yet; none above 4.
    std::shared_ptr<ZKIPageOnBoardingViewController> viewControllerForPageOnBoarding(int index);

    void nextAction();
    void previousAction();

    std::shared_ptr<ui::View> contentView() const { return contentView_.lock(); }
    std::shared_ptr<ui::PageControl> pageControl() const { return pageControl_.lock(); }
    std::shared_ptr<ui::Button> previousButton() const { return previousButton_.lock(); }
    std::shared_ptr<ui::Button> nextButton() const { return nextButton_.lock(); }
    std::shared_ptr<ZKIGlobalPlayButton> playButton() const { return playButton_.lock(); }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<ui::Label> subTitleLabel() const { return subTitleLabel_.lock(); }
    std::shared_ptr<ui::Constraint> playerBottomSpaceConstraint() const {
        return playerBottomSpaceConstraint_.lock();
    }
    std::shared_ptr<ui::Constraint> playerHeightConstraint() const { return playerHeightConstraint_.lock(); }

    // ZKIOnBoardingDelegate.
    void presentNextOnBoardingPage() override;
    void closeOnBoarding() override;

    // ZKUSoundManagerDelegate: the preview bar.
    void playerDidStartLoadingObject(const Object& object) override;
    void playerDidStopWithResetMessage(bool reset) override;
    void playerDidStartPlayingObject(const Object& object) override;
    void playerDidReceiveError(const std::string& error) override;
    void playerIsBufferingWithPercentage(std::int32_t percentage) override;
    void playerDidReceiveNewMetaInfo(const std::string&, bool) override {}
    void playerDidGeolocationDeniedToObject(const Object&) override {}
    void playerDidReset() override;
    void playerDidComplete() override;
    void playerDidPause() override;

    // ZKIGlobalPlayButtonDelegate.
    void playButtonDidPress() override;

    // ui::PageViewControllerDataSource, ui::PageViewControllerDelegate.
    std::shared_ptr<ui::ViewController> pageBefore(ui::PageViewController& pager,
                                                   const std::shared_ptr<ui::ViewController>& page) override;
    std::shared_ptr<ui::ViewController> pageAfter(ui::PageViewController& pager,
                                                  const std::shared_ptr<ui::ViewController>& page) override;
    void willTransition(ui::PageViewController& pager,
                        const std::shared_ptr<ui::ViewController>& pending) override;
    void didFinish(ui::PageViewController& pager, bool finished,
                   const std::shared_ptr<ui::ViewController>& previous, bool completed) override;

    bool respondsToSelector(std::string_view selector) const override;

    void loadView() override;
    void viewDidLoad() override;

private:
    std::shared_ptr<ZKIPageOnBoardingViewController> makePage(int index);
    // Shows the page of `index` with a slide from `direction`; the index follows the page.
    void moveTo(int index, ui::PageDirection direction);
    static int indexOf(const std::shared_ptr<ui::ViewController>& page);
    void setPlayButtonState(int state);
    void setSubtitle(const std::string& text);

    std::shared_ptr<ui::PageViewController> pageVC_;
    std::vector<std::shared_ptr<ZKIPageOnBoardingViewController>> pages_;
    int currentIndex_ = 0;
    std::weak_ptr<ui::View> contentView_;
    std::weak_ptr<ui::PageControl> pageControl_;
    std::weak_ptr<ui::Button> previousButton_;
    std::weak_ptr<ui::Button> nextButton_;
    std::weak_ptr<ZKIGlobalPlayButton> playButton_;
    std::weak_ptr<ui::Label> titleLabel_;
    std::weak_ptr<ui::Label> subTitleLabel_;
    std::weak_ptr<ui::View> playerView_;
    std::weak_ptr<ui::Constraint> playerBottomSpaceConstraint_;
    std::weak_ptr<ui::Constraint> playerHeightConstraint_;
};
