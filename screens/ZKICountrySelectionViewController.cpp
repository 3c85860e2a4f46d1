/*
 * Opens the country picker as a form sheet sized from the current root screen.
 */
#include "screens/ZKICountrySelectionViewController.h"

#include "app/kit/ZKIFormSheetViewController.h"
#include "platform/ui/app/Version.h"
#include "screens/RootViewSize.h"
#include "screens/ScreenScenes.h"

void ZKICountrySelectionViewController::presentPanel() {
    ZKIFormSheetViewController::presentFromSheetFromViewControllerIdentifier(
        screens::kCountrySelectionSceneIdentifier, "Settings", panelSize());
}

ui::Size ZKICountrySelectionViewController::panelSize() {
    const auto root = screens::rootViewSize();
    // With a root of 320 x 480 on a phone this gives 320 x 336.
    return {Version::isIpad() ? kTabletWidth : root.width, kHeightShare * root.height};
}
