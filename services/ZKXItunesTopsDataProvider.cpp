/*
 * Requests a top-songs feed and turns its JSON entries into song objects. Both public requests
 * build their address with feedPath and parse the answer through songsOfFeed, which calls
 * contentFromKestar per entry and leaves out those that give no song. They differ in what follows
 * an empty result: requestTops starts itself once more with the fallback country, while the
 * suggestions report it at once. An instance keeps no request state of its own here; what a
 * request needs travels in its captured blocks.
 */
#include "services/ZKXItunesTopsDataProvider.h"

#include <algorithm>
#include <random>
#include <utility>

#include "ZKXDataProvider/update/ZKXUpdateFieldReader.h"
#include "platform/text/Text.h"
#include "services/ZKXChartSongs.h"

namespace {

using nlohmann::json;

// The value reached from `value` through the object keys of `path`; nullptr when a step is missing.
const json* find(const json& value, std::initializer_list<const char*> path) {
    // The result points into the caller's value and is valid only as long as that lives. A key
    // that holds JSON null is found like any other, so callers check the type themselves.
    const json* current = &value;
    for (const char* key : path) {
        if (!current->is_object()) return nullptr;
        auto found = current->find(key);
        if (found == current->end()) return nullptr;
        current = &*found;
    }
    return current;
}

std::optional<std::string> textAt(const json& value, std::initializer_list<const char*> path) {
    const json* found = find(value, path);
    if (!found || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

// The songs of a feed answer, in feed order. A feed of a single entry may carry it as an object
// instead of a list of one.
std::vector<std::shared_ptr<ENTMusic>> songsOfFeed(const std::optional<json>& answer,
                                                   const std::optional<std::string>& countryCode) {
    std::vector<std::shared_ptr<ENTMusic>> songs;
    const json* entries = answer ? find(*answer, {"feed", "entry"}) : nullptr;
    if (!entries) return songs;
    // Declared outside the branch because entries may point at it until the loop below has
    // finished.
    json single;
    if (entries->is_object()) {
        single = json::array({*entries});
        entries = &single;
    }
    if (!entries->is_array()) return songs;
    for (const json& entry : *entries) {
        if (auto song = ZKXItunesTopsDataProvider::contentFromKestar(entry, countryCode)) {
            songs.push_back(std::move(song));
        }
    }
    return songs;
}

}  // namespace

std::shared_ptr<ZKXItunesTopsDataProvider> ZKXItunesTopsDataProvider::sharedInstance() {
    return platform::SharedInstance<ZKXItunesTopsDataProvider>::get(
        [] { return std::make_shared<ZKXItunesTopsDataProvider>(); });
}

// Takes the limit before the genre, while requestTops takes the category before the limit; both
// are int, so the compiler would not notice a swap. "GB", 50 and 34 give
// "gb/rss/topsongs/limit=50/genre=34/json".
std::string ZKXItunesTopsDataProvider::feedPath(const std::string& countryCode, int limit, int genre) {
    std::string country = platform::asciiLowercased(countryCode);
    // The size counts bytes, so a single two-byte UTF-8 letter passes the first test and is turned
    // away by the range test. "gbr" and an empty code fall back as well.
    const bool twoLetters = country.size() == 2 && std::all_of(country.begin(), country.end(),
                                                               [](char c) { return c >= 'a' && c <= 'z'; });
    if (!twoLetters) country = kRetryCountry;
    return country + "/rss/topsongs/limit=" + std::to_string(limit) + "/genre=" + std::to_string(genre) +
           "/json";
}

std::shared_ptr<ENTMusic> ZKXItunesTopsDataProvider::contentFromKestar(
    const json& entry, const std::optional<std::string>& countryCode) {
    auto song = std::make_shared<ENTMusic>();
    song->setTitle(textAt(entry, {"title", "label"}));
    // The title is the only text that must be present and not empty; a missing artist leaves the
    // subtitle unset and the song is kept.
    if (!song->title() || song->title()->empty()) return nullptr;
    song->setSubTitle(textAt(entry, {"im:artist", "label"}));
    song->setCountryCode(countryCode);

    const json* images = find(entry, {"im:image"});
    if (images && images->is_array()) {
        // Index 2 is read below, so a shorter list drops the whole song. Without any list the song
        // stays, with an empty image address; a third image lacking a text label leaves the
        // address unset.
        if (images->size() < 3) return nullptr;
        auto image = textAt((*images)[2], {"label"});
        song->setImageURL(image ? std::optional(ZKXChartSongs::largeImageURL(*image)) : std::nullopt);
    } else {
        song->setImageURL("");
    }

    // The identifier is optional: an entry without one still gives a song.
    if (const json* id = find(entry, {"id", "attributes", "im:id"})) {
        song->setObjectID(ZKXUpdateFieldReader::identifier(*id));
    }

    const json* links = find(entry, {"link"});
    // A lone link given as an object fails the array test, so that entry is dropped too. With two
    // links present, an address missing from either one is left unset and the song is kept.
    if (!links || !links->is_array() || links->size() < 2) return nullptr;
    song->setItunesUrl(textAt((*links)[0], {"attributes", "href"}));
    song->setStreamURL(textAt((*links)[1], {"attributes", "href"}));
    return song;
}

void ZKXItunesTopsDataProvider::kestarTopsForCountry(const std::string& countryCode, int category, int limit,
                                                     SongsBlock onCompletion, ErrorBlock onError) {
    requestTops(countryCode, category, limit, Attempt::First, std::move(onCompletion), std::move(onError));
}

void ZKXItunesTopsDataProvider::requestTops(const std::string& countryCode, int category, int limit,
                                            Attempt attempt, SongsBlock onCompletion, ErrorBlock onError) {
    // The captured self needs a shared_ptr owner, as shared_from_this throws std::bad_weak_ptr
    // without one. The attempt is captured per request, so the answer block knows whether a retry
    // is still open.
    GET(
        feedPath(countryCode, limit, category), nullptr,
        [self = shared_from_this(), countryCode, category, attempt, onCompletion,
         onError](const std::optional<json>& answer) {
            auto songs = songsOfFeed(answer, countryCode);
            if (!songs.empty()) {
                if (onCompletion) onCompletion(songs);
            } else if (attempt == Attempt::First) {
                // Passing Attempt::Retry ends the chain: "fr" with limit 100 comes back empty,
                // "us" with limit 50 is asked, and a second empty chart goes to onError. An empty
                // first answer for "us" is asked again in the same way.
                self->requestTops(kRetryCountry, category, kRetryLimit, Attempt::Retry, onCompletion,
                                  onError);
            } else if (onError) {
                onError(ZKXChartSongs::emptyChartError());
            }
        },
        [onError](const platform::Error& error) {
            // A failed request is reported straight away, on the first attempt too; only an answer
            // without songs leads to the retry.
            if (onError) onError(error);
        });
}

void ZKXItunesTopsDataProvider::suggestionsTopsForCountry(const std::string& countryCode, int limit,
                                                          SongsBlock onCompletion, EmptyBlock onError) {
    // No self is captured, because the answer block starts no second request and uses only its own
    // copies.
    GET(
        feedPath(countryCode, limit, kSuggestionsGenre), nullptr,
        [countryCode, onCompletion, onError](const std::optional<json>& answer) {
            auto songs = songsOfFeed(answer, countryCode);
            if (songs.empty()) {
                if (onError) onError();
                return;
            }
            // Every order equally likely.
            std::shuffle(songs.begin(), songs.end(), std::mt19937(std::random_device()()));
            if (onCompletion) onCompletion(songs);
        },
        [onError](const platform::Error&) {
            if (onError) onError();
        });
}
