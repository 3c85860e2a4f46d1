/*
 * Requests podcasts and episodes from the web service and builds ENTPodcast and ENTPodcastEpisode
 * objects from the JSON answers. The chart, the episodes and the single podcast go through the
 * provider's own API manager; the podcasts of a radio and the related podcasts share podcastList,
 * which uses the shared manager. Where an id is required, a missing one calls the error block
 * before the method returns and nothing is sent. An empty result is an error for the chart and the
 * episodes, but an ordinary empty list for podcastList.
 */
#include "services/ZKUPodcastsDataProvider.h"

#include <utility>

#include "ZKXDataProvider/StringUtils.h"
#include "ZKXDataProvider/ZKXConstraintManager.h"
#include "ZKXDataProvider/entities/ENTFormat.h"
#include "ZKXDataProvider/update/ZKXUpdateFieldReader.h"
#include "platform/Utils.h"
#include "platform/text/Text.h"
#include "services/InternetDateTime.h"
#include "services/ZKXChartSongs.h"

using nlohmann::json;

namespace {

// An identifier (a number or an all-digit text) under `key`; none for anything else.
std::optional<std::int64_t> identifierAt(const json& object, const char* key) {
    auto value = object.find(key);
    return value != object.end() ? ZKXUpdateFieldReader::identifier(*value) : std::nullopt;
}

// The objects of the array under `key` (other elements are skipped); none when there is no array.
std::vector<json> objectsAt(const std::optional<json>& answer, const char* key) {
    std::vector<json> objects;
    auto array = answer ? ENTDictionary::array(*answer, key) : std::nullopt;
    if (!array) return objects;
    // The array is a local copy, so its elements can be moved out without touching the answer.
    for (auto& element : *array) {
        if (element.is_object()) objects.push_back(std::move(element));
    }
    return objects;
}

}  // namespace

ZKUPodcastsDataProvider::ZKUPodcastsDataProvider()
    : apiManager_(std::make_shared<ZKXAPIorbelinAPIManager>()) {}

std::shared_ptr<ZKUPodcastsDataProvider> ZKUPodcastsDataProvider::sharedInstance() {
    return platform::SharedInstance<ZKUPodcastsDataProvider>::get(
        [] { return std::make_shared<ZKUPodcastsDataProvider>(); });
}

// Reported for a chart answer that yields no podcast, whether the list is missing, empty or
// without objects; a failed request passes on its own error instead.
platform::Error ZKUPodcastsDataProvider::noPodcastsError() {
    return Utils::errorWithDomain(kEmptyDataDomain, kNoPodcastsCode,
                                  "There are no Podcasts available for this country");
}

platform::Error ZKUPodcastsDataProvider::noEpisodesError() {
    return Utils::errorWithDomain(kEmptyDataDomain, kNoEpisodesCode,
                                  "There are no episodes available for this podcast");
}

// Loads the top podcasts of a country. Exactly one outcome is reported per answer: a non-empty
// list to onCompletion, or an error to onError. Either block may be empty.
void ZKUPodcastsDataProvider::podcastsForCountry(const std::optional<std::string>& countryCode,
                                                 PodcastsBlock onCompletion, ErrorBlock onError) const {
    // Only the request uses the lower-case code; the podcasts are marked with the code as given.
    // "FR" is sent as "fr" while the podcasts carry "FR", and without a code the default country
    // is requested but the podcasts carry none.
    const std::string requested = countryCode ? platform::asciiLowercased(*countryCode) : kDefaultCountry;
    apiManager_->engineWithPath(
        "podcasts/tops", ZKXorbelinAPIManager::GetData{json{{"country_code", requested}}},
        [countryCode, onCompletion, onError](const std::optional<json>& answer) {
            auto tops = answer ? ENTDictionary::array(*answer, "tops") : std::nullopt;
            std::vector<std::shared_ptr<ENTPodcast>> podcasts;
            if (tops) {
                // Sorted while still JSON, because the position is not copied into the podcasts:
                // afterwards the order of the list is all that is left of it.
                ZKXChartSongs::sortByPosition(*tops);
                for (const json& entry : *tops) {
                    // Entries that are not objects are skipped, so a list holding nothing else
                    // ends in the error below.
                    if (entry.is_object()) podcasts.push_back(podcastFromOrbelinAPI(entry, countryCode));
                }
            }
            if (podcasts.empty()) {
                if (onError) onError(noPodcastsError());
            } else if (onCompletion) {
                onCompletion(podcasts);
            }
        },
        [onError](const platform::Error& error) {
            if (onError) onError(error);
        });
}

