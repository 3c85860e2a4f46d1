/*
 * Builds the waiting view in two steps: construction with the frame, then loading its nib with the
 * localised text.
 */
#include "kit/ZKIPleaseWaitView.h"

#include "platform/ui/resources/Localization.h"

std::shared_ptr<ZKIPleaseWaitView> ZKIPleaseWaitView::create(const ui::Rect& frame) {
    auto view = std::make_shared<ZKIPleaseWaitView>(frame);
    view->load(kNibName, ui::L("Please wait..."), Placement::Expanding);
    return view;
}
