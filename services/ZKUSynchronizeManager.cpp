/*
 * Splits one mixed favourites list into stations with podcasts, songs and achievement keys, after
 * sorting it by time. The first two groups go to the favourites manager, and the delegate hears of
 * the achievements last, once both have been handed over.
 */
#include "services/ZKUSynchronizeManager.h"

#include <algorithm>

#include "services/ZKUFavoritesManager.h"

namespace {

using nlohmann::json;

// An item without a numeric timestamp counts as 0 and so sorts ahead of those with positive
// stamps.
double timestampOf(const json& item) {
    auto stamp = item.find("timestamp");
    return stamp != item.end() && stamp->is_number() ? stamp->get<double>() : 0;
}

}  // namespace

std::shared_ptr<ZKUSynchronizeManager> ZKUSynchronizeManager::sharedInstance() {
    return platform::SharedInstance<ZKUSynchronizeManager>::get(
        [] { return std::make_shared<ZKUSynchronizeManager>(); });
}

void ZKUSynchronizeManager::synchroniseFavorites(const json& favorites) {
    std::vector<json> items;
    if (favorites.is_array()) {
        for (const auto& item : favorites) {
            if (item.is_object()) items.push_back(item);
        }
    }
    // The stable sort keeps the service's order among equal timestamps, including several items
    // without one.
    std::stable_sort(items.begin(), items.end(),
                     [](const json& a, const json& b) { return timestampOf(a) < timestampOf(b); });

    std::vector<json> radiosAndPodcasts;
    std::vector<json> songs;
    std::vector<std::string> achievements;
    for (auto& item : items) {
        // The order of the tests decides: an item with both "podcast" and "music" goes to the
        // first group only.
        if (item.contains("radio") || item.contains("podcast")) {
            radiosAndPodcasts.push_back(std::move(item));
        } else if (item.contains("music")) {
            songs.push_back(std::move(item));
        } else if (auto key = item.find("achievement"); key != item.end() && key->is_string()) {
            achievements.push_back(key->get<std::string>());
        }
    }

    auto favoritesManager = ZKUFavoritesManager::sharedManager();
    favoritesManager->synchroniseRadioAndPodcast(radiosAndPodcasts);
    favoritesManager->synchroniseMusic(songs);
    sharedInstance()->delegate_.callOptional(
        "synchronizeTasks:", &ZKUSynchronizeManagerDelegate::synchronizeTasks, achievements);
}
