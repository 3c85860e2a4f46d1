#pragma once
// The statistics events of one upload to the statistics service, and the request parameters they
// make: "plays" (stream tries, merged), "podcasts", "app_usage" (one item per session) and "songs".
//
// Stream tries are merged before they are sent: a try equal to one already kept (same radio, stream
// and end-date text, ENTAppPlaybackEvent::isEqual) replaces it when it succeeded and is dropped when
// it failed, so a failed and then successful try of the same stream makes one "plays" item.
//
// A plain value: thread-safe to read; use from one thread while it changes. Throws std::bad_alloc.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "ZKXDataProvider/entities/ENTAppPlaybackEvent.h"
#include "ZKXDataProvider/entities/ENTAppPodcastEvent.h"
#include "ZKXDataProvider/entities/ENTAppSongEvent.h"
#include "ZKXDataProvider/entities/ENTAppUsageEvent.h"

class ZKXAppEventsBatch {
public:
    // The events as read from the database; the stream tries are merged here.
    ZKXAppEventsBatch(const std::vector<std::shared_ptr<ENTAppPlaybackEvent>>& playbackEvents,
                      std::vector<std::shared_ptr<ENTAppPodcastEvent>> podcastEvents,
                      std::vector<std::shared_ptr<ENTAppUsageEvent>> usageEvents,
                      std::vector<std::shared_ptr<ENTAppSongEvent>> songEvents);

    static std::vector<std::shared_ptr<ENTAppPlaybackEvent>> mergedPlaybackEvents(
        const std::vector<std::shared_ptr<ENTAppPlaybackEvent>>& events);

    const std::vector<std::shared_ptr<ENTAppPlaybackEvent>>& plays() const { return plays_; }

    // Whether all four lists of the upload are empty: then nothing is sent.
    bool isEmpty() const;

    // The four lists, as the upload's body holds them.
    nlohmann::json eventLists() const;

private:
    std::vector<std::shared_ptr<ENTAppPlaybackEvent>> plays_;
    std::vector<std::shared_ptr<ENTAppPodcastEvent>> podcasts_;
    std::vector<std::shared_ptr<ENTAppUsageEvent>> usages_;
    std::vector<std::shared_ptr<ENTAppSongEvent>> songs_;
};
