/*
 * Fetches the service's charts and hands each one back as a list of songs. The four chart getters
 * differ only in their path: they go through getChart, which settles the country, to getTop, which
 * sends the request and then sorts, converts and delivers the entries. contentFromCalderwood turns
 * one entry into a song or drops it. No state is shared between requests, because the country code
 * and the blocks travel inside the closures of the request itself.
 */
#include "services/ZKXOBTopsDataProvider.h"

#include <utility>

#include "ZKXDataProvider/api/ZKXAPIorbelinAPIManager.h"
#include "ZKXDataProvider/entities/ENTFormat.h"
#include "ZKXDataProvider/update/ZKXUpdateFieldReader.h"
#include "services/ZKXChartSongs.h"

using nlohmann::json;

std::shared_ptr<ZKXOBTopsDataProvider> ZKXOBTopsDataProvider::sharedInstance() {
    return platform::SharedInstance<ZKXOBTopsDataProvider>::get(
        [] { return std::make_shared<ZKXOBTopsDataProvider>(); });
}

void ZKXOBTopsDataProvider::getNewSongsTop(const std::optional<std::string>& countryCode,
                                           SongsBlock onCompletion, ErrorBlock onError) const {
    getChart("charts/new-songs", countryCode, std::move(onCompletion), std::move(onError));
}

void ZKXOBTopsDataProvider::getMostPlayedOnRadio(const std::optional<std::string>& countryCode,
                                                 SongsBlock onCompletion, ErrorBlock onError) const {
    getChart("charts/most-played-on-radio", countryCode, std::move(onCompletion), std::move(onError));
}

void ZKXOBTopsDataProvider::getLastYearTop(const std::optional<std::string>& countryCode,
                                           SongsBlock onCompletion, ErrorBlock onError) const {
    getChart("charts/last-year-top", countryCode, std::move(onCompletion), std::move(onError));
}

void ZKXOBTopsDataProvider::getLocalArtistsTop(const std::optional<std::string>& countryCode,
                                               SongsBlock onCompletion, ErrorBlock onError) const {
    getChart("charts/local-artists-top", countryCode, std::move(onCompletion), std::move(onError));
}

void ZKXOBTopsDataProvider::getChart(const char* path, const std::optional<std::string>& countryCode,
                                     SongsBlock onCompletion, ErrorBlock onError) const {
    // Resolved once, so that the code sent to the service and the one marked on the songs are the
    // same. Only a missing code becomes "us"; a code given as an empty string is sent as it is.
    const std::string code = countryCode.value_or(kDefaultCountry);
    getTop(path, code, json{{"country_code", code}}, std::move(onCompletion), std::move(onError));
}

void ZKXOBTopsDataProvider::getTop(const std::string& path, const std::string& countryCode,
                                   const json& parameters, SongsBlock onCompletion,
                                   ErrorBlock onError) const {
    ZKXAPIorbelinAPIManager::sharedInstance()->engineWithPath(
        path, ZKXorbelinAPIManager::GetData{parameters},
        [countryCode, onCompletion, onError](const std::optional<json>& answer) {
            // A missing answer and one without the array both leave `tops` empty and end as the
            // empty chart error below.
            auto tops = answer ? ENTDictionary::array(*answer, "tops") : std::nullopt;
            std::vector<std::shared_ptr<ENTMusic>> songs;
            if (tops) {
                // Sorted before the conversion, since a finished song no longer carries its
                // position.
                ZKXChartSongs::sortByPosition(*tops);
                for (const json& entry : *tops) {
                    if (auto song = contentFromCalderwood(entry, false, countryCode))
                        songs.push_back(std::move(song));
                }
            }
            // An empty list never reaches onCompletion, so a receiver can count on at least one
            // song.
            if (songs.empty()) {
                if (onError) onError(ZKXChartSongs::emptyChartError());
            } else if (onCompletion) {
                onCompletion(songs);
            }
        },
        [onError](const platform::Error& error) {
            if (onError) onError(error);
        });
}

std::shared_ptr<ENTMusic> ZKXOBTopsDataProvider::contentFromCalderwood(const json& entry, bool isAlbum,
                                                                       const std::string& countryCode) {
    auto name = ENTDictionary::text(entry, "name");
    if (!name || name->empty()) return nullptr;
    auto song = std::make_shared<ENTMusic>();
    song->setTitle(std::move(name));
    song->setSubTitle(ENTDictionary::text(entry, "artist_display_name"));
    auto artwork = ENTDictionary::text(entry, "artwork_url");
    // The large address is derived before the next line moves `artwork` away; swapped, it would be
    // built from a moved-from string.
    if (artwork) song->setImageLargeURL(ZKXChartSongs::largeImageURL(*artwork));
    song->setImageURL(std::move(artwork));
    // getTop passes false and so reads "song_id". An entry without the key still gives a song,
    // only with no identifier set here.
    auto id = entry.find(isAlbum ? "collection_id" : "song_id");
    if (id != entry.end()) song->setObjectID(ZKXUpdateFieldReader::identifier(*id));
    song->setStreamURL(ENTDictionary::text(entry, "preview_url"));
    song->setItunesUrl(ENTDictionary::text(entry, "store_url"));
    song->setCountryCode(countryCode);
    return song;
}
