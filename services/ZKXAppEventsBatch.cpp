/*
 * Turns the event rows of one upload into JSON. The constructor collapses repeated stream tries
 * and takes over the other three lists by move; isEmpty and eventLists then work from the stored
 * lists. Because isEmpty builds the same JSON that eventLists returns, the two agree on what would
 * be sent.
 */
#include "services/ZKXAppEventsBatch.h"

#include <nlohmann/json.hpp>
#include <utility>

ZKXAppEventsBatch::ZKXAppEventsBatch(const std::vector<std::shared_ptr<ENTAppPlaybackEvent>>& playbackEvents,
                                     std::vector<std::shared_ptr<ENTAppPodcastEvent>> podcastEvents,
                                     std::vector<std::shared_ptr<ENTAppUsageEvent>> usageEvents,
                                     std::vector<std::shared_ptr<ENTAppSongEvent>> songEvents)
    : plays_(mergedPlaybackEvents(playbackEvents)),
      podcasts_(std::move(podcastEvents)),
      usages_(std::move(usageEvents)),
      songs_(std::move(songEvents)) {}

std::vector<std::shared_ptr<ENTAppPlaybackEvent>> ZKXAppEventsBatch::mergedPlaybackEvents(
    const std::vector<std::shared_ptr<ENTAppPlaybackEvent>>& events) {
    std::vector<std::shared_ptr<ENTAppPlaybackEvent>> merged;
    for (const auto& event : events) {
        if (!event) continue;
        bool matched = false;
        for (auto& kept : merged) {
            if (!kept->isEqual(event.get())) continue;
            matched = true;
            // Replacing in place keeps the first try's position: A failed, B succeeded, A
            // succeeded gives the second A, then B. A later success also replaces an earlier one.
            if (event->success) kept = event;
            break;
        }
        if (!matched) merged.push_back(event);
    }
    return merged;
}

bool ZKXAppEventsBatch::isEmpty() const {
    // The usage list is judged as sent: events without a session make no item.
    auto lists = eventLists();
    // items() refers to the object it walks, so the lists need a named local that outlives the
    // loop.
    for (const auto& [name, list] : lists.items()) {
        if (!list.empty()) return false;
    }
    return true;
}

nlohmann::json ZKXAppEventsBatch::eventLists() const {
    auto plays = nlohmann::json::array();
    // No null check is needed here, since mergedPlaybackEvents has already dropped null entries;
    // the lists below may still hold some.
    for (const auto& event : plays_) plays.push_back(event->jsonData());
    auto podcasts = nlohmann::json::array();
    for (const auto& event : podcasts_) {
        if (event) podcasts.push_back(event->jsonData());
    }
    auto songs = nlohmann::json::array();
    for (const auto& event : songs_) {
        if (event) songs.push_back(event->jsonData());
    }
    return {
        {"plays", std::move(plays)},
        {"podcasts", std::move(podcasts)},
        {"app_usage", ENTAppUsageEvent::jsonDataFromAppUsageEvents(usages_)},
        {"songs", std::move(songs)},
    };
}
