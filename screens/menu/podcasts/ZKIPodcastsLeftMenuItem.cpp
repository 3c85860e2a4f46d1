/*
 * Asks the podcast client for a country's podcasts and makes the rows when the answer arrives. The
 * callbacks keep the caller's blocks but not this item, which may be gone by then. The row builder
 * is static, so the favourites can use it on their own podcasts.
 */
#include "screens/menu/podcasts/ZKIPodcastsLeftMenuItem.h"

#include "platform/ui/resources/Localization.h"
#include "screens/menu/ZKIPodcastMenuItem.h"
#include "services/ZKUPodcastsDataProvider.h"

ZKIPodcastsLeftMenuItem::ZKIPodcastsLeftMenuItem() : ZKIMenuItem(ui::L("Podcasts"), Filter::Shown) {}

// Delegates first, so the name and the filter are set in one place, then fixes the country.
ZKIPodcastsLeftMenuItem::ZKIPodcastsLeftMenuItem(std::shared_ptr<ENTCountry> country)
    : ZKIPodcastsLeftMenuItem() {
    setCountry(std::move(country));
}

ZKIMenuItem::SubMenus ZKIPodcastsLeftMenuItem::subMenusWithPodcasts(
    const std::vector<std::shared_ptr<ENTPodcast>>& podcasts) {
    SubMenus rows;
    rows.reserve(podcasts.size());
    for (const auto& podcast : podcasts) {
        // The factory's null result is what leaves a podcast out: three podcasts, one of them
        // without an identifier, give two rows in their original order.
        if (auto row = ZKIPodcastMenuItem::podcastMenuItemWithPodcastInfo(podcast)) rows.emplace_back(row);
    }
    return rows;
}

void ZKIPodcastsLeftMenuItem::subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) {
    ZKUPodcastsDataProvider::sharedInstance()->podcastsForCountry(
        country()->countryCode,
        [completion = std::move(completion)](const std::vector<std::shared_ptr<ENTPodcast>>& podcasts) {
            if (completion) completion(subMenusWithPodcasts(podcasts));
        },
        [onError = std::move(onError)](const platform::Error& error) {
            if (onError) onError(error);
        });
}

std::optional<std::string> ZKIPodcastsLeftMenuItem::contentDescription() const {
    return ui::L("Top Podcasts in %@", {countryName()});
}
