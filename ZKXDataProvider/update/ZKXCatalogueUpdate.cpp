/*
 * Turns a service answer into typed records on demand and counts them once at the start.
 * fromAnswer() stores the answer, reads its scalars and runs count() for each kind; later
 * forEach() calls go through the same walk(), so they meet the same entries under the same rules.
 * Kind ties a record type to its list key and its maker. No records are kept between walks: each
 * pass makes them anew.
 */
#include "ZKXDataProvider/update/ZKXCatalogueUpdate.h"

#include <nlohmann/json.hpp>

#include "ZKXDataProvider/update/ZKXUpdateFieldReader.h"
#include "platform/Log.h"

namespace {

// An entry without "enabled", or one that is not an object, counts as not enabled and so as a
// delete.
bool enabled(const nlohmann::json& entry) {
    if (!entry.is_object()) return false;
    auto it = entry.find("enabled");
    return it != entry.end() && ZKXUpdateFieldReader::truthOf(*it);
}

// Where each kind's entries are and how they become records; `split`: whether they are inserts and
// deletes by "enabled".
template <class Record>
struct Kind;
// Makes one Kind specialisation per record type. The primary template has no body, so walking an
// unlisted type fails to compile.
#define ZKX_KIND(Record, key, make, split)                                                         \
    template <>                                                                                    \
    struct Kind<Record> {                                                                          \
        static constexpr const char* kKey = key;                                                   \
        static constexpr bool kSplit = split;                                                      \
        static std::shared_ptr<Record> record(const nlohmann::json& entry) { return make(entry); } \
    }
ZKX_KIND(DBCountry, "countries", DBCountry::countryFromUpdateService, true);
ZKX_KIND(DBState, "states", DBState::stateFromUpdateService, true);
ZKX_KIND(DBCity, "cities", DBCity::cityFromUpdateService, true);
ZKX_KIND(DBGenre, "genres", DBGenre::genreFromUpdateService, true);
ZKX_KIND(DBRadio, "radios", DBRadio::radioFromUpdateService, true);
ZKX_KIND(DBGlobalOps, "global_ops", DBGlobalOps::globalOpsFromUpdateService, false);
ZKX_KIND(DBRadioAppList, "radio_app_list", DBRadioAppList::radioAppListFromUpdateService, false);
ZKX_KIND(DBRadioAppListDetail, "radio_app_list_detail",
         DBRadioAppListDetail::radioAppListDetailFromUpdateService, false);
#undef ZKX_KIND

// Walks the entries of a kind; `skipped` (when given) gets the place of each entry that gives no
// record.
template <class Record>
bool walk(const ZKXCatalogueUpdate& update, const ZKXCatalogueUpdate::Visit<Record>& visit,
          const std::function<void(std::size_t index)>& skipped = nullptr) {
    // Counts every entry, including those that give no record, so a logged place is the zero-based
    // position in the answer's list: a bad third entry is logged as 2.
    std::size_t index = 0;
    return update.answer.forEach(Kind<Record>::kKey, [&](const nlohmann::json& entry) {
        std::shared_ptr<Record> record;
        if constexpr (std::is_same_v<Record, DBRadio>) {
            if (update.prepareRadio && entry.is_object()) {
                // The entry is const, so prepareRadio works on a copy; entries that are not
                // objects bypass it and go to the record maker as they are.
                nlohmann::json prepared = entry;
                update.prepareRadio(prepared);
                record = Kind<Record>::record(prepared);
            } else {
                record = Kind<Record>::record(entry);
            }
        } else {
            record = Kind<Record>::record(entry);
        }
        const std::size_t place = index++;
        if (!record) {
            if (skipped) skipped(place);
            // True carries the walk on, so one bad entry does not cost the rest of the list.
            return true;
        }
        // Kinds that are not split are reported as enabled whatever the entry says. The visitor's
        // answer is passed on, so false ends the walk.
        return visit(record, !Kind<Record>::kSplit || enabled(entry));
    });
}

// Counts a kind's records, logging each entry that gives none.
template <class Record>
void count(const ZKXCatalogueUpdate& update, ZKXCatalogueUpdate::Changes& changes) {
    walk<Record>(
        update,
        [&changes](const std::shared_ptr<Record>&, bool enabled) {
            ++(enabled ? changes.inserted : changes.deleted);
            return true;
        },
        [](std::size_t index) {
            platform::log(
                "DataBaseUpdate - Parser - skipping entry %zu of %s: a required field is missing or of the "
                "wrong type",
                index, Kind<Record>::kKey);
        });
}

}  // namespace

