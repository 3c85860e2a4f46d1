#include "ZKXDataProvider/update/ZKXCatalogueUpdateWriter.h"

#include "ZKXDataProvider/ZKXSettingsKeys.h"
#include "platform/Log.h"

namespace {

constexpr const char* kIn = " in (select value from json_each(?))";
constexpr const char* kMergeNameIndex = "INSERT INTO radio_name_search(radio_name_search) VALUES('optimize')";

template <class Record, class Id>
std::vector<std::int64_t> identifiersOf(const std::vector<std::shared_ptr<Record>>& records, Id id) {
    std::vector<std::int64_t> identifiers;
    identifiers.reserve(records.size());
    for (const auto& record : records) {
        if (auto value = id(*record)) identifiers.push_back(*value);
    }
    return identifiers;
}

std::vector<std::int64_t> radioIdentifiers(const std::vector<std::shared_ptr<DBRadio>>& radios) {
    return identifiersOf(radios, [](const DBRadio& r) { return r.objectID(); });
}

// Runs the statements that remove the stations' links; false at the first failure.
bool clearStationLinks(ZKXDatabase& db, const std::string& identifiers) {
    for (const char* table : {"radios_cities", "radios_genres", "stream"}) {
        if (!db.executeUpdate(std::string("delete from ") + table + " where radio" + kIn, {identifiers}))
            return false;
    }
    return true;
}

template <class Record>
bool insertAll(ZKXDatabase& db, const std::vector<std::shared_ptr<Record>>& records) {
    for (const auto& record : records) {
        if (!db.executeUpdate(Record::kInsertStatement, record->argsToInsertToDatabase())) return false;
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
            } else {
                const std::pair<const char*, std::vector<std::int64_t>> deletes[] = {
                    {"country",
                     identifiersOf(update.countries.deletes, [](const DBCountry& r) { return r.countryID; })},
                    {"state",
                     identifiersOf(update.states.deletes, [](const DBState& r) { return r.objectID; })},
                    {"city", identifiersOf(update.cities.deletes, [](const DBCity& r) { return r.cityID; })},
                    {"genre",
                     identifiersOf(update.genres.deletes, [](const DBGenre& r) { return r.genreID; })}};
                for (const auto& [table, identifiers] : deletes) {
                    if (identifiers.empty()) continue;
                    if (!db.executeUpdate(std::string("delete from ") + table + " where id" + kIn,
                                          {identifierList(identifiers)})) {
                        rollback = true;
                        return;
                    }
                }
            }
            platform::logDebug("DataBaseUpdate - insert countries");
            if (!insertAll(db, update.countries.inserts)) {
                rollback = true;
                return;
            }
            platform::logDebug("DataBaseUpdate - insert states");
            if (!insertAll(db, update.states.inserts)) {
                rollback = true;
                return;
            }
            platform::logDebug("DataBaseUpdate - insert cities");
            if (!insertAll(db, update.cities.inserts)) {
                rollback = true;
                return;
            }
            platform::logDebug("DataBaseUpdate - insert genres");
            rollback = !insertAll(db, update.genres.inserts);
        },
        failure);
}

bool ZKXCatalogueUpdateWriter::writeStations(ZKXDatabaseQueue& queue, const ZKXCatalogueUpdate& update,
                                             std::string* failure) {
    return queue.inTransaction(
        [&](ZKXDatabase& db, bool& rollback) {
            platform::logDebug("DataBaseUpdate - delete radios");
            if (!update.radios.deletes.empty()) {
                const std::string identifiers = identifierList(radioIdentifiers(update.radios.deletes));
                if (!clearStationLinks(db, identifiers) ||
                    !db.executeUpdate(std::string("delete from radio where id") + kIn, {identifiers})) {
                    rollback = true;
                    return;
                }
            }
            platform::logDebug("DataBaseUpdate - insert radios");
            if (update.radios.inserts.empty()) return;
            if (!clearStationLinks(db, identifierList(radioIdentifiers(update.radios.inserts)))) {
                rollback = true;
                return;
            }
            for (const auto& radio : update.radios.inserts) {
                const std::int64_t radioId = radio->objectID().value_or(0);
                bool ok = db.executeUpdate(DBRadio::kInsertStatement, radio->argsToInsertToDatabase());
                for (const auto& city : radio->dbcities) {
                    ok = ok && db.executeUpdate(DBCityRadio::kInsertStatement,
                                                city->argsToInsertToDatabaseWithRadioId(radioId));
                }
                for (const auto& genre : radio->dbgenres) {
                    ok = ok && db.executeUpdate(DBGenreRadio::kInsertStatement,
                                                genre->argsToInsertToDatabaseWithRadioId(radioId));
                }
                for (const auto& stream : radio->dbstreams) {
                    ok = ok && db.executeUpdate(DBStream::kInsertStatement,
                                                stream->argsToInsertToDatabaseWithRadioId(radioId));
                }
                if (!ok) {
                    rollback = true;
                    return;
                }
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
        const bool committed = queue.inTransaction(
            [&](ZKXDatabase& db, bool& rollback) {
                for (const auto& op : batch) {
                    if (!db.executeUpdate(DBGlobalOps::kUpdateStatement, op->argsToInsertToDatabase())) {
                        rollback = true;
                        return;
                    }
                }
            },
            &batchFailure);
        if (!committed && allCommitted && failure) *failure = batchFailure;
        allCommitted = committed && allCommitted;
    }
    platform::logDebug("DataBaseUpdate - GlobalOps - finish");
    return allCommitted;
}

bool ZKXCatalogueUpdateWriter::writeRadioLists(ZKXDatabaseQueue& queue, const ZKXCatalogueUpdate& update,
                                               const std::string& locale, std::string* failure) {
    bool committed = queue.inTransaction(
        [&](ZKXDatabase& db, bool& rollback) {
            bool ok = db.executeUpdate("delete from radio_list_detail") &&
                      db.executeUpdate("delete from radio_list") && insertAll(db, update.radioAppLists) &&
                      insertAll(db, update.radioAppListDetails);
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
    ok = writeGlobalOps(queue, {update.globalOps}) && ok;
    ok = writeRadioLists(queue, update, locale) && ok;
    return ok;
}
