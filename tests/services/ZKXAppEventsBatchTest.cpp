/*
 * Checks how ZKXAppEventsBatch turns stored events into the lists of one upload. Playback events
 * are merged on the way, so several tries of a stream can give a single entry, while an upload
 * with four empty lists counts as empty. The first test looks at the merge alone through the
 * static mergedPlaybackEvents(); the second builds whole batches and compares eventLists() with
 * JSON, mostly made by the event types themselves.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "services/ZKXAppEventsBatch.h"

namespace {

using nlohmann::json;

// Builds one stream try. The merge test passes short texts such as "A" as the start date, which is
// not part of the merge key and so serves as a label showing which try survived.
std::shared_ptr<ENTAppPlaybackEvent> play(std::int64_t radio, std::int64_t stream, const char* endDate,
                                          bool success, const char* startDate = "2020-01-01T10:00:00+0000") {
    auto event = std::make_shared<ENTAppPlaybackEvent>();
    event->radio = radio;
    event->stream = stream;
    event->startDate = startDate;
    event->playDate = startDate;
    event->endDate = endDate;
    event->success = success;
    return event;
}

std::shared_ptr<ENTAppUsageEvent> usage(std::optional<std::string> session, const char* date, bool startUp) {
    auto event = std::make_shared<ENTAppUsageEvent>();
    event->sessionId = std::move(session);
    event->date = date;
    event->startUp = startUp;
    return event;
}

TEST(ZKXAppEventsBatch, StreamTriesMergeByRadioStreamAndEndDate) {
    const char* end = "2020-01-01T10:05:00+0000";
    const char* later = "2020-01-01T10:06:00+0000";
    auto failedThenOk = std::vector{play(1, 7, end, false, "A"), play(1, 7, end, true, "B")};
    auto okThenFailed = std::vector{play(1, 7, end, true, "A"), play(1, 7, end, false, "B")};
    // Between two successes the later one wins, so order matters here, whereas a success beats a
    // failure in either order.
    auto twoOk = std::vector{play(1, 7, end, true, "A"), play(1, 7, end, true, "B")};
    auto otherStream = std::vector{play(1, 7, end, false, "A"), play(1, 8, end, true, "B")};
    auto otherRadio = std::vector{play(1, 7, end, false, "A"), play(2, 7, end, true, "B")};
    auto otherEnd = std::vector{play(1, 7, end, false, "A"), play(1, 7, later, true, "B")};
    // The third try has the key of the first and replaces it where it stood: A, B, C becomes C, B
    // rather than B, C.
    auto interleaved =
        std::vector{play(1, 7, end, false, "A"), play(2, 3, end, false, "B"), play(1, 7, end, true, "C")};
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<ENTAppPlaybackEvent>> events;
        std::vector<std::string> keptStarts;  // start dates of the merged tries, in order
    };
    const Case cases[] = {
        {"failed then successful try: one, the successful", failedThenOk, {"B"}},
        {"successful then failed: the failed is dropped", okThenFailed, {"A"}},
        {"two successful: the later replaces", twoOk, {"B"}},
        {"other stream", otherStream, {"A", "B"}},
        {"other radio", otherRadio, {"A", "B"}},
        {"other end date", otherEnd, {"A", "B"}},
        {"replacement keeps the first one's place", interleaved, {"C", "B"}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> starts;
        // The check covers order as well as content, since starts is a vector.
        for (const auto& event : ZKXAppEventsBatch::mergedPlaybackEvents(c.events)) {
            starts.push_back(event->startDate.value_or("?"));
        }
        EXPECT_EQ(starts, c.keptStarts);
    }
}

TEST(ZKXAppEventsBatch, ListsOfTheUploadAndWhetherAnythingIsSent) {
    const char* end = "2020-01-01T10:05:00+0000";
    ZKXAppEventsBatch empty({}, {}, {}, {});
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.eventLists(),
              json::parse(R"({"plays": [], "podcasts": [], "app_usage": [], "songs": []})"));

    // Usage events without a session make no item, so they send nothing.
    ZKXAppEventsBatch sessionless({}, {}, {usage(std::nullopt, end, false)}, {});
    EXPECT_TRUE(sessionless.isEmpty());

    // A session left open by an earlier run: a start row and an end row with an empty date.
    ZKXAppEventsBatch leftover({}, {},
                               {usage("S1", "2020-01-01T09:00:00+0000", false), usage("S1", "", true)}, {});
    EXPECT_FALSE(leftover.isEmpty());
    // The expected value comes from the event type's own converter, so this checks that the batch
    // passes its usage rows on whole, not what the JSON looks like.
    EXPECT_EQ(leftover.eventLists()["app_usage"],
              ENTAppUsageEvent::jsonDataFromAppUsageEvents(
                  {usage("S1", "2020-01-01T09:00:00+0000", false), usage("S1", "", true)}));

    auto failed = play(4, 9, end, false);
    auto ok = play(4, 9, end, true);
    ZKXAppEventsBatch plays({failed, ok}, {}, {}, {});
    EXPECT_FALSE(plays.isEmpty());
    // The tries differ only in success, so the list holds one entry, which shows that a batch
    // applies the merge itself and callers can pass unmerged events.
    EXPECT_EQ(plays.eventLists()["plays"], json::array({ok->jsonData()}));

    auto song = std::make_shared<ENTAppSongEvent>();
    song->radio = 4;
    song->song = 11;
    ZKXAppEventsBatch songs({}, {}, {}, {song});
    EXPECT_FALSE(songs.isEmpty());
    EXPECT_EQ(songs.eventLists()["songs"], json::array({song->jsonData()}));

    auto podcast = std::make_shared<ENTAppPodcastEvent>();
    podcast->podcastId = 5;
    ZKXAppEventsBatch podcasts({}, {podcast}, {}, {});
    EXPECT_FALSE(podcasts.isEmpty());
    EXPECT_EQ(podcasts.eventLists()["podcasts"], json::array({podcast->jsonData()}));
}

}  // namespace
