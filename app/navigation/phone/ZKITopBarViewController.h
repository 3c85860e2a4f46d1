#pragma once
// The phone's top bar screen (ZKITopBarView.h): it passes its view's buttons on to the main screen,
// each only when the main screen answers it: the menu button as menuButtonPressed, the search
// button as showSearchView, the search field's cancel as hideSearchView with no completion. The
// phone main screen embeds it by the segue "topSegue".
//
// Made with std::make_shared (its scene does it). Main thread only. Nothing here throws but
// std::bad_alloc.

#include <memory>
#include <string>

#include "app/navigation/phone/ZKITopBarView.h"
#include "app/navigation/phone/ZKITopBarViewDelegate.h"
#include "kit/ZKIMainViewControllerProtocol.h"
#include "platform/ui/controllers/ViewController.h"

class ZKITopBarViewController : public ui::ViewController, public ZKITopBarViewDelegate {
public:
    static constexpr const char* kSceneIdentifier = "ZKITopBarViewController";

    static void registerScenes(const std::string& storyboard);

    std::shared_ptr<ZKITopBarView> topBarView() const { return topBarView_.lock(); }
    void setDelegate(const std::shared_ptr<ZKIMainViewControllerProtocol>& delegate) { delegate_ = delegate; }

    // ZKITopBarViewDelegate.
    void menuButtonPressed() override;
    void searchButtonPressed() override;
    void hideSearchView() override;

    void loadView() override;
    void viewDidLoad() override;

private:
    std::weak_ptr<ZKITopBarView> topBarView_;
    std::weak_ptr<ZKIMainViewControllerProtocol> delegate_;
};
