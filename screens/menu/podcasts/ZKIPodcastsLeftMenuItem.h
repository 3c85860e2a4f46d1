#pragma once
// "Podcasts": the podcast chart of a country as the service answers it (ZKUPodcastsDataProvider), one
// podcast row (ZKIPodcastMenuItem) per podcast in the answer's order; a podcast without an
// identifier gives no row. A failure goes to the error callback as it came (199 when the country has
// no podcasts), so the list shows its message instead of an empty list.
//
// Made without a country it follows the current one; the onboarding lists a chosen country's.
//
// Main thread only: the podcast client answers on the main queue. Nothing here throws but
// std::bad_alloc and what the client throws when a request cannot be started.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/entities/ENTCountry.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "screens/menu/ZKIMenuItem.h"

class ZKIPodcastsLeftMenuItem : public ZKIMenuItem {
public:
    ZKIPodcastsLeftMenuItem();
    // "initWithCountry:": the podcasts of `country`.
    explicit ZKIPodcastsLeftMenuItem(std::shared_ptr<ENTCountry> country);

    // One podcast row per podcast that has an identifier, in order.
    static SubMenus subMenusWithPodcasts(const std::vector<std::shared_ptr<ENTPodcast>>& podcasts);

    void subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) override;
    // "Top Podcasts in %@" with the country's name.
    std::optional<std::string> contentDescription() const override;
    std::optional<std::string> screenName() const override { return "MENU_PODCAST"; }
};
