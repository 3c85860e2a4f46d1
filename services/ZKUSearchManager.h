#pragma once
// The global search: while the user types, the text goes, after a pause of 0.5 s, to the service's
// search host (ZKXSearchOrbelinAPIManager.h); the results become the catalogue's own stations and
// new podcasts and go to the delegate (ZKXSearchDelegate.h). When the service fails, the local
// catalogue is searched by name instead (ZKXDataProvider::SQLSearchByTerms).
//
// Request: POST "search" with "app_codename", "search_terms" (the text as typed), "country_code"
// (the user's country, lower case) and "locale". Answer: "search_results", a list of items whose
// "type" is "radio" (its "id" becomes the catalogue's visible station of that id, or nothing) or
// "podcast" ("name", "artwork_url" with its size "100x100" turned into "600x600", "artist_name",
// "id"); other items are ignored. On a device in China podcasts are left out and only stations of
// the catalogue's China stay, from the service and from the local search alike.
//
// Each text starts a new search and supersedes the one before: the pending pause and the running
// request are cancelled, and an answer of an earlier search (service or local) is dropped, so the
// delegate only ever hears of the latest text. A text of one character reports the start and sends
// nothing; an empty text reports searchStrIsEmpty.
//
// Threads: main queue only; requests start and are cancelled there, and every delegate call is made
// there. The delegate is held weakly. The shared instance lives for the process; tests replace it
// with ScopedSharedInstanceForTesting. Throws std::bad_alloc; a request that cannot start counts as
// a failed one.

#include <chrono>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/api/ZKXDataTask.h"
#include "ZKXDataProvider/api/ZKXSearchOrbelinAPIManager.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "platform/SharedInstance.h"
#include "platform/WeakDelegate.h"
#include "platform/runloop/Cancelable.h"
#include "services/ZKXSearchDelegate.h"

class ZKUSearchManager : public std::enable_shared_from_this<ZKUSearchManager> {
public:
    static constexpr std::chrono::milliseconds kTypingPause{500};
    // Texts shorter than this (in characters) are not sent.
    static constexpr std::size_t kMinimumSearchLength = 2;
    // Whether `text` is long enough to be sent to the service.
    static bool isSearchable(const std::string& text);

    // Makes its own search-host client from the deployment settings in force.
    ZKUSearchManager();
    explicit ZKUSearchManager(std::weak_ptr<ZKXSearchDelegate> delegate);
    ~ZKUSearchManager();
    ZKUSearchManager(const ZKUSearchManager&) = delete;
    ZKUSearchManager& operator=(const ZKUSearchManager&) = delete;

    static std::shared_ptr<ZKUSearchManager> sharedInstance();

    void setDelegate(std::weak_ptr<ZKXSearchDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ZKXSearchDelegate> delegate() const { return delegate_.lock(); }
    const std::shared_ptr<ZKXSearchOrbelinAPIManager>& apiManager() const { return apiManager_; }

    // Nothing without a text; a given delegate becomes the delegate; then the search of the text.
    void requestSearchWithStr(const std::optional<std::string>& text,
                              std::shared_ptr<ZKXSearchDelegate> delegate);
    // Supersedes the search before, tells the delegate, and searches the text after the pause.
    void requestSearchWithStr(const std::optional<std::string>& text);
    // Sends the search for `text` now (superseding a running request) and reports its outcome.
    void requestSearchWithStr_aux(const std::string& text);

    // The items of a search answer, in order, with the China rule applied.
    static std::vector<std::shared_ptr<ENTStreamableObject>> parserObjects(const nlohmann::json& answer);
    static std::shared_ptr<ENTRadio> radioFromDic(const nlohmann::json& item);
    static std::shared_ptr<ENTPodcast> podcastFromDic(const nlohmann::json& item);

    using ScopedSharedInstanceForTesting = platform::SharedInstance<ZKUSearchManager>::ScopedReplacement;

private:
    void setup();
    void cancelRunningSearch();
    // The local catalogue's answer for `text` after the service failed with `error`.
    void searchLocally(const std::string& text, const platform::Error& error);
    void reportResults(const std::vector<std::shared_ptr<ENTStreamableObject>>& results,
                       const std::string& text);

    platform::WeakDelegate<ZKXSearchDelegate> delegate_;
    std::shared_ptr<ZKXSearchOrbelinAPIManager> apiManager_;
    std::shared_ptr<ZKXDataTask> dataTask_;
    platform::Cancelable pendingSearch_;
    // Counts the texts; an answer carries the count of its text and is dropped once a later one came.
    std::uint64_t generation_ = 0;
};
