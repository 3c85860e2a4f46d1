/*
 * Makes the view, then loads its nib with the message, placed Expanding.
 */
#include "kit/ZKIErrorView.h"

std::shared_ptr<ZKIErrorView> ZKIErrorView::create(const ui::Rect& frame, const std::string& message) {
    auto view = std::make_shared<ZKIErrorView>(frame);
    view->load(kNibName, message, Placement::Expanding);
    return view;
}
