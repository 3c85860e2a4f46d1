// zkx db init | zkx db sql "QUERY" | zkx db search "TEXT" | zkx db streams ID
// | zkx db near LAT LON [LIMIT]
//
// The catalogue database of the current home (ZKX_HOME or the XDG folders):
//   init    creates the working copy from the packaged catalogue, or replaces
//           it when the packaged version differs, and says which it did;
//   sql     runs one statement with the custom SQL functions registered and
//           prints one JSON object per row;
//   search  the local search by name, one station per line;
//   streams a station's stream addresses, unscrambled, in rank order, one
//           per line;
//   near    the stations nearest a position (at most LIMIT, 100 by
//           default), one per line.

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "ZKXDataProvider/Obfuscation.h"
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/ZKXDatabaseWrapper.h"
#include "ZKXDataProvider/ZKXSettingsKeys.h"
#include "platform/Paths.h"
#include "tools/zkx/Command.h"

namespace {

constexpr const char* kUsage =
    "zkx db init | zkx db sql \"QUERY\" | zkx db search \"TEXT\" | zkx db streams ID | zkx db near LAT LON "
    "[LIMIT]";

nlohmann::json jsonOf(const ZKXDatabaseValue& value) {
    return std::visit(
        [](const auto& v) -> nlohmann::json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, ZKXDatabaseNull>) {
                return nullptr;
            } else if constexpr (std::is_same_v<T, ZKXDatabaseBlob>) {
                return Obfuscation::base64Encode(
                    std::string_view(reinterpret_cast<const char*>(v.data()), v.size()));
            } else {
                return v;
            }
        },
        value);
}

std::string workingVersion(ZKXDatabaseWrapper& wrapper) {
    auto rows = wrapper.executeQueryWithFormat("SELECT value FROM settings WHERE key = ?",
                                               {std::string(ZKXSettingsKeys::kDatabaseVersion)});
    return rows.empty() ? "" : ZKXRowValue::text(rows.front(), "value").value_or("");
}

int runInit() {
    const bool existed = ZKXDatabaseWrapper::databaseFileExist();
    const auto bundle = ZKXDatabaseWrapper::bundleDatabaseFilePath();
    if (!existed && !bundle) {
        return zkx::fail("no packaged catalogue", {{"resources", platform::Paths::resources().string()}});
    }
    const bool sameVersion = existed && ZKXDatabaseWrapper::bundleDBVersionEqualsToLibraryDBVersion();
    auto& wrapper = ZKXDatabaseWrapper::sharedInstance();
    if (!wrapper.dataQueue()) return zkx::fail("the working database does not open");
    std::string journal;
    auto rows = wrapper.executeQuery("PRAGMA journal_mode");
    if (!rows.empty()) journal = ZKXRowValue::text(rows.front(), "journal_mode").value_or("");
    zkx::emit({{"event", "db_init"},
               {"action", !existed      ? "copied"
                          : sameVersion ? "kept"
                                        : "replaced"},
               {"path", ZKXDatabaseWrapper::databaseFilePath().string()},
               {"packaged", bundle ? nlohmann::json(bundle->string()) : nlohmann::json()},
               {"version", workingVersion(wrapper)},
               {"journal_mode", journal}});
    return 0;
}

int runSql(const std::string& sql) {
    auto queue = ZKXDatabaseWrapper::sharedInstance().dataQueue();
    if (!queue) return zkx::fail("the working database does not open");
    std::string error;
    long rows = 0;
    queue->inDatabase([&](ZKXDatabase& db) {
        auto result = db.executeQuery(sql);
        if (!result) {
            error = db.lastErrorMessage();
            return;
        }
        while (result->next()) {
            nlohmann::json object = nlohmann::json::object();
            for (const auto& [name, value] : result->resultDictionary()) object[name] = jsonOf(value);
            zkx::emit(object);
            ++rows;
        }
        if (result->failed()) error = db.lastErrorMessage();
    });
    if (!error.empty()) return zkx::fail(error, {{"sql", sql}});
    return 0;
}

int runSearch(const std::string& text) {
    if (!ZKXDatabaseWrapper::sharedInstance().dataQueue())
        return zkx::fail("the working database does not open");
    for (const auto& radio : ZKXDataProvider::SQLSearchByTerms(text)) {
        zkx::emit({{"id", radio->objectID() ? nlohmann::json(*radio->objectID()) : nlohmann::json()},
                   {"name", radio->title() ? nlohmann::json(*radio->title()) : nlohmann::json()},
                   {"ord", radio->ord() ? nlohmann::json(*radio->ord()) : nlohmann::json()}});
    }
    return 0;
}

template <class Number>
std::optional<Number> numberOf(const std::string& text) {
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

nlohmann::json orNull(const auto& value) {
    return value ? nlohmann::json(*value) : nlohmann::json();
}

int runStreams(const std::string& id) {
    auto radio = numberOf<std::int64_t>(id);
    if (!radio) return zkx::fail("the station identifier is not an integer", {{"id", id}});
    if (!ZKXDatabaseWrapper::sharedInstance().dataQueue())
        return zkx::fail("the working database does not open");
    for (const auto& stream : ZKXDataProvider::allStreamsOfRadio(*radio)) {
        zkx::emit({{"id", orNull(stream->identifier)},
                   {"url", orNull(stream->streamURL)},
                   {"quality", orNull(stream->quality)},
                   {"rank", orNull(stream->rank)}});
    }
    return 0;
}

int runNear(const zkx::Args& args) {
    auto latitude = numberOf<double>(args[1]);
    auto longitude = numberOf<double>(args[2]);
    auto limit = args.size() == 4 ? numberOf<std::int64_t>(args[3]) : std::optional<std::int64_t>(100);
    if (!latitude || !longitude || !std::isfinite(*latitude) || !std::isfinite(*longitude))
        return zkx::fail("LAT and LON must be decimal degrees");
    if (!limit || *limit < 0) return zkx::fail("LIMIT must be a non-negative integer");
    if (!ZKXDatabaseWrapper::sharedInstance().dataQueue())
        return zkx::fail("the working database does not open");
    for (const auto& radio : ZKXDataProvider::allNearRadios(*latitude, *longitude, *limit)) {
        zkx::emit({{"id", orNull(radio->objectID())},
                   {"name", orNull(radio->title())},
                   {"ord", orNull(radio->ord())},
                   {"country", orNull(radio->countryID())}});
    }
    return 0;
}

int runDb(zkx::Args args) {
    if (args.size() == 1 && args[0] == "init") return runInit();
    if (args.size() == 2 && args[0] == "sql") return runSql(args[1]);
    if (args.size() == 2 && args[0] == "search") return runSearch(args[1]);
    if (args.size() == 2 && args[0] == "streams") return runStreams(args[1]);
    if ((args.size() == 3 || args.size() == 4) && args[0] == "near") return runNear(args);
    return zkx::fail(std::string("usage: ") + kUsage);
}

zkx::Registration reg("db", kUsage, runDb);

}  // namespace
