#pragma once
// One catalogue answer of the service ("radios"), read into records: for each kind of entry the
// records of the entries whose "enabled" is true (inserts) and of every other entry (deletes), in
// the answer's order; entries that give no record are left out. The answer is walked anew each
// time its records are asked for (ZKXCatalogueAnswer), so that an answer read from a file is never
// held whole, nor are its records. The packaged catalogue is built from an answer of the same
// shape, so the builder and the network update share this reading and ZKXCatalogueUpdateWriter.
//
// Thread-safe as a plain value. Nothing throws apart from allocation failure.

#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "ZKXDataProvider/update/DBCity.h"
#include "ZKXDataProvider/update/DBCountry.h"
#include "ZKXDataProvider/update/DBGenre.h"
#include "ZKXDataProvider/update/DBGlobalOps.h"
#include "ZKXDataProvider/update/DBRadio.h"
#include "ZKXDataProvider/update/DBRadioAppList.h"
#include "ZKXDataProvider/update/DBRadioAppListDetail.h"
#include "ZKXDataProvider/update/DBState.h"
#include "ZKXDataProvider/update/ZKXCatalogueAnswer.h"

struct ZKXCatalogueUpdate {
    // How many records of a kind the answer gives.
    struct Changes {
        std::size_t inserted = 0;
        std::size_t deleted = 0;
    };
    // A record and whether its entry is enabled (always for the kinds without inserts and deletes);
    // answering false ends the walk.
    template <class Record>
    using Visit = std::function<bool(const std::shared_ptr<Record>& record, bool enabled)>;

    // "is_full": the four reference tables are cleared before the inserts.
    bool isFull = false;
    // "timestamp" as text (a number as its decimal text); none when the answer
    // has none, so nothing missing is ever stored.
    std::optional<std::string> timestamp;
    Changes countries, states, cities, genres, radios;
    std::size_t globalOps = 0;
    std::size_t radioAppLists = 0;
    std::size_t radioAppListDetails = 0;
    ZKXCatalogueAnswer answer;
    // Applied to each station entry before its record is made (the builder stores the stream
    // addresses in their scrambled form); none leaves the entries as they are.
    std::function<void(nlohmann::json& radio)> prepareRadio;

    // Whether the answer reports success: "error_code" present and 0.
    static bool isSuccess(const nlohmann::json& answer);
    static bool isSuccess(const ZKXCatalogueAnswer& answer);
    // The update of an answer, with its counts: one walk of every list, which logs each entry that
    // gives no record (and "DataBaseUpdate - Parser -init" and "DataBaseUpdate - Parser -finish").
    // Call it for a successful answer.
    static ZKXCatalogueUpdate fromAnswer(const nlohmann::json& answer);
    static ZKXCatalogueUpdate fromAnswer(ZKXCatalogueAnswer answer,
                                         std::function<void(nlohmann::json& radio)> prepareRadio = nullptr);

    // Walks the records of one kind (DBCountry, DBState, DBCity, DBGenre, DBRadio, DBGlobalOps,
    // DBRadioAppList or DBRadioAppListDetail) in the answer's order, entries that give no record
    // left out. False when `visit` ended it or the answer could not be read again.
    template <class Record>
    bool forEach(const Visit<Record>& visit) const;
};
