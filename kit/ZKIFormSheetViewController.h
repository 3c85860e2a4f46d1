#pragma once
// The frame of the application's sheets: a close bar of 70 points above a content area where another
// screen is embedded. The class operations wrap a screen in the frame and the frame in a sheet of
// the application's presets (FormSheetPresets.h), sized so that the embedded screen gets exactly
// the size asked for:
//
//     auto sheet = ZKIFormSheetViewController::formSheetFromViewControllerIdentifier(
//         "ZKIAlarmViewController", "Settings", {320, 400});   // the sheet is 320 by 470
//     sheet->present(this, true);
//
// The frame is the scene "ZKIFormSheetViewController" of the storyboard "Settings"
// (registerKitScenes() in KitScenes.h). Test ids: "formSheet.closeButton", "formSheet.contentView".
//
// Main thread only. Instantiating a scene that is not registered throws std::out_of_range.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/controllers/FormSheet.h"
#include "platform/ui/controllers/ViewController.h"

class ZKIFormSheetViewController : public ui::ViewController {
public:
    static constexpr const char* kSceneIdentifier = "ZKIFormSheetViewController";
    // Called with the frame and the embedded screen before the sheet is presented.
    using PrepareBlock = std::function<void(ZKIFormSheetViewController& frame, ui::ViewController& content)>;

    static constexpr double kCloseBarHeight = 70;

    // The area the embedded screen fills (an outlet: the frame's view holds it).
    std::shared_ptr<ui::View> contentView() const { return contentView_.lock(); }
    void setContentView(const std::shared_ptr<ui::View>& view) { contentView_ = view; }

    // A new frame, from its scene.
    static std::shared_ptr<ZKIFormSheetViewController> formSheetFromViewController();
    static std::shared_ptr<ui::ViewController> viewControllerFromIdentifier(
        const std::string& identifier, const std::string& storyboardName);
    // The sheet's size for content of `size`: as wide, and taller by the close bar.
    static ui::Size sizeForFormSheet(ui::Size size);

    // A sheet holding a new frame with `content` embedded at `size`; `prepare` (when given) is called
    // once it is embedded.
    static std::shared_ptr<ui::FormSheet> formSheetFromViewControllerIdentifier(
        const std::shared_ptr<ui::ViewController>& content, ui::Size size, const PrepareBlock& prepare);
    // The same with the scene `identifier` of the storyboard `storyboardName` as the content.
    static std::shared_ptr<ui::FormSheet> formSheetFromViewControllerIdentifier(
        const std::string& identifier, const std::string& storyboardName, ui::Size size,
        const PrepareBlock& prepare = nullptr);

    // Build as above and present the sheet at once, animated; the sheet is answered.
    static std::shared_ptr<ui::FormSheet> presentFromSheetFromViewControllerIdentifier(
        const std::shared_ptr<ui::ViewController>& content, ui::Size size);
    static std::shared_ptr<ui::FormSheet> presentFromSheetFromViewControllerIdentifier(
        const std::string& identifier, const std::string& storyboardName, ui::Size size,
        const PrepareBlock& prepare = nullptr);

    // The close button's action: dismisses the sheet that holds the frame, animated.
    void closeButtonAction();

private:
    std::weak_ptr<ui::View> contentView_;
};
