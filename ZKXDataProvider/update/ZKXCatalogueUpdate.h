#pragma once
// One catalogue answer of the service ("radios"), read into records: for each
// kind of entry an insert list (entries whose "enabled" is true) and a delete
// list (every other entry), in the answer's order; entries that give no
// record are left out. The packaged catalogue is built from an answer of the
// same shape, so the builder and the network update share this reading and
// ZKXCatalogueUpdateWriter.
//
// Thread-safe as a plain value. Nothing throws apart from allocation failure.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/update/DBCity.h"
#include "ZKXDataProvider/update/DBCountry.h"
#include "ZKXDataProvider/update/DBGenre.h"
#include "ZKXDataProvider/update/DBGlobalOps.h"
#include "ZKXDataProvider/update/DBRadio.h"
#include "ZKXDataProvider/update/DBRadioAppList.h"
#include "ZKXDataProvider/update/DBRadioAppListDetail.h"
#include "ZKXDataProvider/update/DBState.h"

struct ZKXCatalogueUpdate {
    template <class Record>
    struct Changes {
        std::vector<std::shared_ptr<Record>> inserts;
        std::vector<std::shared_ptr<Record>> deletes;
    };

    // "is_full": the four reference tables are cleared before the inserts.
    bool isFull = false;
    // "timestamp" as text (a number as its decimal text); none when the answer
    // has none, so nothing missing is ever stored.
    std::optional<std::string> timestamp;
    Changes<DBCountry> countries;
    Changes<DBState> states;
    Changes<DBCity> cities;
    Changes<DBGenre> genres;
    Changes<DBRadio> radios;
    std::vector<std::shared_ptr<DBGlobalOps>> globalOps;
    std::vector<std::shared_ptr<DBRadioAppList>> radioAppLists;
    std::vector<std::shared_ptr<DBRadioAppListDetail>> radioAppListDetails;

    // Whether the answer reports success: "error_code" present and 0.
    static bool isSuccess(const nlohmann::json& answer);
    // The records of an answer (logs "DataBaseUpdate - Parser -init" and
    // "DataBaseUpdate - Parser -finish"). Call it for a successful answer.
    static ZKXCatalogueUpdate fromAnswer(const nlohmann::json& answer);
};
