#pragma once
// The view kit's scene (`orbelin ui --gallery viewkit`): the application's look in one scrolling
// screen, in the kit's palette, instead of the root screen. A red title bar over cards: the
// typefaces, the button styles, the palette, the rounded outline and one-sided borders, the image
// operations and a snapshot of a hidden view, the sleep control, the volume slider, a framed sheet
// and the spring animation. One column, as wide as a phone's screen allows or 600 points on a
// tablet.
//
// Test ids start with "viewkit." ("viewkit.openSheet" presents the framed sheet with the recording
// name screen, and "viewkit.sheetResult" says how it was closed; "viewkit.sleep" is the sleep
// control and "viewkit.sleepStatus" counts what it reported). It is the initial scene of the
// storyboard kStoryboard, which registerScenes() registers.
//
// Main thread only.

#include <memory>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/ScrollView.h"

class ViewKitGalleryViewController : public ui::ViewController {
public:
    static constexpr const char* kStoryboard = "ViewKitGallery";

    static void registerScenes();

    void loadView() override;
    void viewDidLayoutSubviews() override;

private:
    std::weak_ptr<ui::ScrollView> scroll_;
    std::weak_ptr<ui::View> lastCard_;
};
