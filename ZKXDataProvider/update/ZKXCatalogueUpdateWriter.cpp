#include "ZKXDataProvider/update/ZKXCatalogueUpdateWriter.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "ZKXDataProvider/ZKXSearchStatements.h"
#include "ZKXDataProvider/ZKXSettingsKeys.h"
#include "platform/Log.h"

namespace {

constexpr const char* kIn = " in (select value from json_each(?))";
constexpr const char* kMergeNameIndex = "INSERT INTO radio_name_search(radio_name_search) VALUES('optimize')";
// Identifiers bound at once to one statement.
constexpr std::size_t kIdentifiersAtOnce = 1000;

// Identifiers gathered as records come and run through `statements` a few hundred at a time (as
// one JSON array text), so that no list of them grows with the answer.
class IdentifierBatches {
public:
    explicit IdentifierBatches(std::function<bool(const std::string& identifiers)> statements)
        : statements_(std::move(statements)) {}

    // False when a batch's statements failed.
    bool add(const std::optional<std::int64_t>& identifier) {
        if (identifier) identifiers_.push_back(*identifier);
        return identifiers_.size() < kIdentifiersAtOnce || flush();
    }
    bool flush() {
        if (identifiers_.empty()) return true;
        const bool ok = statements_(ZKXCatalogueUpdateWriter::identifierList(identifiers_));
        identifiers_.clear();
        return ok;
    }

private:
    std::function<bool(const std::string& identifiers)> statements_;
    std::vector<std::int64_t> identifiers_;
};

// Runs the statements that remove the stations' links; false at the first failure.
bool clearStationLinks(ZKXDatabase& db, const std::string& identifiers) {
    for (const char* table : {"radios_cities", "radios_genres", "stream"}) {
        if (!db.executeUpdate(std::string("delete from ") + table + " where radio" + kIn, {identifiers}))
            return false;
    }
    return true;
}

// Removes the records of a kind whose entries are not enabled, from `table` by `id`.
template <class Record, class Id>
bool deleteDisabled(ZKXDatabase& db, const ZKXCatalogueUpdate& update, const char* table, Id id) {
    IdentifierBatches deletes([&](const std::string& identifiers) {
        return db.executeUpdate(std::string("delete from ") + table + " where id" + kIn, {identifiers});
    });
    return update.forEach<Record>([&](const std::shared_ptr<Record>& record, bool enabled) {
        return enabled || deletes.add(id(*record));
    }) && deletes.flush();
}

// Inserts the records of a kind whose entries are enabled (every record of the kinds without).
template <class Record>
bool insertEnabled(ZKXDatabase& db, const ZKXCatalogueUpdate& update) {
    return update.forEach<Record>([&db](const std::shared_ptr<Record>& record, bool enabled) {
        return !enabled || db.executeUpdate(Record::kInsertStatement, record->argsToInsertToDatabase());
    });
}

bool insertStation(ZKXDatabase& db, const DBRadio& radio) {
    const std::int64_t radioId = radio.objectID().value_or(0);
    bool ok = db.executeUpdate(DBRadio::kInsertStatement, radio.argsToInsertToDatabase());
    for (const auto& city : radio.dbcities) {
        ok = ok && db.executeUpdate(DBCityRadio::kInsertStatement,
                                    city->argsToInsertToDatabaseWithRadioId(radioId));
    }
    for (const auto& genre : radio.dbgenres) {
        ok = ok && db.executeUpdate(DBGenreRadio::kInsertStatement,
                                    genre->argsToInsertToDatabaseWithRadioId(radioId));
    }
    for (const auto& stream : radio.dbstreams) {
        ok = ok &&
             db.executeUpdate(DBStream::kInsertStatement, stream->argsToInsertToDatabaseWithRadioId(radioId));
    }
    return ok;
}

// Drops the indexes of the station tables and the triggers of the stations, which keep the name
// index in step with them, and answers the statements that make them again; none when one could
// not be dropped.
std::optional<std::vector<std::string>> dropStationIndexes(ZKXDatabase& db) {
    struct Dropped {
        std::string type, name, sql;
    };
    std::vector<Dropped> dropped;
    auto found = db.executeQuery(
        "select type, name, sql from sqlite_master where sql is not null and (type = 'index' and tbl_name in "
        "('radio', 'radios_cities', 'radios_genres', 'stream') or type = 'trigger' and tbl_name = 'radio')");
    if (!found) return std::nullopt;
    while (found->next()) {
        dropped.push_back({*found->stringForColumn("type"), *found->stringForColumn("name"),
                           *found->stringForColumn("sql")});
    }
    if (found->failed()) return std::nullopt;
    found->close();
    std::vector<std::string> creations;
    for (const auto& [type, name, sql] : dropped) {
        if (!db.executeUpdate("drop " + type + " " + ZKXDatabase::quotedIdentifier(name)))
            return std::nullopt;
        creations.push_back(sql);
    }
    return creations;
}

// Inserts the enabled stations. For a whole catalogue the indexes of the station tables, and the
// name index, are made again after the inserts: one sort of the finished rows instead of every row
// put in its place in each index. Row by row, each station also wrote a segment of its own into
// the name index, which the index then kept merging.
bool insertStations(ZKXDatabase& db, const ZKXCatalogueUpdate& update) {
    std::vector<std::string> creations;
    if (update.isFull) {
        auto dropped = dropStationIndexes(db);
        if (!dropped) return false;
        creations = std::move(*dropped);
    }
    if (!update.forEach<DBRadio>([&](const std::shared_ptr<DBRadio>& radio, bool enabled) {
            return !enabled || insertStation(db, *radio);
        }))
        return false;
    if (!update.isFull) return true;
    return db.executeStatements(ZKXSearchStatements::kRefillNameSearch) &&
           std::all_of(creations.begin(), creations.end(),
                       [&db](const std::string& sql) { return db.executeUpdate(sql); });
}

bool writeGlobalOpsBatch(ZKXDatabase& db, const ZKXCatalogueUpdateWriter::GlobalOpsBatch& batch) {
    for (const auto& op : batch) {
        if (!db.executeUpdate(DBGlobalOps::kUpdateStatement, op->argsToInsertToDatabase())) return false;
    }
    return true;
}

}  // namespace

