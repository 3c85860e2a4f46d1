#pragma once
// A country's top songs from the music store's top-songs feed (ZKXMusicStoreClient.h): the charts of
// the browsing screens and the song suggestions of the player screen. Each feed entry becomes a
// chart song kept with its chart's country (ENTMusic).
//
// Feed: GET "<country>/rss/topsongs/limit=<limit>/genre=<genre>/json"; the country is the given code
// in lower case when it is two ASCII letters, and "us" otherwise. An entry gives a song when it has
// a title, its "link" is a list of at least two links (store page first, preview second) and its
// "im:image", when it is a list, holds at least three images (the third is shown).
//
// A country whose chart comes back empty gets the "us" chart of the same genre (limit 50, the songs
// marked "us") instead, once per request; when that is empty too the error block gets the empty
// chart error (ZKXChartSongs.h). Requests that are in flight together do not affect one another.
//
// Threads: start requests from any thread; blocks are called on the main queue, at most once per
// request (a block passed empty is skipped). Make instances with std::make_shared (an answer keeps
// its provider alive for the retry). The shared instance lives for the process; tests replace it
// with ScopedSharedInstanceForTesting. Throws what ZKXMusicStoreClient::GET throws.

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/api/ZKXMusicStoreClient.h"
#include "ZKXDataProvider/entities/ENTMusic.h"
#include "platform/SharedInstance.h"

class ZKXItunesTopsDataProvider : public ZKXMusicStoreClient,
                                  public std::enable_shared_from_this<ZKXItunesTopsDataProvider> {
public:
    using SongsBlock = std::function<void(const std::vector<std::shared_ptr<ENTMusic>>& songs)>;
    using EmptyBlock = std::function<void()>;

    static constexpr int kSuggestionsGenre = 34;
    static constexpr const char* kRetryCountry = "us";
    static constexpr int kRetryLimit = 50;

    static std::shared_ptr<ZKXItunesTopsDataProvider> sharedInstance();

    // The country's top songs of a genre, in chart order, each marked with `countryCode` as given.
    void kestarTopsForCountry(const std::string& countryCode, int category, int limit,
                              SongsBlock onCompletion, ErrorBlock onError);

    // The country's top songs of genre 34 in random order; `onError` for an empty chart and for a
    // failed request alike. No retry.
    void suggestionsTopsForCountry(const std::string& countryCode, int limit, SongsBlock onCompletion,
                                   EmptyBlock onError);

    // The song of one feed entry, marked with `countryCode`; none for an entry that gives no song.
    static std::shared_ptr<ENTMusic> contentFromKestar(const nlohmann::json& entry,
                                                       const std::optional<std::string>& countryCode);

    // The feed's path for a country code, a limit and a genre.
    static std::string feedPath(const std::string& countryCode, int limit, int genre);

    using ScopedSharedInstanceForTesting =
        platform::SharedInstance<ZKXItunesTopsDataProvider>::ScopedReplacement;

private:
    enum class Attempt { First, Retry };

    void requestTops(const std::string& countryCode, int category, int limit, Attempt attempt,
                     SongsBlock onCompletion, ErrorBlock onError);
};