void ZKUPodcastsDataProvider::episodesForPodcast(const std::shared_ptr<ENTPodcast>& podcast,
                                                 EpisodesBlock onCompletion, ErrorBlock onError) const {
    // A podcast without an id is treated like one without episodes, so the caller has a single
    // error to handle. The test also makes the dereference of the id below valid.
    if (!podcast || !podcast->objectID()) {
        if (onError) onError(noEpisodesError());
        return;
    }
    // The lambda holds the podcast by shared pointer, which keeps it alive until the answer
    // arrives, when it becomes the parent of each episode.
    apiManager_->engineWithPath(
        "podcasts/podcast-episodes",
        ZKXorbelinAPIManager::GetData{json{{"podcast_id", *podcast->objectID()}}},
        [podcast, onCompletion, onError](const std::optional<json>& answer) {
            std::vector<std::shared_ptr<ENTPodcastEpisode>> episodes;
            for (const json& object : objectsAt(answer, "episodes"))
                episodes.push_back(episodeInfoFromJSON(object, podcast));
            if (episodes.empty()) {
                if (onError) onError(noEpisodesError());
            } else if (onCompletion) {
                onCompletion(episodes);
            }
        },
        [onError](const platform::Error& error) {
            if (onError) onError(error);
        });
}

// Loads one podcast by its id. The error block gets an error only when the request itself failed;
// a missing id or an unusable answer gives std::nullopt, so callers must be ready for a call
// without details.
void ZKUPodcastsDataProvider::podcastById(std::optional<std::int64_t> podcastId, PodcastBlock onCompletion,
                                          MaybeErrorBlock onError) const {
    if (!podcastId) {
        if (onError) onError(std::nullopt);
        return;
    }
    apiManager_->engineWithPath(
        "podcasts/podcast-info", ZKXorbelinAPIManager::GetData{json{{"podcast_id", *podcastId}}},
        [onCompletion, onError](const std::optional<json>& answer) {
            auto podcast = answer ? ENTDictionary::object(*answer, "podcast") : std::nullopt;
            // The code must be present and 0: an absent "error_code" is an empty optional, which
            // does not equal 0, so such an answer goes to the error block even when it holds a
            // podcast.
            if (podcast && ENTDictionary::integer(*answer, "error_code") == 0) {
                if (onCompletion) onCompletion(podcastInfoFromJSON(*podcast));
            } else if (onError) {
                onError(std::nullopt);
            }
        },
        [onError](const platform::Error& error) {
            if (onError) onError(error);
        });
}

// Loads the podcasts that belong to a radio. The country is not sent; it only marks the podcasts
// that come back.
void ZKUPodcastsDataProvider::poscastsByRadios(std::optional<std::int64_t> radioId,
                                               const std::optional<std::string>& countryCode,
                                               PodcastsBlock onCompletion, MaybeErrorBlock onError) {
    if (!radioId) {
        if (onError) onError(std::nullopt);
        return;
    }
    podcastList(
        "radio-podcasts",
        json{{"radio_id", *radioId}, {"app_codename", ZKXConstraintManager::sharedInstance().appCodeName()}},
        countryCode, std::move(onCompletion), std::move(onError));
}