template <class Record>
bool ZKXCatalogueUpdate::forEach(const Visit<Record>& visit) const {
    return walk<Record>(*this, visit);
}

// The template's body is visible only in this source file, so other files can link only to the
// kinds instantiated here. A new kind needs a line here as well as its ZKX_KIND entry.
template bool ZKXCatalogueUpdate::forEach(const Visit<DBCountry>&) const;
template bool ZKXCatalogueUpdate::forEach(const Visit<DBState>&) const;
template bool ZKXCatalogueUpdate::forEach(const Visit<DBCity>&) const;
template bool ZKXCatalogueUpdate::forEach(const Visit<DBGenre>&) const;
template bool ZKXCatalogueUpdate::forEach(const Visit<DBRadio>&) const;
template bool ZKXCatalogueUpdate::forEach(const Visit<DBGlobalOps>&) const;
template bool ZKXCatalogueUpdate::forEach(const Visit<DBRadioAppList>&) const;
template bool ZKXCatalogueUpdate::forEach(const Visit<DBRadioAppListDetail>&) const;

bool ZKXCatalogueUpdate::isSuccess(const nlohmann::json& answer) {
    if (!answer.is_object()) return false;
    auto it = answer.find("error_code");
    // Only a JSON number passes: the text "0", false and null are all refused, while 0.0 is
    // accepted.
    return it != answer.end() && it->is_number() && it->get<double>() == 0;
}

bool ZKXCatalogueUpdate::isSuccess(const ZKXCatalogueAnswer& answer) {
    const auto& code = answer.scalar("error_code");
    return code.is_number() && code.get<double>() == 0;
}

ZKXCatalogueUpdate ZKXCatalogueUpdate::fromAnswer(const nlohmann::json& answer) {
    return fromAnswer(ZKXCatalogueAnswer(answer));
}

ZKXCatalogueUpdate ZKXCatalogueUpdate::fromAnswer(ZKXCatalogueAnswer answer,
                                                  std::function<void(nlohmann::json& radio)> prepareRadio) {
    platform::logDebug("DataBaseUpdate - Parser -init");
    ZKXCatalogueUpdate update;
    // The answer and prepareRadio must be in place before the first count(), since walk() reads
    // both from the update.
    update.answer = std::move(answer);
    update.prepareRadio = std::move(prepareRadio);
    // A missing value leaves isFull false, so the answer is taken as a partial one.
    if (const auto& full = update.answer.scalar("is_full"); !full.is_null())
        update.isFull = ZKXUpdateFieldReader::truthOf(full);
    if (const auto& timestamp = update.answer.scalar("timestamp"); timestamp.is_string()) {
        update.timestamp = timestamp.get<std::string>();
    } else if (timestamp.is_number()) {
        // The number 1577836800 becomes the text "1577836800"; any other type leaves the timestamp
        // unset.
        update.timestamp = timestamp.dump();
    }
    count<DBCountry>(update, update.countries);
    count<DBCity>(update, update.cities);
    count<DBGenre>(update, update.genres);
    count<DBState>(update, update.states);
    count<DBRadio>(update, update.radios);
    // One tally serves the three kinds that are not split. Their records all land in `inserted`,
    // and the tally is reset before each further kind so that the counts do not add up.
    Changes lists;
    count<DBGlobalOps>(update, lists);
    update.globalOps = lists.inserted;
    count<DBRadioAppList>(update, lists = {});
    update.radioAppLists = lists.inserted;
    count<DBRadioAppListDetail>(update, lists = {});
    update.radioAppListDetails = lists.inserted;
    platform::logDebug("DataBaseUpdate - Parser -finish");
    return update;
}
