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
#include <optional>
#include <string>

#include "ZKXDataProvider/Obfuscation.h"
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/ZKXSettingsKeys.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"
#include "platform/storage/Paths.h"
#include "tools/zkx/Command.h"

namespace {

constexpr const char* kDbUsage =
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

// The version text of the working database; none (with `error`) when it cannot be read.
std::optional<std::string> workingVersion(ZKXDatabaseWrapper& wrapper, std::string& error) {
    ZKXDatabaseWrapper::FailureCapture failures;
    auto rows = wrapper.executeQueryWithFormat("SELECT value FROM settings WHERE key = ?",
                                               {std::string(ZKXSettingsKeys::kDatabaseVersion)});
    if (failures.firstFailure()) {
        error = *failures.firstFailure();
        return std::nullopt;
    }
    return rows.empty() ? "" : ZKXRowValue::text(rows.front(), "value").value_or("");
}

const char* actionName(ZKXDatabaseWrapper::Preparation::Action action) {
    switch (action) {
        case ZKXDatabaseWrapper::Preparation::Action::Copied:
            return "copied";
        case ZKXDatabaseWrapper::Preparation::Action::Replaced:
            return "replaced";
        default:
            return "kept";
    }
}

int runInit() {
    const auto bundle = ZKXDatabaseWrapper::bundleDatabaseFilePath();
    if (!ZKXDatabaseWrapper::databaseFileExist() && !bundle) {
        return zkx::fail("no packaged catalogue", {{"resources", platform::Paths::resources().string()}});
    }
    auto& wrapper = ZKXDatabaseWrapper::sharedInstance();
    const std::string path = ZKXDatabaseWrapper::databaseFilePath().string();
    const auto& preparation = wrapper.preparation();
    if (preparation.action == ZKXDatabaseWrapper::Preparation::Action::Failed)
        return zkx::fail(preparation.error, {{"path", path}});
    if (!wrapper.dataQueue()) return zkx::fail("the working database does not open", {{"path", path}});
    std::string error;
    const auto version = workingVersion(wrapper, error);
    if (!version) return zkx::fail("the working database cannot be read: " + error, {{"path", path}});
    std::string journal;
    auto rows = wrapper.executeQuery("PRAGMA journal_mode");
    if (!rows.empty()) journal = ZKXRowValue::text(rows.front(), "journal_mode").value_or("");
    nlohmann::json line = {
        {"event", "db_init"},  {"action", actionName(preparation.action)},
        {"path", path},        {"packaged", bundle ? nlohmann::json(bundle->string()) : nlohmann::json()},
        {"version", *version}, {"journal_mode", journal}};
    // The old working file could not be read whole: it stays beside the new one for a repair.
    if (preparation.keptAside) line["kept_aside"] = preparation.keptAside->string();
    zkx::emit(line);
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

// One line per entity that `query` answers, or one error line when one of its
// statements failed: a damaged file or one that cannot be written to (a
// read-only file system) must not read as "nothing found".
int printEach(const auto& query, const auto& line) {
    if (!ZKXDatabaseWrapper::sharedInstance().dataQueue())
        return zkx::fail("the working database does not open");
    ZKXDatabaseWrapper::FailureCapture failures;
    const auto entities = query();
    if (failures.firstFailure())
        return zkx::fail("the working database cannot be read: " + *failures.firstFailure());
    for (const auto& entity : entities) zkx::emit(line(*entity));
    return 0;
}

nlohmann::json radioLine(const ENTRadio& radio) {
    return {{"id", orNull(radio.objectID())}, {"name", orNull(radio.title())}, {"ord", orNull(radio.ord())}};
}

int runDbSearch(const std::string& text) {
    return printEach([&] { return ZKXDataProvider::SQLSearchByTerms(text); }, radioLine);
}

int runStreams(const std::string& id) {
    auto radio = numberOf<std::int64_t>(id);
    if (!radio) return zkx::fail("the station identifier is not an integer", {{"id", id}});
    return printEach([&] { return ZKXDataProvider::allStreamsOfRadio(*radio); },
                     [](const auto& stream) {
                         return nlohmann::json{{"id", orNull(stream.identifier)},
                                               {"url", orNull(stream.streamURL)},
                                               {"quality", orNull(stream.quality)},
                                               {"rank", orNull(stream.rank)}};
                     });
}

int runNear(const zkx::Args& args) {
    auto latitude = numberOf<double>(args[1]);
    auto longitude = numberOf<double>(args[2]);
    auto limit = args.size() == 4 ? numberOf<std::int64_t>(args[3]) : std::optional<std::int64_t>(100);
    // from_chars takes neither "inf" nor "nan" as a finite number, but the ranges refuse them too.
    if (!latitude || !(*latitude >= -90 && *latitude <= 90))
        return zkx::fail("LAT must be decimal degrees from -90 to 90", {{"lat", args[1]}});
    if (!longitude || !(*longitude >= -180 && *longitude <= 180))
        return zkx::fail("LON must be decimal degrees from -180 to 180", {{"lon", args[2]}});
    if (!limit || *limit < 0) return zkx::fail("LIMIT must be a non-negative integer");
    return printEach([&] { return ZKXDataProvider::allNearRadios(*latitude, *longitude, *limit); },
                     [](const ENTRadio& radio) {
                         nlohmann::json line = radioLine(radio);
                         line["country"] = orNull(radio.countryID());
                         return line;
                     });
}

int runDb(zkx::Args args) {
    if (args.size() == 1 && args[0] == "init") return runInit();
    if (args.size() == 2 && args[0] == "sql") return runSql(args[1]);
    if (args.size() == 2 && args[0] == "search") return runDbSearch(args[1]);
    if (args.size() == 2 && args[0] == "streams") return runStreams(args[1]);
    if ((args.size() == 3 || args.size() == 4) && args[0] == "near") return runNear(args);
    return zkx::fail(std::string("usage: ") + kDbUsage);
}

zkx::Registration dbRegistration("db", kDbUsage, runDb);

}  // namespace