std::string ZKXCatalogueUpdateWriter::identifierList(const std::vector<std::int64_t>& identifiers) {
    std::string text = "[";
    for (std::size_t i = 0; i < identifiers.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(identifiers[i]);
    }
    return text + "]";
}

bool ZKXCatalogueUpdateWriter::writeReferenceData(ZKXDatabaseQueue& queue, const ZKXCatalogueUpdate& update,
                                                  std::string* failure) {
    return queue.inTransaction(
        [&](ZKXDatabase& db, bool& rollback) {
            platform::logDebug("DataBaseUpdate - init");
            platform::logDebug("DataBaseUpdate - deletes");
            if (update.isFull) {
                for (const char* sql :
                     {"delete from country", "delete from state", "delete from city", "delete from genre"}) {
                    if (!db.executeUpdate(sql)) {
                        rollback = true;
                        return;
                    }
                }
            } else if (!deleteDisabled<DBCountry>(db, update, "country",
                                                  [](const DBCountry& r) { return r.countryID; }) ||
                       !deleteDisabled<DBState>(db, update, "state",
                                                [](const DBState& r) { return r.objectID; }) ||
                       !deleteDisabled<DBCity>(db, update, "city",
                                               [](const DBCity& r) { return r.cityID; }) ||
                       !deleteDisabled<DBGenre>(db, update, "genre",
                                                [](const DBGenre& r) { return r.genreID; })) {
                rollback = true;
                return;
            }
            platform::logDebug("DataBaseUpdate - insert countries");
            if (!insertEnabled<DBCountry>(db, update)) {
                rollback = true;
                return;
            }
            platform::logDebug("DataBaseUpdate - insert states");
            if (!insertEnabled<DBState>(db, update)) {
                rollback = true;
                return;
            }
            platform::logDebug("DataBaseUpdate - insert cities");
            if (!insertEnabled<DBCity>(db, update)) {
                rollback = true;
                return;
            }
            platform::logDebug("DataBaseUpdate - insert genres");
            rollback = !insertEnabled<DBGenre>(db, update);
        },
        failure);
}

