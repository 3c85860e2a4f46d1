#pragma once
// Song details from the music store's search service (ZKXMusicStoreClient.h): the song matching the
// title heard in a stream, and a song by its store id.
//
//   search  GET "search": "term" (the text, empty when none), "country" (the code, "us" when none),
//           "media" "music", "entity" "musicTrack", "limit" "1", "at" (the affiliate token)
//   lookup  GET "lookup": "id" (decimal), "country" (the code; else the device's region; else "us")
// Each parameter is percent-encoded once, so a title arrives at the store as it was heard.
//
// Answer: when "resultCount" is above 0 and "results" is a non-empty list, its first result gives a
// new song (ENTMusic): "trackViewUrl" the store page, "artworkUrl100" both images (size "100x100"
// turned into "400x400"), "trackId" the id, "artistName" the artist, "trackName" the title,
// "previewUrl" the preview. A missing key leaves its field unset.
//
// Threads: start requests from any thread (the player screen uses the main one); completions run on
// the main queue, once per request. The shared instance lives for the process; tests replace it with
// ScopedSharedInstanceForTesting. Throws what ZKXMusicStoreClient::GET throws.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "ZKXDataProvider/api/ZKXMusicStoreClient.h"
#include "ZKXDataProvider/entities/ENTMusic.h"
#include "platform/SharedInstance.h"

class ZKUMetaInfoEngine : public ZKXMusicStoreClient {
public:
    // The song, or none.
    using SongBlock = std::function<void(const std::shared_ptr<ENTMusic>& song)>;

    static constexpr const char* kDefaultCountry = "us";

    static std::shared_ptr<ZKUMetaInfoEngine> sharedInstance();

    // The first song the store finds for `text` in the country, marked with `countryCode` as given;
    // none when it finds nothing or the request fails. `onCompleted` may be empty.
    void searchDataForCountryCode(const std::optional<std::string>& countryCode,
                                  const std::optional<std::string>& text, SongBlock onCompleted) const;

    // The song of a store id as a fresh song marked with the country asked for. An answer without
    // results gives a song with no title that carries only the country; a failed request gives none.
    void seachByIdAndCountryCode(std::int64_t songId, const std::optional<std::string>& countryCode,
                                 SongBlock onCompleted) const;

    // The song of a store answer, marked with `countryCode` when one is given; none without results.
    static std::shared_ptr<ENTMusic> musicContentFromItunesJSON(
        const nlohmann::json& answer, const std::optional<std::string>& countryCode);

    using ScopedSharedInstanceForTesting = platform::SharedInstance<ZKUMetaInfoEngine>::ScopedReplacement;
};
