/*
 * Wraps view controllers in form sheets that share one look and behaviour. The two variants taking
 * a scene identifier first instantiate the scene, then go through createSheetFromViewController,
 * so a preset changed there reaches all three.
 */
#include "kit/FormSheetPresets.h"

#include <utility>

std::shared_ptr<ui::FormSheet> FormSheetPresets::createSheetFromViewController(
    std::shared_ptr<ui::ViewController> controller, ui::Size size) {
    auto sheet = std::make_shared<ui::FormSheet>(std::move(controller), size);
    sheet->shadowRadius = 2.0;
    sheet->shadowOpacity = 0.75;
    sheet->shouldDismissOnBackgroundViewTap = true;
    sheet->shouldCenterVertically = true;
    sheet->movementWhenKeyboardAppears = ui::FormSheet::KeyboardMovement::MoveToTop;
    sheet->transitionStyle = ui::FormSheet::TransitionStyle::SlideFromBottom;
    return sheet;
}

std::shared_ptr<ui::FormSheet> FormSheetPresets::createSheetFromViewControllerIdentifier(
    const std::string& identifier, const std::string& storyboardName, ui::Size size) {
    return createSheetFromViewController(ui::Storyboard::named(storyboardName)->instantiate(identifier),
                                         size);
}

// Only the size of `frame` is used; its origin has no effect on the sheet.
std::shared_ptr<ui::FormSheet> FormSheetPresets::createSheetFromViewControllerIdentifierFullSreen(
    const std::string& identifier, ui::Storyboard& storyboard, const ui::Rect& frame) {
    return createSheetFromViewController(storyboard.instantiate(identifier), frame.size);
}
