/*
 * Makes five new chart items at every load and hands them over at once. No chart is requested
 * here: each item asks for its songs when its own list is loaded. The error callback is left
 * unnamed because it is not used.
 */
#include "screens/menu/charts/ZKITopsMenuItem.h"

#include <memory>

#include "platform/ui/resources/Localization.h"
#include "screens/menu/charts/ZKI2015TopMenuItem.h"
#include "screens/menu/charts/ZKILocalArtistsTopMenuItem.h"
#include "screens/menu/charts/ZKIMostPlayedTopMenuItem.h"
#include "screens/menu/charts/ZKINewSongsTopMenuItem.h"
#include "screens/menu/charts/ZKITodayTopMenuItem.h"

ZKITopsMenuItem::ZKITopsMenuItem() : ZKIMenuItem(ui::L("Tops")) {
    // Applies to this list alone; each chart item turns the setting on for itself in its base
    // constructor.
    setRecommendKestarTops(false);
}

void ZKITopsMenuItem::subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock) {
    if (!completion) return;
    completion({std::make_shared<ZKITodayTopMenuItem>(), std::make_shared<ZKI2015TopMenuItem>(),
                std::make_shared<ZKIMostPlayedTopMenuItem>(), std::make_shared<ZKINewSongsTopMenuItem>(),
                std::make_shared<ZKILocalArtistsTopMenuItem>()});
}

std::optional<std::string> ZKITopsMenuItem::contentDescription() const {
    return ui::L("Songs selling the most today in %@", {countryName()});
}
