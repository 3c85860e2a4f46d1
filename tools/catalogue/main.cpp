// zkx-catalogue-build --schema FILE --seed FILE --settings FILE --out FILE
//                     [--deployment FILE]
//
// Builds the packaged catalogue database: the schema, then the seed (a
// catalogue answer of the service, "radios", with plain stream addresses)
// read as a stream and written through the same records and statements as
// the network update,
// the addresses stored in their scrambled form with the deployment's key
// (from --deployment, else the deployment settings beside the binaries).
// Then the search columns (radio.search_terms and the full-text table
// v_radio), the settings rows of the --settings file ({"locale": ...,
// "settings": {key: text}}), statistics for the query planner, and a compact
// file in rollback-journal mode. The output is written beside its final
// place and renamed into it. Exit code 0 on success, 1 on failure.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "ZKXDataProvider/Obfuscation.h"
#include "ZKXDataProvider/StringUtils.h"
#include "ZKXDataProvider/ZKXSettingsKeys.h"
#include "ZKXDataProvider/database/ZKXDatabaseQueue.h"
#include "ZKXDataProvider/update/ZKXCatalogueUpdate.h"
#include "ZKXDataProvider/update/ZKXCatalogueUpdateWriter.h"
#include "ZKXDataProvider/update/ZKXUpdateFieldReader.h"
#include "platform/config/DeploymentSettings.h"
#include "platform/process/CommandLineRun.h"
#include "platform/text/Text.h"

namespace fs = std::filesystem;

