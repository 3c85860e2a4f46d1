#pragma once
// One listening of a podcast episode (table app_podcast_events); it also
// adds up its own listening time while the episode plays.
//
// Threads: as every entity (ENTBase.h). Nothing throws apart from allocation
// failure.

#include <chrono>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

#include "ZKXDataProvider/ZKXDateFormatter.h"
#include "ZKXDataProvider/database/ZKXDatabaseRow.h"
#include "ZKXDataProvider/entities/ENTBase.h"
#include "platform/runloop/Clock.h"

class ENTAppPodcastEvent : public ENTBase {
public:
    std::optional<std::int64_t> podcastId;
    std::optional<std::int64_t> episodePodcastId;
    // When the episode was requested.
    std::optional<ZKXDate> connectingDate;
    // When audio first started.
    std::optional<ZKXDate> startDate;
    // Whole seconds listened so far.
    std::int64_t timePlayed = 0;
    bool success = false;
    // Whole seconds since 1970 at which the running stretch began; 0 while
    // not playing. Neither stored nor uploaded.
    std::int64_t startTimestamp = 0;

    std::string className() const override { return "ENTAppPodcastEvent"; }

    // Audio started: records the first start, and begins a stretch unless
    // one is running.
    void didStartPlaying(ZKXDate now = platform::Clock::current()->wallNow());
    // Audio paused (or loads, buffers, fails, ends): adds the running
    // stretch to timePlayed; nothing when none runs.
    void didPausePlaying(ZKXDate now = platform::Clock::current()->wallNow());

    // Columns "podcast", "episode", "start_date" (parsed, the connecting
    // date), "play_date" (parsed, the start), "time_played", "success". None
    // for no row.
    static std::shared_ptr<ENTAppPodcastEvent> createAppPodcastEventFromDB(const ZKXDatabaseRow* row);
    static std::vector<std::shared_ptr<ENTAppPodcastEvent>> createAppPodcastEventsFromDB(
        const ZKXDatabaseRows& rows);

    // The upload item: "podcast_id", "episode_id", "connecting_date",
    // "start_date" (date texts) when set; always "time_played", "success".
    nlohmann::json jsonData() const;
};
