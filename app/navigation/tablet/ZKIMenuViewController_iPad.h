#pragma once
// The tablet's menu panel: it slides out over the content from the menu's edge and shows a branch's
// drill-down, one list screen per level, or the search or the settings in a wrapper with a title bar
// (ZKIMenuWrapperViewController_iPad.h). It lives in a host view of the main screen, whose width and
// horizontal offset the main screen hands over when it embeds the panel ("MenuSegue").
//
// Geometry, in points: closed, the host lies at offset -320 (under the menu) and is 320 wide; open,
// at offset 0. Every screen in the panel is 320 wide and as high as the panel, and slides by its own
// leading offset: 0 fully shown, -320 out to the left. Each deeper level widens the host by 40 and
// leaves a 40-point strip of the level before it; every new screen lies below the earlier ones, so
// each keeps its strip. Three levels deep the host is 400 wide: strips at 0 and 40, the third level
// at 80.
//
//   slide in      the host opens; the screen comes from -320 to 0 in 0.35 s
//   slide out     0.25 s to -320; then the screen leaves the panel. By the drill-down stack's types:
//                 0 the panel closes (offset -320, width 320) and the main screen hears menuDidClose;
//                 1 (back) the host narrows by 40 during the slide; 2 and 3 the panel stays open at
//                 the width the levels left need
//   deeper level  a row of the last level: the host widens by 40 in 0.25 s, the new level comes in at
//                 the right and the tapped one keeps its strip. A row of an earlier level: the levels
//                 above it go, and the new level takes the place after the tapped one's strip
//
// A branch, the search or the settings replaces what the panel showed. The search is the scene
// "SearchVC" with the main screen as its delegate, titled "Search all radios"; the settings are
// "SettingsVC" of the storyboard "Settings", titled "Preferences" as its menu row. Lists the panel shows play
// through the main screen and bring their back button in.
//
// Its scene (kSceneIdentifier) in "Main_iPad". Test id: "menuPanel".
//
// Made with std::make_shared (its scene does it). Main thread only. Throws what the storyboard throws
// for a scene that is not registered.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/navigation/tablet/ZKIMenuWrapperViewController_iPad.h"
#include "kit/ZKIMainViewControllerProtocol.h"
#include "kit/ZKISuperMenuViewController.h"
#include "platform/WeakDelegate.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Constraint.h"
#include "screens/lists/ZKIListNavigationController_iPad.h"
#include "screens/lists/ZKIListViewController.h"

class ZKIMenuViewController_iPad : public ui::ViewController,
                                   public ZKIListNavigationControllerProtocol,
                                   public ZKIMainViewControllerProtocol {
public:
    static constexpr const char* kSceneIdentifier = "ZKIMenuViewController_iPad";
    static constexpr const char* kSettingsStoryboard = "Settings";
    static constexpr double kWidth = 320;
    // What a deeper level adds to the host's width, and what an earlier level keeps in sight.
    static constexpr double kStrip = 40;
    static constexpr double kSlideInDuration = 0.35;
    static constexpr double kSlideDuration = 0.25;
    static constexpr double kShadowOpacity = 0.5;

    using AnimationType = ZKIListNavigationController_iPad::AnimationType;

    static void registerScenes(const std::string& storyboard);

    const std::shared_ptr<ZKIListNavigationController_iPad>& navigationController() const {
        return navigationController_;
    }
    std::shared_ptr<ZKIMenuWrapperViewController_iPad> menuWrapperViewController() const {
        return menuWrapperViewController_.lock();
    }
    std::shared_ptr<ZKIMainViewControllerProtocol> contentDelegate() const { return contentDelegate_.lock(); }
    void setContentDelegate(const std::shared_ptr<ZKIMainViewControllerProtocol>& delegate) {
        contentDelegate_ = delegate;
    }
    std::shared_ptr<ui::View> menuContainer() const { return menuContainer_.lock(); }
    std::shared_ptr<ui::Constraint> menuContainerWidth() const { return menuContainerWidth_.lock(); }
    std::shared_ptr<ui::Constraint> menuContainerHorizontalSpace() const {
        return menuContainerHorizontalSpace_.lock();
    }
    // The main screen's host of the panel and its two pins, before the panel loads.
    void setMenuContainer(const std::shared_ptr<ui::View>& container,
                          const std::shared_ptr<ui::Constraint>& width,
                          const std::shared_ptr<ui::Constraint>& horizontalSpace) {
        menuContainer_ = container;
        menuContainerWidth_ = width;
        menuContainerHorizontalSpace_ = horizontalSpace;
    }

    void openListWithMenuItem(const std::shared_ptr<ZKIMenuItem>& item);
    void openSearch();
    void openSettings();
    // The stack is closed and the wrapper slides out: the panel closes.
    void closeMenu();

    // ZKIMainViewControllerProtocol: plays through the main screen; a row that opens a sub-list
    // opens it one level deeper.
    void streamableObjectSelected(const Object& object, const Label& label) override;
    void playlistSelected(const std::vector<Object>& objects, const Label& label) override;
    void menuItemSelected(const std::shared_ptr<ZKIMenuItem>& item,
                          const std::shared_ptr<ZKIListViewController>& list) override;

    // ZKIListNavigationControllerProtocol.
    void navigationItemsRemoved(const Lists& items, int animationType) override;
    // Brings a level forward: it moves 280 points right, from its strip to the top level's place.
    void openNavigationItem(const std::shared_ptr<ZKIListViewController>& list) override;
    bool respondsToSelector(std::string_view selector) const override;

    void openMenuWithViewController(const std::shared_ptr<ZKISuperMenuViewController>& child);
    void removeViewController(const std::shared_ptr<ZKISuperMenuViewController>& child, int animationType);
    std::shared_ptr<ZKIListViewController> createAndAddListViewController();
    // The scene `name` of the panel's storyboard, added to the panel.
    std::shared_ptr<ZKISuperMenuViewController> createAndAddViewControllerWithNibName(
        const std::string& name);
    void createAndAddSuperMenuViewController(const std::shared_ptr<ZKISuperMenuViewController>& child);
    void openViewControllerWithWrapper(const std::shared_ptr<ui::ViewController>& screen,
                                       const std::string& title);
    void openViewControllerWithWrapperFromStoryboard(const std::string& storyboard,
                                                     const std::string& identifier,
                                                     const std::string& title = "");

    void loadView() override;
    void viewDidLoad() override;

private:
    // The host's width for the levels of the stack: 320, and 40 for each level beyond the first.
    double openWidth() const;
    // The stack, when there is one, drops every level.
    void destroyCurrentNavigationStack();
    // The wrapper, when there is one, slides out with `type`.
    void removeWrapper(int type);
    // Lays out the panel and the main screen around it.
    void layoutPanelAndHost();

    std::shared_ptr<ZKIListNavigationController_iPad> navigationController_;
    std::weak_ptr<ZKIMenuWrapperViewController_iPad> menuWrapperViewController_;
    platform::WeakDelegate<ZKIMainViewControllerProtocol> contentDelegate_;
    std::weak_ptr<ui::View> menuContainer_;
    std::weak_ptr<ui::Constraint> menuContainerWidth_;
    std::weak_ptr<ui::Constraint> menuContainerHorizontalSpace_;
};
