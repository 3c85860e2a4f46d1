#include "ZKXDataProvider/update/ZKXCatalogueUpdate.h"

#include "ZKXDataProvider/update/ZKXUpdateFieldReader.h"
#include "platform/Log.h"

namespace {

const nlohmann::json& listOf(const nlohmann::json& answer, const char* key) {
    static const nlohmann::json empty = nlohmann::json::array();
    if (!answer.is_object()) return empty;
    auto it = answer.find(key);
    return it != answer.end() && it->is_array() ? *it : empty;
}

bool enabled(const nlohmann::json& entry) {
    if (!entry.is_object()) return false;
    auto it = entry.find("enabled");
    return it != entry.end() && ZKXUpdateFieldReader::truthOf(*it);
}

// An entry that gives no record is left out, with a line that says where it was.
void logSkipped(const char* key, std::size_t index) {
    platform::log(
        "DataBaseUpdate - Parser - skipping entry %zu of %s: a required field is missing or of the "
        "wrong type",
        index, key);
}

template <class Record, class Make>
void split(const nlohmann::json& answer, const char* key, Make make,
           ZKXCatalogueUpdate::Changes<Record>& changes) {
    std::size_t index = 0;
    for (const auto& entry : listOf(answer, key)) {
        if (auto record = make(entry)) {
            (enabled(entry) ? changes.inserts : changes.deletes).push_back(std::move(record));
        } else {
            logSkipped(key, index);
        }
        ++index;
    }
}

template <class Record, class Make>
std::vector<std::shared_ptr<Record>> readAll(const nlohmann::json& answer, const char* key, Make make) {
    std::vector<std::shared_ptr<Record>> records;
    std::size_t index = 0;
    for (const auto& entry : listOf(answer, key)) {
        if (auto record = make(entry)) {
            records.push_back(std::move(record));
        } else {
            logSkipped(key, index);
        }
        ++index;
    }
    return records;
}

}  // namespace

bool ZKXCatalogueUpdate::isSuccess(const nlohmann::json& answer) {
    if (!answer.is_object()) return false;
    auto it = answer.find("error_code");
    return it != answer.end() && it->is_number() && it->get<double>() == 0;
}

ZKXCatalogueUpdate ZKXCatalogueUpdate::fromAnswer(const nlohmann::json& answer) {
    platform::logDebug("DataBaseUpdate - Parser -init");
    ZKXCatalogueUpdate update;
    if (answer.is_object()) {
        if (auto it = answer.find("is_full"); it != answer.end())
            update.isFull = ZKXUpdateFieldReader::truthOf(*it);
        if (auto it = answer.find("timestamp"); it != answer.end()) {
            if (it->is_string()) {
                update.timestamp = it->get<std::string>();
            } else if (it->is_number()) {
                update.timestamp = it->dump();
            }
        }
    }
    split(answer, "countries", DBCountry::countryFromUpdateService, update.countries);
    split(answer, "cities", DBCity::cityFromUpdateService, update.cities);
    split(answer, "genres", DBGenre::genreFromUpdateService, update.genres);
    split(answer, "states", DBState::stateFromUpdateService, update.states);
    split(answer, "radios", DBRadio::radioFromUpdateService, update.radios);
    update.globalOps = readAll<DBGlobalOps>(answer, "global_ops", DBGlobalOps::globalOpsFromUpdateService);
    update.radioAppLists =
        readAll<DBRadioAppList>(answer, "radio_app_list", DBRadioAppList::radioAppListFromUpdateService);
    update.radioAppListDetails = readAll<DBRadioAppListDetail>(
        answer, "radio_app_list_detail", DBRadioAppListDetail::radioAppListDetailFromUpdateService);
    platform::logDebug("DataBaseUpdate - Parser -finish");
    return update;
}
