/*
 * Asks the music store's search service for a single song, either by the text heard or by store
 * id, and turns the JSON answer into an ENTMusic. Both requests end in the same static parser,
 * which takes the country from its caller because it reads none from the answer. The answer
 * lambdas hold copies of the block and the country and no pointer to the engine.
 */
#include "services/ZKUMetaInfoEngine.h"

#include <utility>

#include "ZKXDataProvider/StringUtils.h"
#include "ZKXDataProvider/entities/ENTFormat.h"
#include "services/ZKUDeviceInfo.h"

using nlohmann::json;

std::shared_ptr<ZKUMetaInfoEngine> ZKUMetaInfoEngine::sharedInstance() {
    return platform::SharedInstance<ZKUMetaInfoEngine>::get(
        [] { return std::make_shared<ZKUMetaInfoEngine>(); });
}

void ZKUMetaInfoEngine::searchDataForCountryCode(const std::optional<std::string>& countryCode,
                                                 const std::optional<std::string>& text,
                                                 SongBlock onCompleted) const {
    // The request falls back to the default country, but the answer lambda keeps the code as
    // given: without a code the store is asked for "us" and the song found stays unmarked. One
    // result is enough, as the parser reads only the first.
    json parameters = {
        {"term", text.value_or("")},
        {"country", countryCode.value_or(kDefaultCountry)},
        {"media", "music"},
        {"entity", "musicTrack"},
        {"limit", "1"},
        {"at", affiliateToken()},
    };
    GET(
        "search", parameters,
        [countryCode, onCompleted](const std::optional<json>& answer) {
            // Calling an empty std::function throws, so the block is tested first; without one the
            // answer is not parsed at all.
            if (!onCompleted) return;
            onCompleted(answer ? musicContentFromItunesJSON(*answer, countryCode) : nullptr);
        },
        [onCompleted](const platform::Error&) {
            if (onCompleted) onCompleted(nullptr);
        });
}

void ZKUMetaInfoEngine::seachByIdAndCountryCode(std::int64_t songId,
                                                const std::optional<std::string>& countryCode,
                                                SongBlock onCompleted) const {
    // Settled before the request and captured, so the song carries the country that was asked for
    // even if the device's region changes meanwhile.
    const std::string country =
        countryCode.value_or(ZKUDeviceInfo::currentCountryCode().value_or(kDefaultCountry));
    GET(
        "lookup", json{{"id", std::to_string(songId)}, {"country", country}},
        [country, onCompleted](const std::optional<json>& answer) {
            auto found = answer ? musicContentFromItunesJSON(*answer, country) : nullptr;
            // An answer without results gives a blank song and not null, which lets the caller
            // tell it from a failed request.
            auto song = found ? ENTMusic::createFromTop(*found) : std::make_shared<ENTMusic>();
            song->setCountryCode(country);
            if (onCompleted) onCompleted(song);
        },
        [onCompleted](const platform::Error&) {
            if (onCompleted) onCompleted(nullptr);
        });
}

std::shared_ptr<ENTMusic> ZKUMetaInfoEngine::musicContentFromItunesJSON(
    const json& answer, const std::optional<std::string>& countryCode) {
    auto count = ENTDictionary::integer(answer, "resultCount");
    auto results = ENTDictionary::array(answer, "results");
    // Both parts must agree: a count of 1 with an empty list gives null, and so does a filled list
    // with a count of 0 or none. The emptiness test also protects front(), which is undefined on
    // an empty list.
    if (!count || *count <= 0 || !results || results->empty()) return nullptr;
    const json& result = results->front();
    auto song = std::make_shared<ENTMusic>();
    song->setItunesUrl(ENTDictionary::text(result, "trackViewUrl"));
    if (auto artwork = ENTDictionary::text(result, "artworkUrl100")) {
        std::string large = StringUtils::replacingOccurrences(*artwork, "100x100", "400x400");
        // The first setter needs the text intact, so the move into the second one has to come
        // last.
        song->setImageURL(large);
        song->setImageLargeURL(std::move(large));
    }
    song->setObjectID(ENTDictionary::integer(result, "trackId"));
    song->setSubTitle(ENTDictionary::text(result, "artistName"));
    song->setTitle(ENTDictionary::text(result, "trackName"));
    song->setStreamURL(ENTDictionary::text(result, "previewUrl"));
    if (countryCode) song->setCountryCode(countryCode);
    return song;
}
