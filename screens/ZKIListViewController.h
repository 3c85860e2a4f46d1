#pragma once
// The list screen's place until the list screen is built: a placeholder under its scene identifier
// with what the content container and the phone stack ask of it. It shows the item it was asked to
// open (its name, and its description or a line saying what will be listed there), keeps its content
// and navigation delegates weakly, and has the circular back button at its top left, which moves out
// and in; a tap on it goes back a level through the navigation delegate, unless the delegate says
// the button may not act now.
//
// Test ids: those of ContentPlaceholderViewController with the name "list", and "list.backButton".
//
// Made with std::make_shared (its scene does it). Main thread only. Nothing here throws but
// std::bad_alloc.

#include <memory>
#include <string>

#include "app/kit/ZKIMainViewControllerProtocol.h"
#include "platform/WeakDelegate.h"
#include "platform/ui/controls/Button.h"
#include "screens/ContentPlaceholderViewController.h"
#include "screens/ZKIListNavigationControllerDelegate.h"
#include "screens/ZKIMenuItem.h"

class ZKIListViewController : public ContentPlaceholderViewController {
public:
    static constexpr const char* kSceneIdentifier = "ZKIListViewController";
    static constexpr double kBackButtonSize = 36;

    ZKIListViewController();

    static void registerScene(const std::string& storyboard);

    const std::shared_ptr<ZKIMenuItem>& menuItem() const { return menuItem_; }
    // Shows the item (none shows nothing).
    void openMenuItem(const std::shared_ptr<ZKIMenuItem>& item);

    std::shared_ptr<ZKIMainViewControllerProtocol> contentDelegate() const { return contentDelegate_.lock(); }
    void setContentDelegate(const std::shared_ptr<ZKIMainViewControllerProtocol>& delegate) {
        contentDelegate_ = delegate;
    }
    std::shared_ptr<ZKIListNavigationControllerDelegate> navigationDelegate() const {
        return navigationDelegate_.lock();
    }
    void setNavigationDelegate(const std::shared_ptr<ZKIListNavigationControllerDelegate>& delegate) {
        navigationDelegate_ = delegate;
    }

    // The circular back button moves out of or into the top of the screen.
    void animateTopButtonOut();
    void animatedTopButtonIn();
    bool isTopButtonIn() const { return topButtonIn_; }
    // The back button's action.
    void backButton();

    void loadView() override;

private:
    std::shared_ptr<ZKIMenuItem> menuItem_;
    platform::WeakDelegate<ZKIMainViewControllerProtocol> contentDelegate_;
    platform::WeakDelegate<ZKIListNavigationControllerDelegate> navigationDelegate_;
    std::weak_ptr<ui::Button> backButton_;
    bool topButtonIn_ = false;
};
