/*
 * Makes the message view in two steps: the object with its frame, then its nib with the text,
 * placed AsIs.
 */
#include "kit/ZKIEmptyTableView.h"

std::shared_ptr<ZKIEmptyTableView> ZKIEmptyTableView::create(const ui::Rect& frame,
                                                             const std::string& message) {
    auto view = std::make_shared<ZKIEmptyTableView>(frame);
    view->setupViewWithMessage(message);
    return view;
}

void ZKIEmptyTableView::setupViewWithMessage(const std::string& message) {
    load(kNibName, message, Placement::AsIs);
}
