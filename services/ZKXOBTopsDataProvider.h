#pragma once
// The service's own charts (GET on the main API, ZKXAPIorbelinAPIManager.h): new songs, most played
// on radio, last year's top and local artists. Each request sends "country_code" (the given code, or
// "us" without one); the answer's "tops" are sorted by "position" (an entry without one counts as
// -1) and each entry with a non-empty "name" becomes a chart song (ENTMusic) marked with that code.
// An answer without "tops", or whose entries give no song, reaches the error block as the empty chart
// error (ZKXChartSongs.h); a failed request as the client's error; a cancelled one reports nothing.
//
// Threads: start requests from any thread; blocks are called on the main queue, at most once per
// request (a block passed empty is skipped). No state; the shared instance lives for the process.
// Throws what the web-service client throws when a request cannot be started.

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/entities/ENTMusic.h"
#include "platform/Error.h"
#include "platform/SharedInstance.h"

class ZKXOBTopsDataProvider {
public:
    using SongsBlock = std::function<void(const std::vector<std::shared_ptr<ENTMusic>>& songs)>;
    using ErrorBlock = std::function<void(const platform::Error& error)>;

    static constexpr const char* kDefaultCountry = "us";

    static std::shared_ptr<ZKXOBTopsDataProvider> sharedInstance();

    void getNewSongsTop(const std::optional<std::string>& countryCode, SongsBlock onCompletion,
                        ErrorBlock onError) const;
    void getMostPlayedOnRadio(const std::optional<std::string>& countryCode, SongsBlock onCompletion,
                              ErrorBlock onError) const;
    void getLastYearTop(const std::optional<std::string>& countryCode, SongsBlock onCompletion,
                        ErrorBlock onError) const;
    void getLocalArtistsTop(const std::optional<std::string>& countryCode, SongsBlock onCompletion,
                            ErrorBlock onError) const;

    // GET `path` with `parameters`; the songs are marked with `countryCode`.
    void getTop(const std::string& path, const std::string& countryCode, const nlohmann::json& parameters,
                SongsBlock onCompletion, ErrorBlock onError) const;

    // The song of one chart entry: "name", "artist_display_name", "artwork_url" (and its large form),
    // "song_id" ("collection_id" for an album), "preview_url", "store_url"; none without a name.
    static std::shared_ptr<ENTMusic> contentFromCalderwood(const nlohmann::json& entry, bool isAlbum,
                                                           const std::string& countryCode);

    using ScopedSharedInstanceForTesting = platform::SharedInstance<ZKXOBTopsDataProvider>::ScopedReplacement;

private:
    void getChart(const char* path, const std::optional<std::string>& countryCode, SongsBlock onCompletion,
                  ErrorBlock onError) const;
};
