#pragma once
// The podcast requests of the web service (GET on the main API, ZKXAPIorbelinAPIManager.h), read into
// podcasts (ENTPodcast) and episodes (ENTPodcastEpisode). Nothing is stored: every answer goes to the
// caller's blocks.
//
//   request                 path                         parameters                  answer
//   podcastsForCountry      "podcasts/tops"              "country_code"              "tops"
//   episodesForPodcast      "podcasts/podcast-episodes"  "podcast_id"                "episodes"
//   podcastById             "podcasts/podcast-info"      "podcast_id"                "error_code", "podcast"
//   poscastsByRadios        "radio-podcasts"             "radio_id", "app_codename"  "podcasts"
//   relatedPodcasts         "podcasts/related-podcasts"  "podcast_id"                "podcasts"
//
// Only the station's podcasts carry the application's code name. The three instance requests go
// through the provider's own main-API client, the two class requests through the shared one.
//
// The chart and the episodes tell an empty answer (the "EmptyData" errors 199 and 1999, whose codes
// the screens turn into their messages) from a failed request (the client's own error). One podcast
// and the two class requests report an empty or refused answer with a failure without an error.
//
// Threads: start requests from the main queue; blocks are called on the main queue, at most once per
// request (a block passed empty is skipped); a cancelled request reports nothing. The readers are
// pure functions. The shared instance lives for the process; tests replace it with
// ScopedSharedInstanceForTesting. Throws std::bad_alloc and what the web-service client throws when
// a request cannot be started.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/api/ZKXAPIorbelinAPIManager.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTPodcastEpisode.h"
#include "platform/Error.h"
#include "platform/SharedInstance.h"

class ZKUPodcastsDataProvider {
public:
    using PodcastsBlock = std::function<void(const std::vector<std::shared_ptr<ENTPodcast>>& podcasts)>;
    using EpisodesBlock =
        std::function<void(const std::vector<std::shared_ptr<ENTPodcastEpisode>>& episodes)>;
    using PodcastBlock = std::function<void(const std::shared_ptr<ENTPodcast>& podcast)>;
    using ErrorBlock = std::function<void(const platform::Error& error)>;
    // A failure that may come without an error object (an empty or refused answer).
    using MaybeErrorBlock = std::function<void(const std::optional<platform::Error>& error)>;

    static constexpr const char* kEmptyDataDomain = "EmptyData";
    static constexpr long kNoPodcastsCode = 199;
    static constexpr long kNoEpisodesCode = 1999;
    static constexpr const char* kDefaultCountry = "us";

    // Makes a main-API client of its own from the deployment settings in force.
    ZKUPodcastsDataProvider();

    static std::shared_ptr<ZKUPodcastsDataProvider> sharedInstance();

    const std::shared_ptr<ZKXAPIorbelinAPIManager>& apiManager() const { return apiManager_; }

    // The country's podcast chart in chart order ("position", smallest first; none counts as -1).
    // The request sends the code lower-cased, "us" without one; the podcasts carry the code as given
    // (none without one). No podcast: error 199.
    void podcastsForCountry(const std::optional<std::string>& countryCode, PodcastsBlock onCompletion,
                            ErrorBlock onError) const;
    // The podcast's episodes in the answer's order, each with `podcast` as its parent. A podcast
    // without id gets error 1999 and nothing is sent; an answer without episodes gives 1999 too.
    void episodesForPodcast(const std::shared_ptr<ENTPodcast>& podcast, EpisodesBlock onCompletion,
                            ErrorBlock onError) const;
    // One podcast (without country code); only an answer with "error_code" 0 and a "podcast" object
    // succeeds. No id: failure without error, nothing sent.
    void podcastById(std::optional<std::int64_t> podcastId, PodcastBlock onCompletion,
                     MaybeErrorBlock onError) const;

    // The station's podcasts, and the podcasts related to a podcast, each carrying `countryCode`;
    // the list may be empty. Elements that are not objects are skipped. No id: failure without
    // error, nothing sent.
    static void poscastsByRadios(std::optional<std::int64_t> radioId,
                                 const std::optional<std::string>& countryCode, PodcastsBlock onCompletion,
                                 MaybeErrorBlock onError);
    static void relatedPodcasts(std::optional<std::int64_t> podcastId,
                                const std::optional<std::string>& countryCode, PodcastsBlock onCompletion,
                                MaybeErrorBlock onError);

    // A podcast object of the service: "name", "artwork_url" (its "100x100" turned into "600x600"),
    // "artist_name", "podcast_id", "description"; no country code.
    static std::shared_ptr<ENTPodcast> podcastInfoFromJSON(const nlohmann::json& object);
    // An episode object: "id", "title", "media_url", "publish_date" (InternetDateTime.h), "rank".
    static std::shared_ptr<ENTPodcastEpisode> episodeInfoFromJSON(const nlohmann::json& object,
                                                                  std::shared_ptr<ENTPodcast> podcast);
    // A podcast object with `countryCode` ("us" for the first form); the home tabs' podcast entries.
    static std::shared_ptr<ENTPodcast> podcastFromOrbelinAPI(const nlohmann::json& object);
    static std::shared_ptr<ENTPodcast> podcastFromOrbelinAPI(const nlohmann::json& object,
                                                             const std::optional<std::string>& countryCode);

    // "EmptyData" 199 "There are no Podcasts available for this country".
    static platform::Error noPodcastsError();
    // "EmptyData" 1999 "There are no episodes available for this podcast".
    static platform::Error noEpisodesError();

    using ScopedSharedInstanceForTesting =
        platform::SharedInstance<ZKUPodcastsDataProvider>::ScopedReplacement;

private:
    static void podcastList(const std::string& path, nlohmann::json parameters,
                            const std::optional<std::string>& countryCode, PodcastsBlock onCompletion,
                            MaybeErrorBlock onError);

    std::shared_ptr<ZKXAPIorbelinAPIManager> apiManager_;
};
