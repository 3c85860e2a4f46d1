/*
 * Offers the charts menu: five sub-items, made anew on each call and handed over before the call
 * returns, and a description that names the current countryName().
 */
#include "screens/ZKITopsMenuItem.h"

#include <memory>

#include "platform/ui/resources/Localization.h"
#include "screens/ZKI2015TopMenuItem.h"
#include "screens/ZKILocalArtistsTopMenuItem.h"
#include "screens/ZKIMostPlayedTopMenuItem.h"
#include "screens/ZKINewSongsTopMenuItem.h"
#include "screens/ZKITodayTopMenuItem.h"

ZKITopsMenuItem::ZKITopsMenuItem() : ZKIMenuItem(ui::L("Tops")) {
    setRecommendKestarTops(false);
}

void ZKITopsMenuItem::subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock) {
    // Leaves before any item is made, as nobody would receive them. The error block is unnamed
    // because nothing here can report a failure to it.
    if (!completion) return;
    completion({std::make_shared<ZKITodayTopMenuItem>(), std::make_shared<ZKI2015TopMenuItem>(),
                std::make_shared<ZKIMostPlayedTopMenuItem>(), std::make_shared<ZKINewSongsTopMenuItem>(),
                std::make_shared<ZKILocalArtistsTopMenuItem>()});
}

std::optional<std::string> ZKITopsMenuItem::contentDescription() const {
    return ui::L("Songs selling the most today in %@", {countryName()});
}
