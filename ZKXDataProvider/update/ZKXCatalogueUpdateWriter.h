#pragma once
// Writes one catalogue answer (ZKXCatalogueUpdate) into the catalogue tables,
// in the update's fixed series of transactions on the database queue, each
// committed or rolled back on its own:
//   1. writeReferenceData: countries, states, cities, genres (all four
//      cleared first for a full answer, else the delete lists removed);
//   2. writeStations: deleted stations with their links, then each inserted
//      station with its city, genre and stream links (links cleared first; for
//      a full answer the station tables' indexes are made after the rows);
//   3. writeGlobalOps: order-and-visibility changes, one transaction per
//      batch (a failed batch is rolled back, the next still runs);
//   4. writeRadioLists: the radio lists replaced whole, with the server
//      timestamp (when the answer has one) and the catalogue locale.
// The first failed statement of a transaction rolls it back and ends it. The answer's entries are
// walked inside the transactions (ZKXCatalogueUpdate), never held: identifiers to delete are bound
// a thousand at a time.
// Every value is bound; identifier lists are bound as one JSON array text.
// The progress lines are logged as "DataBaseUpdate - ...".
//
// What is not here belongs to the network update: the request and its
// throttles, comparing the global changes with the stored stations and
// cutting them into batches, and the notification after writeRadioLists.
//
// Threads: any thread other than the database queue's own blocks (each call
// waits for the queue). Nothing throws apart from allocation failure.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZKXDataProvider/database/ZKXDatabaseQueue.h"
#include "ZKXDataProvider/update/ZKXCatalogueUpdate.h"

class ZKXCatalogueUpdateWriter {
public:
    using GlobalOpsBatch = std::vector<std::shared_ptr<DBGlobalOps>>;

    // Each answers whether its transaction committed; when it did not,
    // `failure` (when given) gets why: the failed statement's error.
    static bool writeReferenceData(ZKXDatabaseQueue& queue, const ZKXCatalogueUpdate& update,
                                   std::string* failure = nullptr);
    static bool writeStations(ZKXDatabaseQueue& queue, const ZKXCatalogueUpdate& update,
                              std::string* failure = nullptr);
    // Answers whether every batch committed (`failure`: why the first that did not).
    static bool writeGlobalOps(ZKXDatabaseQueue& queue, const std::vector<GlobalOpsBatch>& batches,
                               std::string* failure = nullptr);
    // One batch in its transaction, without the progress lines.
    static bool writeGlobalOpsBatch(ZKXDatabaseQueue& queue, const GlobalOpsBatch& batch,
                                    std::string* failure = nullptr);
    // Also logs "DataBaseUpdate - Finished" when it committed.
    static bool writeRadioLists(ZKXDatabaseQueue& queue, const ZKXCatalogueUpdate& update,
                                const std::string& locale, std::string* failure = nullptr);

    // The four in order, the global changes as one batch; whether all committed.
    static bool writeAnswer(ZKXDatabaseQueue& queue, const ZKXCatalogueUpdate& update,
                            const std::string& locale);

    // A JSON array text of the identifiers, bound to "in (select value from
    // json_each(?))".
    static std::string identifierList(const std::vector<std::int64_t>& identifiers);
};
