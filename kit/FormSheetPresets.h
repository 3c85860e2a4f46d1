#pragma once
// The application's presets for the form-sheet presenter (platform/ui/controllers/FormSheet.h): every
// sheet of the application is made here, sized as asked, with a light shadow (radius 2, opacity
// 0.75), centred down the screen, sliding in from the bottom, dismissed by a tap on the dimmed
// background, and moved to the top of the screen while the keyboard is up. The sheets are answered,
// not presented.
//
// Main thread only. Instantiating a scene that is not registered throws std::out_of_range.

#include <memory>
#include <string>

#include "platform/ui/controllers/FormSheet.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controllers/ViewController.h"

class FormSheetPresets {
public:
    FormSheetPresets() = delete;

    static constexpr ui::Size kDefaultSize{320, 340};

    static std::shared_ptr<ui::FormSheet> createSheetFromViewController(
        std::shared_ptr<ui::ViewController> controller, ui::Size size);
    // The scene `identifier` of the storyboard `storyboardName`, in a sheet of `size` (320 by 340
    // points when none is given).
    static std::shared_ptr<ui::FormSheet> createSheetFromViewControllerIdentifier(
        const std::string& identifier, const std::string& storyboardName, ui::Size size = kDefaultSize);
    // The scene `identifier` of `storyboard`, in a sheet of the size of `frame`.
    static std::shared_ptr<ui::FormSheet> createSheetFromViewControllerIdentifierFullSreen(
        const std::string& identifier, ui::Storyboard& storyboard, const ui::Rect& frame);
};