bool ZKXCatalogueUpdateWriter::writeStations(ZKXDatabaseQueue& queue, const ZKXCatalogueUpdate& update,
                                             std::string* failure) {
    return queue.inTransaction(
        [&](ZKXDatabase& db, bool& rollback) {
            platform::logDebug("DataBaseUpdate - delete radios");
            // One walk of the answer's stations, before any is inserted: the disabled ones go with
            // their links, and every inserted station's links go, as when one station comes twice
            // its links are those of both entries. Deletes commute, so their batches may mix.
            IdentifierBatches deletes([&db](const std::string& identifiers) {
                return clearStationLinks(db, identifiers) &&
                       db.executeUpdate(std::string("delete from radio where id") + kIn, {identifiers});
            });
            IdentifierBatches clears(
                [&db](const std::string& identifiers) { return clearStationLinks(db, identifiers); });
            if (!update.forEach<DBRadio>([&](const std::shared_ptr<DBRadio>& radio, bool enabled) {
                    return (enabled ? clears : deletes).add(radio->objectID());
                }) ||
                !deletes.flush() || !clears.flush()) {
                rollback = true;
                return;
            }
            platform::logDebug("DataBaseUpdate - insert radios");
            if (update.radios.inserted == 0) return;
            if (!insertStations(db, update)) {
                rollback = true;
                return;
            }
            // Each write of stations leaves a segment in the trigram index of the names, which a
            // search then reads for every trigram of its text: merged into one, a long text's
            // search reads a few times less.
            rollback = !db.executeUpdate(kMergeNameIndex);
        },
        failure);
}

bool ZKXCatalogueUpdateWriter::writeGlobalOps(ZKXDatabaseQueue& queue,
                                              const std::vector<GlobalOpsBatch>& batches,
                                              std::string* failure) {
    platform::logDebug("DataBaseUpdate - GlobalOps - Init");
    bool allCommitted = true;
    for (const auto& batch : batches) {
        std::string batchFailure;
        const bool committed = writeGlobalOpsBatch(queue, batch, &batchFailure);
        if (!committed && allCommitted && failure) *failure = batchFailure;
        allCommitted = committed && allCommitted;
    }
    platform::logDebug("DataBaseUpdate - GlobalOps - finish");
    return allCommitted;
}

bool ZKXCatalogueUpdateWriter::writeGlobalOpsBatch(ZKXDatabaseQueue& queue, const GlobalOpsBatch& batch,
                                                   std::string* failure) {
    return queue.inTransaction(
        [&](ZKXDatabase& db, bool& rollback) { rollback = !::writeGlobalOpsBatch(db, batch); }, failure);
}

bool ZKXCatalogueUpdateWriter::writeRadioLists(ZKXDatabaseQueue& queue, const ZKXCatalogueUpdate& update,
                                               const std::string& locale, std::string* failure) {
    bool committed = queue.inTransaction(
        [&](ZKXDatabase& db, bool& rollback) {
            bool ok = db.executeUpdate("delete from radio_list_detail") &&
                      db.executeUpdate("delete from radio_list") &&
                      insertEnabled<DBRadioAppList>(db, update) &&
                      insertEnabled<DBRadioAppListDetail>(db, update);
            if (ok && update.timestamp) {
                ok = db.executeUpdate(ZKXSettingsKeys::kSetSettingStatement,
                                      {ZKXSettingsKeys::kServerTimestamp, *update.timestamp});
            }
            ok = ok && db.executeUpdate(ZKXSettingsKeys::kSetSettingStatement,
                                        {ZKXSettingsKeys::kCurrentLocale, locale});
            rollback = !ok;
        },
        failure);
    if (committed) platform::logDebug("DataBaseUpdate - Finished");
    return committed;
}

bool ZKXCatalogueUpdateWriter::writeAnswer(ZKXDatabaseQueue& queue, const ZKXCatalogueUpdate& update,
                                           const std::string& locale) {
    bool ok = writeReferenceData(queue, update);
    ok = writeStations(queue, update) && ok;
    // The global changes as one batch, unchanged or not.
    platform::logDebug("DataBaseUpdate - GlobalOps - Init");
    ok = queue.inTransaction([&](ZKXDatabase& db, bool& rollback) {
        rollback = !update.forEach<DBGlobalOps>([&db](const std::shared_ptr<DBGlobalOps>& op, bool) {
            return db.executeUpdate(DBGlobalOps::kUpdateStatement, op->argsToInsertToDatabase());
        });
    }) && ok;
    platform::logDebug("DataBaseUpdate - GlobalOps - finish");
    ok = writeRadioLists(queue, update, locale) && ok;
    return ok;
}
