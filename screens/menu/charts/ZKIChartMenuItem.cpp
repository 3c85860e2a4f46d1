/*
 * Sends the country's code to the request a subclass supplied and turns the songs that come back
 * into rows. The callbacks hold only the caller's blocks and use a static row builder, so the
 * answer does not need this item to be alive still.
 */
#include "screens/menu/charts/ZKIChartMenuItem.h"

#include "ZKXDataProvider/entities/ENTCountry.h"
#include "platform/ui/resources/Localization.h"
#include "screens/menu/ZKITopMenuItem.h"

ZKIChartMenuItem::ZKIChartMenuItem(const char* name, std::string screenName, Request request)
    : ZKIMenuItem(ui::L(name)),
      nameKey_(name),
      screenName_(std::move(screenName)),
      request_(std::move(request)) {
    setRecommendKestarTops(true);
}

ZKIMenuItem::SubMenus ZKIChartMenuItem::subMenusWithSongs(
    const std::vector<std::shared_ptr<ENTMusic>>& songs) {
    SubMenus rows;
    rows.reserve(songs.size());
    for (const auto& song : songs) {
        if (song) rows.emplace_back(ZKITopMenuItem::topMenuItemWithMusicContent(song));
    }
    return rows;
}

void ZKIChartMenuItem::subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) {
    request_(
        country()->countryCode,
        [completion = std::move(completion)](const std::vector<std::shared_ptr<ENTMusic>>& songs) {
            if (completion) completion(subMenusWithSongs(songs));
        },
        [onError = std::move(onError)](const platform::Error& error) {
            if (onError) onError(error);
        });
}

std::optional<std::string> ZKIChartMenuItem::contentDescription() const {
    // The unlocalised name is part of the key, as in "Today's Top - %@", which is why nameKey_ is
    // kept beside the localised name.
    return ui::L(nameKey_ + " - %@", {countryName()});
}
