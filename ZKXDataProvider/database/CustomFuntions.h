#pragma once
// The system's own SQL functions and connection settings, applied to every
// connection the database wrapper opens:
//
//   distance(lat1, lon1, lat2, lon2)   great-circle distance in km (R = 6378.1,
//       degrees to radians by 0.01745327); NULL when any argument is NULL. The
//       acos argument is clamped to [-1, 1], so identical points give 0 and
//       never NULL. NULL distances sort first in an ascending order: queries
//       that must put places without coordinates last say NULLS LAST.
//   rank(matchinfo 'pcx', w1..wc)      the ranking function of SQLite's
//       full-text documentation: the sum over phrases i and columns j with a
//       hit in the row of (hits in row / hits in all rows) * wj. Registered
//       with 6 arguments; a call whose argument count is not 1 + the columns
//       fails with "wrong number of arguments to function rank()".
//   okapi_bm25f(matchinfo 'pcxnal', w1..wk, bonus, ord)   a BM25F score of
//       the row's phrases over its columns, plus the bonus, minus cbrt(ord).
//       A matchinfo blob shorter than its own header announces is an error;
//       a zero row count, average length or row length gives 0.
//
// And one function the catalogue's schema itself calls (the triggers that fill
// the trigger-kept name index), which every connection gets when it opens
// (ZKXDatabase::open), since a connection without it could not write a station:
//
//   remove_diacritics(text)           the text without its diacritical marks
//       (StringUtils::removeAllAccents: case and width stay); NULL for NULL,
//       any other value as it is.
//
// Threads: the functions keep no state and run on the connection's thread.
// Nothing throws; registration failures are reported by the result.

#include <cstdint>
#include <optional>
#include <vector>

class ZKXDatabase;
class ZKXDatabaseQueue;

class CustomFuntions {
public:
    // Registers distance, rank and okapi_bm25f; whether all three were taken.
    static bool addCustomFunctions(ZKXDatabase& database);
    static bool addCustomFunctions(ZKXDatabaseQueue& queue);
    // Registers remove_diacritics; whether it was taken.
    static bool addSchemaFunctions(ZKXDatabase& database);
    // "PRAGMA synchronous = NORMAL;" then "PRAGMA journal_mode = WAL;", each
    // run as a query whose result is closed unread.
    static void addPragmas(ZKXDatabaseQueue& queue);

    // The computations behind the SQL functions, for direct use and tests.
    static double distance(double lat1, double lon1, double lat2, double lon2);
    // None when the blob or the argument count is malformed.
    static std::optional<double> rank(const std::vector<std::uint32_t>& matchinfo,
                                      const std::vector<double>& weights);
    // Weights as given (the function passes every argument between the blob and
    // the bonus); none for a blob too short for the counts it announces.
    static std::optional<double> okapiBM25F(const std::vector<std::uint32_t>& matchinfo,
                                            const std::vector<double>& weights, double bonus, double ord);
};