namespace {

int failWith(const std::string& message) {
    std::fprintf(stderr, "zkx-catalogue-build: %s\n", message.c_str());
    return 1;
}

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces every plain stream address of a station entry by its stored form.
void scrambleAddresses(nlohmann::json& radio, const ObfuscationKey& key) {
    if (!radio.is_object() || !radio.contains("streams") || !radio["streams"].is_array()) return;
    auto radioId = ZKXUpdateFieldReader::identifier(radio.value("id", nlohmann::json()));
    for (auto& stream : radio["streams"]) {
        if (!stream.is_object() || !stream.contains("stream_url") || !stream["stream_url"].is_string())
            continue;
        auto streamId = ZKXUpdateFieldReader::identifier(stream.value("id", nlohmann::json()));
        if (!radioId || !streamId) continue;
        stream["stream_url"] =
            Obfuscation::obfuscate(stream["stream_url"].get<std::string>(), *radioId, *streamId, key);
    }
}

// The folded words a station can be found by: its name, genres and cities.
constexpr const char* kSearchSources =
    "SELECT r.id AS id, r.name AS name, "
    "(SELECT group_concat(g.name, ' ') FROM radios_genres rg JOIN genre g ON g.id = rg.genre WHERE rg.radio "
    "= r.id) "
    "AS genres, "
    "(SELECT group_concat(c.name, ' ') FROM radios_cities rc JOIN city c ON c.id = rc.city WHERE rc.radio = "
    "r.id) "
    "AS cities FROM radio r WHERE r.id > ? ORDER BY r.id LIMIT 1000";

constexpr const char* kFullTextRows =
    "INSERT INTO v_radio(rowid, name, genres, cities, states, country) "
    "SELECT r.id, r.name, "
    "(SELECT group_concat(g.name, ' ') FROM radios_genres rg JOIN genre g ON g.id = rg.genre WHERE rg.radio "
    "= r.id), "
    "(SELECT group_concat(c.name, ' ') FROM radios_cities rc JOIN city c ON c.id = rc.city WHERE rc.radio = "
    "r.id), "
    "(SELECT group_concat(DISTINCT s.name) FROM radios_cities rc JOIN city c ON c.id = rc.city "
    "JOIN state s ON s.id = c.state WHERE rc.radio = r.id), "
    "(SELECT ct.name FROM country ct WHERE ct.id = r.country) FROM radio r";

// A thousand stations at a time, so that the words of every station are never held at once.
bool fillSearchColumns(ZKXDatabase& db) {
    std::int64_t after = std::numeric_limits<std::int64_t>::min();
    for (bool more = true; more;) {
        auto result = db.executeQuery(kSearchSources, {after});
        if (!result) return false;
        std::vector<std::pair<std::int64_t, std::string>> terms;
        while (result->next()) {
            auto row = result->resultDictionary();
            std::string text;
            for (const char* column : {"name", "genres", "cities"}) {
                if (auto part = ZKXRowValue::text(row, column)) text += (text.empty() ? "" : " ") + *part;
            }
            text = platform::asciiLowercased(StringUtils::removeAllAccents(text).value_or(""));
            terms.emplace_back(ZKXRowValue::integer(row, "id").value_or(0), text);
        }
        if (result->failed()) return false;
        result->close();
        for (const auto& [id, text] : terms) {
            if (!db.executeUpdate("UPDATE radio SET search_terms = ? WHERE id = ?", {text, id})) return false;
        }
        more = !terms.empty();
        if (more) after = terms.back().first;
    }
    return db.executeUpdate("DELETE FROM v_radio") && db.executeUpdate(kFullTextRows);
}

constexpr const char* kUsage =
    "usage: zkx-catalogue-build --schema FILE --seed FILE --settings FILE --out FILE [--deployment FILE]\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && platform::isHelpOption(argv[1])) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    fs::path schema, seed, settings, out, deployment;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--schema") {
            schema = argv[i + 1];
        } else if (option == "--seed") {
            seed = argv[i + 1];
        } else if (option == "--settings") {
            settings = argv[i + 1];
        } else if (option == "--out") {
            out = argv[i + 1];
        } else if (option == "--deployment") {
            deployment = argv[i + 1];
        } else {
            return failWith("unknown option " + option);
        }
    }
    if (schema.empty() || seed.empty() || settings.empty() || out.empty() || argc % 2 == 0) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    try {
        auto keySettings = deployment.empty()
                               ? platform::DeploymentSettings::value("stream_obfuscation")
                               : platform::DeploymentSettings::readFile(deployment)["stream_obfuscation"];
        auto key = ObfuscationKey::fromSettings(keySettings);
        if (!key) return failWith("no valid \"stream_obfuscation\" in the deployment settings");

        // The seed is read as a stream, a station at a time: its size does not matter.
        std::string why;
        auto answer = ZKXCatalogueAnswer::inFile(seed, &why);
        if (!answer) return failWith("the seed cannot be read: " + why);
        if (!ZKXCatalogueUpdate::isSuccess(*answer))
            return failWith("the seed is not a successful catalogue answer");
        auto catalogueSettings = nlohmann::json::parse(readText(settings));
        const std::string locale = catalogueSettings.value("locale", "");

        const fs::path temporary = fs::path(out.string() + ".building");
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(temporary.string() + suffix);
        fs::create_directories(fs::absolute(out).parent_path());
        {
            auto queue = ZKXDatabaseQueue::databaseQueueWithPath(temporary);
            if (!queue) return failWith("cannot create " + temporary.string());
            bool ok = true;
            std::string error;
            queue->inDatabase([&](ZKXDatabase& db) {
                ok = db.executeStatements(readText(schema));
                if (!ok) error = "schema: " + db.lastErrorMessage();
            });
            if (!ok) return failWith(error);

            const auto update = ZKXCatalogueUpdate::fromAnswer(
                std::move(*answer), [&key](nlohmann::json& radio) { scrambleAddresses(radio, *key); });
            if (!ZKXCatalogueUpdateWriter::writeAnswer(*queue, update, locale)) {
                return failWith("the seed could not be written");
            }
            ok = queue->inTransaction([&](ZKXDatabase& db, bool& rollback) {
                rollback = !fillSearchColumns(db);
                if (rollback) {
                    error = "search columns: " + db.lastErrorMessage();
                    return;
                }
                const auto rows = catalogueSettings.value("settings", nlohmann::json::object());
                for (const auto& [name, value] : rows.items()) {
                    std::string text = value.is_string() ? value.get<std::string>() : value.dump();
                    if (!db.executeUpdate(ZKXSettingsKeys::kSetSettingStatement, {name, text})) {
                        rollback = true;
                        error = "settings: " + db.lastErrorMessage();
                        return;
                    }
                }
            });
            if (!ok) return failWith(error);
            queue->inDatabase([&](ZKXDatabase& db) {
                ok = db.executeStatements("ANALYZE; PRAGMA journal_mode = DELETE; VACUUM;");
                if (!ok) error = "finishing: " + db.lastErrorMessage();
            });
            queue->close();
            if (!ok) return failWith(error);
        }
        fs::rename(temporary, out);
    } catch (const std::exception& e) {
        return failWith(e.what());
    }
    return 0;
}