// Loads podcasts related to the given one, with the same rules as for a radio: the country only
// marks the results, and a missing id gives std::nullopt to the error block.
void ZKUPodcastsDataProvider::relatedPodcasts(std::optional<std::int64_t> podcastId,
                                              const std::optional<std::string>& countryCode,
                                              PodcastsBlock onCompletion, MaybeErrorBlock onError) {
    if (!podcastId) {
        if (onError) onError(std::nullopt);
        return;
    }
    podcastList("podcasts/related-podcasts", json{{"podcast_id", *podcastId}}, countryCode,
                std::move(onCompletion), std::move(onError));
}

// Shared by the two list requests, which differ only in path and parameters. The caller has
// checked its id by now, since the parameters are sent as they come.
void ZKUPodcastsDataProvider::podcastList(const std::string& path, json parameters,
                                          const std::optional<std::string>& countryCode,
                                          PodcastsBlock onCompletion, MaybeErrorBlock onError) {
    ZKXAPIorbelinAPIManager::sharedInstance()->engineWithPath(
        path, ZKXorbelinAPIManager::GetData{std::move(parameters)},
        [countryCode, onCompletion](const std::optional<json>& answer) {
            std::vector<std::shared_ptr<ENTPodcast>> podcasts;
            for (const json& object : objectsAt(answer, "podcasts"))
                podcasts.push_back(podcastFromOrbelinAPI(object, countryCode));
            // An empty list is passed on as a success, and so is an answer without a "podcasts"
            // array; unlike the chart, only a failed request reaches the error block here.
            if (onCompletion) onCompletion(podcasts);
        },
        [onError](const platform::Error& error) {
            if (onError) onError(error);
        });
}

// Reads the fields common to the podcast answers. It leaves the country unset, so podcastById
// delivers a podcast without one, while the list requests add it through podcastFromOrbelinAPI.
std::shared_ptr<ENTPodcast> ZKUPodcastsDataProvider::podcastInfoFromJSON(const json& object) {
    auto podcast = std::make_shared<ENTPodcast>();
    podcast->setTitle(ENTDictionary::text(object, "name"));
    // The address is rewritten to ask for a larger picture: a part "100x100" becomes "600x600".
    // Without artwork the image stays unset.
    if (auto artwork = ENTDictionary::text(object, "artwork_url"))
        podcast->setImageURL(StringUtils::replacingOccurrences(*artwork, "100x100", "600x600"));
    podcast->setSubTitle(ENTDictionary::text(object, "artist_name"));
    // Accepts a number or an all-digit text, so 42 and "42" give the same id. Anything else leaves
    // the podcast without an id, and episodesForPodcast then answers with its error.
    podcast->setObjectID(identifierAt(object, "podcast_id"));
    podcast->setPodcastDescription(ENTDictionary::text(object, "description"));
    return podcast;
}

std::shared_ptr<ENTPodcastEpisode> ZKUPodcastsDataProvider::episodeInfoFromJSON(
    const json& object, std::shared_ptr<ENTPodcast> podcast) {
    auto episode = std::make_shared<ENTPodcastEpisode>();
    episode->setObjectID(identifierAt(object, "id"));
    episode->setRanking(identifierAt(object, "rank"));
    episode->setTitle(ENTDictionary::text(object, "title"));
    episode->setStreamURL(ENTDictionary::text(object, "media_url"));
    episode->setReleaseDate(
        InternetDateTime::dateFromAllFormats(ENTDictionary::text(object, "publish_date")));
    // The episodes of one answer share this one podcast object and do not copy it, so a later
    // change to it shows in all of them.
    episode->setParentPodcast(std::move(podcast));
    return episode;
}

// Marks the podcast with the default country; the overload below takes the code from its caller,
// where none leaves the podcast unmarked.
std::shared_ptr<ENTPodcast> ZKUPodcastsDataProvider::podcastFromOrbelinAPI(const json& object) {
    return podcastFromOrbelinAPI(object, std::string(kDefaultCountry));
}

std::shared_ptr<ENTPodcast> ZKUPodcastsDataProvider::podcastFromOrbelinAPI(
    const json& object, const std::optional<std::string>& countryCode) {
    auto podcast = podcastInfoFromJSON(object);
    podcast->setCountry_code(countryCode);
    return podcast;
}
