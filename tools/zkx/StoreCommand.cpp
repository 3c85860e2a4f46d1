// zkx song TITLE [--country CC] [--store URL]
// zkx song --id ID [--country CC] [--store URL]
// zkx top COUNTRY [--genre N] [--limit N] [--store URL]
// zkx search TEXT [--host URL]
//
// The music store's song search and lookup and its top-songs feed, and the global search of the
// service (with its fallback to the catalogue), as the player screen, the charts and the search
// field use them. --store replaces the store's base address, --host the service's search host
// ("https://host[:port]"). Songs and results are printed one JSON line each.

#include <charconv>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "ZKXDataProvider/ZKXConstraintManager.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "platform/config/DeploymentSettings.h"
#include "platform/runloop/RunLoop.h"
#include "platform/storage/Paths.h"
#include "services/ZKUMetaInfoEngine.h"
#include "services/ZKUSearchManager.h"
#include "services/ZKXItunesTopsDataProvider.h"
#include "tools/zkx/Command.h"
#include "tools/zkx/ToolCodeName.h"

namespace {

using nlohmann::json;

// A missing text becomes JSON null rather than a dropped key, so a printed line keeps the same set
// of keys whatever the service left out.
json orNull(const std::optional<std::string>& text) {
    return text ? json(*text) : json();
}

json songLine(const ENTMusic& song) {
    return {{"title", orNull(song.title())},
            {"artist", orNull(song.subTitle())},
            {"id", song.objectID() ? json(*song.objectID()) : json()},
            {"preview_url", orNull(song.streamURL())},
            {"store_url", orNull(song.itunesUrl())},
            {"image_url", orNull(song.imageURL())},
            {"country", orNull(song.countryCode())}};
}

json errorFields(const platform::Error& error) {
    return {{"domain", error.domain}, {"code", error.code}, {"description", error.localizedDescription()}};
}

// Accepts a whole decimal number and nothing around it: "42" gives 42, while "42x" stops before
// the end and gives nullopt, as do an empty text, a leading space or plus sign, and a value too
// large for long long.
std::optional<long long> number(const std::string& text) {
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The deployment settings with `member` of the object `key` set to `value` when it is not empty.
json settingsWith(const char* key, const char* member, const std::string& value) {
    // Starts from the complete deployment file because the result replaces the settings as a
    // whole; only the one member is overridden and the rest keeps its values.
    json settings =
        platform::DeploymentSettings::readFile((platform::Paths::resources() / "deployment.json").string());
    if (!value.empty()) settings[key][member] = value;
    return settings;
}

// Looks up one song by title or by id and waits for the answer on the run loop. Options are taken
// out of args first, so what remains can be counted as positional arguments. Returns 0 with a
// song, 1 without one and 2 on wrong usage.
int runSong(zkx::Args args) {
    const std::string country = zkx::takeOption(args, "--country");
    const std::string idText = zkx::takeOption(args, "--id");
    // Must stay a named local: the replacement lasts as long as this object, and the request made
    // below runs under it until the function returns. Building it also removes --store from args,
    // so it has to come before the size check.
    platform::DeploymentSettings::ScopedReplacementForTesting deployment(
        settingsWith("music_store", "base_address", zkx::takeOption(args, "--store")));
    const auto id = idText.empty() ? std::nullopt : number(idText);
    // Without --id exactly one title must remain; with --id nothing may remain and the id must
    // parse. "--id 12 Hello" and "--id abc" therefore both end in the usage text.
    if (idText.empty() ? args.size() != 1 : (!args.empty() || !id)) {
        std::cerr << "usage: zkx song TITLE [--country CC] [--store URL]\n"
                     "       zkx song --id ID [--country CC] [--store URL]\n";
        return 2;
    }
    // Two levels of absence: an empty optional means the callback never ran, a null pointer inside
    // it means it ran without a song. Both end as "no song" below.
    std::optional<std::shared_ptr<ENTMusic>> found;
    // Holds a reference to a local of this function, which is valid because the run loop is run
    // from this same frame.
    auto done = [&found](const std::shared_ptr<ENTMusic>& song) {
        found = song;
        platform::RunLoop::stop();
    };
    const std::optional<std::string> countryCode = country.empty() ? std::nullopt : std::optional(country);
    auto engine = std::make_shared<ZKUMetaInfoEngine>();
    if (id) {
        engine->seachByIdAndCountryCode(*id, countryCode, done);
    } else {
        engine->searchDataForCountryCode(countryCode, args[0], done);
    }
    platform::RunLoop::run();
    if (!found || !*found) return zkx::fail("no song");
    zkx::emit(songLine(**found));
    return 0;
}

// Prints a country's chart, one line per song. An absent --genre reads as an empty text, which
// number() turns into nullopt, and the provider's suggestions genre is used instead.
int runTop(zkx::Args args) {
    const auto genre = number(zkx::takeOption(args, "--genre"));
    const std::string limitText = zkx::takeOption(args, "--limit");
    // Absent and malformed are kept apart: no --limit gives 10, "--limit abc" gives nullopt and is
    // refused below, as are 0 and 201.
    const auto limit = limitText.empty() ? std::optional(10LL) : number(limitText);
    platform::DeploymentSettings::ScopedReplacementForTesting deployment(
        settingsWith("music_store", "base_address", zkx::takeOption(args, "--store")));
    if (args.size() != 1 || !limit || *limit <= 0 || *limit > 200) {
        std::cerr << "usage: zkx top COUNTRY [--genre N] [--limit 1..200] [--store URL]\n";
        return 2;
    }
    // Stays empty on success, so a chart with no songs prints nothing and still exits with 0.
    std::optional<platform::Error> failure;
    auto store = std::make_shared<ZKXItunesTopsDataProvider>();
    store->kestarTopsForCountry(
        args[0], static_cast<int>(genre.value_or(ZKXItunesTopsDataProvider::kSuggestionsGenre)),
        static_cast<int>(*limit),
        [](const std::vector<std::shared_ptr<ENTMusic>>& songs) {
            for (const auto& song : songs) zkx::emit(songLine(*song));
            platform::RunLoop::stop();
        },
        [&failure](const platform::Error& error) {
            failure = error;
            platform::RunLoop::stop();
        });
    platform::RunLoop::run();
    return failure ? zkx::fail("no chart", errorFields(*failure)) : 0;
}

// Prints what the search manager reports and ends the run loop with its outcome.
class SearchPrinter : public ZKXSearchDelegate {
public:
    void requestDidFinish(const std::vector<std::shared_ptr<ENTStreamableObject>>& results,
                          const std::string&) override {
        for (const auto& item : results) {
            // The cast yields null for an object that is not an ENTRadio, so everything else in
            // the results is labelled a podcast.
            zkx::emit({{"kind", dynamic_cast<const ENTRadio*>(item.get()) ? "radio" : "podcast"},
                       {"id", item->objectID() ? json(*item->objectID()) : json()},
                       {"title", orNull(item->title())}});
        }
        platform::RunLoop::stop();
    }
    // Only records the error and stops the loop; runSearch reads it afterwards and turns it into
    // the message and exit code.
    void requestDidFinishWithError(const platform::Error& error) override {
        failure = error;
        platform::RunLoop::stop();
    }
    // Answers yes for any selector, since both outcomes above are implemented and either one has
    // to stop the loop.
    bool respondsToSelector(std::string_view) const override { return true; }

    std::optional<platform::Error> failure;
};

int runSearch(zkx::Args args) {
    // Installed before the shared database, constraint manager and search manager are used here,
    // so the search runs with the replaced host.
    platform::DeploymentSettings::ScopedReplacementForTesting deployment(
        settingsWith("web_service", "search_host", zkx::takeOption(args, "--host")));
    if (args.size() != 1 || !ZKUSearchManager::isSearchable(args[0])) {
        std::cerr << "usage: zkx search TEXT (two characters or more) [--host URL]\n";
        return 2;
    }
    // Checked before the request, so a database that cannot be opened ends the command with its
    // own message instead of entering the run loop.
    if (!ZKXDatabaseWrapper::sharedInstance().dataQueue())
        return zkx::fail("the working database does not open");
    auto codeName = std::make_shared<zkx::ToolCodeName>();
    ZKXConstraintManager::sharedInstance().setDelegate(codeName);
    // Kept in this frame as well as handed to the manager, because its failure is read after the
    // loop has ended.
    auto printer = std::make_shared<SearchPrinter>();
    auto manager = std::make_shared<ZKUSearchManager>(printer);
    manager->requestSearchWithStr(args[0]);
    platform::RunLoop::run();
    return printer->failure ? zkx::fail("nothing found", errorFields(*printer->failure)) : 0;
}

// These objects are constructed during static initialisation, which puts the three subcommands in
// the table that main() searches.
zkx::Registration song("song", "zkx song TITLE|--id ID [--country CC] [--store URL]", runSong);
zkx::Registration top("top", "zkx top COUNTRY [--genre N] [--limit N] [--store URL]", runTop);
zkx::Registration search("search", "zkx search TEXT [--host URL]", runSearch);

}  // namespace
