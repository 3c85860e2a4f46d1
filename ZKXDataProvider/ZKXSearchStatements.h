#pragma once
// The statements of the station searches, shared by the search operations and
// the statement builders. Outside values are always bound ("?"), never part of
// the text.

#include <iterator>

namespace ZKXSearchStatements {

// Stations whose name without its diacritical marks contains the bound LIKE
// pattern (escape character "\"), the first 50 by ord. The pattern is folded
// the same way, so that "cafe", "café" and "CAFÉ" find "Le Café Crème". The
// first reads the folded names the file stores (radio.folded_name, walking
// its index in ord order); the second folds every name it reads, for a file
// made before they were stored.
inline constexpr const char* kLocalSearch =
    "SELECT id, ord, name, image_url, country, geolocation_codes, ignore_metadata, hidden, has_metadata FROM "
    "radio WHERE folded_name like ? ESCAPE '\\' ORDER BY ord LIMIT 50";
inline constexpr const char* kLocalSearchFoldingNames =
    "SELECT id, ord, name, image_url, country, geolocation_codes, ignore_metadata, hidden, has_metadata FROM "
    "radio WHERE remove_diacritics(name) like ? ESCAPE '\\' ORDER BY ord LIMIT 50";
// The file's schema version (one row, "user_version"): from kFoldedNamesVersion
// on, it stores the folded names (see kSchemaSteps).
inline constexpr const char* kSchemaVersionQuery = "PRAGMA user_version";

// The stations (at most kLocalSearchCandidateLimit) the trigram index of the
// folded names offers for the bound (folded) phrase: how many, and their ids
// as a JSON array; and the search among those ids (bound as that array),
// which so reads the index only once and checks the folded names it holds.
inline constexpr int kLocalSearchCandidateLimit = 1000;
inline constexpr const char* kLocalSearchCandidates =
    "SELECT count(*) AS candidates, json_group_array(candidate) AS ids FROM (SELECT rowid AS candidate FROM "
    "radio_name_search WHERE radio_name_search MATCH ? LIMIT 1000)";
inline constexpr const char* kLocalSearchAmongCandidates =
    "SELECT r.id, r.ord, r.name, r.image_url, r.country, r.geolocation_codes, r.ignore_metadata, r.hidden, "
    "r.has_metadata FROM json_each(?) c CROSS JOIN radio_name_search s ON s.rowid = c.value CROSS JOIN radio "
    "r "
    "ON r.id = c.value WHERE s.name like ? ESCAPE '\\' ORDER BY r.ord LIMIT 50";

// The name index made again from the stations' folded names, as its triggers
// fill it row by row.
inline constexpr const char* kRefillNameSearch =
    "DELETE FROM radio_name_search;"
    "INSERT INTO radio_name_search(rowid, name) SELECT id, folded_name FROM radio;";

// The schema version from which the stations store their folded names.
inline constexpr int kFoldedNamesVersion = 2;

// What brings a file of an older user_version to the schema's
// (data/catalogue/schema.sql), one step per version, each run when the file's
// version is below the step's; all of them in one transaction. The user's
// tables are not touched.
struct SchemaStep {
    int version;
    const char* statements;
};
inline constexpr SchemaStep kSchemaSteps[] = {
    // The two triggers that fill the name index fold the names, and its content
    // is made again from the stations.
    {1,
     "DROP TRIGGER IF EXISTS radio_name_search_insert;"
     "CREATE TRIGGER radio_name_search_insert AFTER INSERT ON radio BEGIN\n"
     "    INSERT INTO radio_name_search(rowid, name) VALUES (NEW.id, remove_diacritics(NEW.name));\n"
     "END;"
     "DROP TRIGGER IF EXISTS radio_name_search_update;"
     "CREATE TRIGGER radio_name_search_update AFTER UPDATE OF id, name ON radio BEGIN\n"
     "    DELETE FROM radio_name_search WHERE rowid = OLD.id;\n"
     "    INSERT INTO radio_name_search(rowid, name) VALUES (NEW.id, remove_diacritics(NEW.name));\n"
     "END;"
     "DELETE FROM radio_name_search;"
     "INSERT INTO radio_name_search(rowid, name) SELECT id, remove_diacritics(name) FROM radio;"},
    // The stations store their folded names, which the search walks in ord order.
    {kFoldedNamesVersion,
     "ALTER TABLE radio ADD COLUMN folded_name TEXT;"
     "UPDATE radio SET folded_name = remove_diacritics(name);"
     "DROP INDEX IF EXISTS radio_ord_name;"
     "CREATE INDEX radio_ord_folded_name ON radio(ord, folded_name);"
     "CREATE TRIGGER radio_folded_name_insert AFTER INSERT ON radio WHEN NEW.folded_name IS NULL BEGIN\n"
     "    UPDATE radio SET folded_name = remove_diacritics(NEW.name) WHERE id = NEW.id;\n"
     "END;"
     "CREATE TRIGGER radio_folded_name_update AFTER UPDATE OF name ON radio BEGIN\n"
     "    UPDATE radio SET folded_name = remove_diacritics(NEW.name) WHERE id = NEW.id;\n"
     "END;"},
};
// The version of data/catalogue/schema.sql: that of the last step.
inline constexpr int kSchemaVersion = std::end(kSchemaSteps)[-1].version;

// Ranked full-text search; binds the country name that earns the bonus, then
// the full-text match expression.
inline constexpr const char* kFullTextSearch =
    "SELECT r.id, r.name, r.image_url, r.hidden, r.has_metadata, (select c.name || case when "
    "rc.frequency!='' "
    "then ' - ' || rc.frequency else '' end from radios_cities rc,city c where r.id=rc.radio and "
    "rc.city=c.id "
    "and rc.city!=0 limit 1), okapi_bm25f(matchinfo(v_radio, 'pcxnal'),3,1,1,1,0, (select case when "
    "vr.country "
    "= ? then 30 else 0 end), r.ord) as rank, r.geolocation_codes, r.ignore_metadata from v_radio vr inner "
    "join "
    "radio r on r.id = vr.rowid where v_radio match ? order by rank desc limit 100";

// The station columns with the search terms and the city-and-frequency label,
// for the global search builder; its conditions follow "WHERE ".
inline constexpr const char* kGlobalSearchSelect =
    "SELECT r.id, r.ord, r.name, r.image_url, r.country, r.geolocation_codes, r.ignore_metadata, r.hidden, "
    "r.has_metadata, r.search_terms, (select c.name || case when rc.frequency!='' then ' - ' || rc.frequency "
    "else '' end from radios_cities rc,city c where r.id=rc.radio and rc.city=c.id and rc.city!=0 limit 1) "
    "as "
    "city_and_frequency FROM radio r WHERE ";

}  // namespace ZKXSearchStatements
