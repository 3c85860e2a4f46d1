/*
 * Makes the search view in two steps: the bare view of the given frame, then the shared
 * placeholder content with localised texts.
 */
#include "screens/ZKISearchView.h"

#include "platform/ui/resources/Localization.h"
#include "screens/ContentPlaceholderViewController.h"

std::shared_ptr<ZKISearchView> ZKISearchView::make(const ui::Rect& frame) {
    auto view = std::make_shared<ZKISearchView>(frame);
    ContentPlaceholderViewController::fillView(
        *view, "searchView", ui::L("Search"),
        ui::L("The radios, podcasts and songs you search for will show here."));
    return view;
}
