#pragma once
// The frame of a screen that the tablet's menu panel shows outside a drill-down (the search, the
// settings): a title bar with a back button over the wrapped screen, which fills the rest. The back
// button runs the callback given with the screen once; the panel's callback slides the wrapper out
// and closes the panel. The title bar wears the list screens' shadow; before OS 10 it reaches 20
// points higher, under the status bar.
//
// Of the settings page it derives from, it keeps the screen tracking and the panel's leading pin; it
// has no house ads and no settings table of its own.
//
// Scene: kSceneIdentifier in "Main_iPad". Test ids: "menuWrapper", "menuWrapper.topView",
// "menuWrapper.titleLabel", "menuWrapper.backButton", "menuWrapper.contentView".
//
// Made with std::make_shared (its scene does it). Main thread only. Nothing here throws but
// std::bad_alloc and what the callback throws.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/views/Constraint.h"
#include "platform/ui/views/Label.h"
#include "screens/settings/ZKISettingsViewController.h"

class ZKIMenuWrapperViewController_iPad : public ZKISettingsViewController {
public:
    static constexpr const char* kSceneIdentifier = "ZKIMenuWrapperViewController_iPad";
    static constexpr double kTopBarHeight = 44;
    // Before OS 10 the title bar starts under the status bar.
    static constexpr double kLegacyTop = -20;

    static void registerScenes(const std::string& storyboard);

    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<ui::View> contentView() const { return contentView_.lock(); }
    std::shared_ptr<ui::View> topView() const { return topView_.lock(); }
    std::shared_ptr<ui::Constraint> topConstraint() const { return topConstraint_.lock(); }

    // `screen` becomes a child filling the content view; `back` runs on the back button.
    void wrapViewController(const std::shared_ptr<ui::ViewController>& screen, std::function<void()> back);
    // The back button's action: the callback runs once.
    void backPressed();

    void loadView() override;
    void viewDidLoad() override;

private:
    std::weak_ptr<ui::Label> titleLabel_;
    std::weak_ptr<ui::View> contentView_;
    std::weak_ptr<ui::View> topView_;
    std::weak_ptr<ui::Constraint> topConstraint_;
    std::function<void()> backPressedBlock_;
};
