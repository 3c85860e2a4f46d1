#include "ZKXDataProvider/database/CustomFuntions.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "ZKXDataProvider/StringUtils.h"
#include "ZKXDataProvider/database/ZKXDatabase.h"
#include "ZKXDataProvider/database/ZKXDatabaseQueue.h"

namespace {

// Degrees to radians as the catalogue's distances have always been computed
// (not the exact pi/180), and the earth radius in km.
constexpr double kDegreesToRadians = 0.01745327;
constexpr double kEarthRadiusKm = 6378.1;

// Copies the blob into 32-bit words in the machine's byte order, since its address need not be
// aligned for them. Bytes left over are dropped: 10 bytes give 2 words. An empty or NULL value
// gives no words, which the ranking functions refuse.
std::vector<std::uint32_t> matchinfoOf(sqlite3_value* value) {
    // The blob is fetched before its size because fetching it may convert the value and so change
    // the size.
    const auto* bytes = static_cast<const unsigned char*>(sqlite3_value_blob(value));
    const int size = sqlite3_value_bytes(value);
    std::vector<std::uint32_t> words(bytes ? static_cast<std::size_t>(size) / sizeof(std::uint32_t) : 0);
    if (!words.empty()) std::memcpy(words.data(), bytes, words.size() * sizeof(std::uint32_t));
    return words;
}

void distanceFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    // SQLite would read a NULL as 0.0, a real coordinate, so a missing one makes the whole
    // distance NULL instead.
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    }
    sqlite3_result_double(
        context, CustomFuntions::distance(sqlite3_value_double(argv[0]), sqlite3_value_double(argv[1]),
                                          sqlite3_value_double(argv[2]), sqlite3_value_double(argv[3])));
}

void rankFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    constexpr const char* kWrongCount = "wrong number of arguments to function rank()";
    if (argc < 1) {
        sqlite3_result_error(context, kWrongCount, -1);
        return;
    }
    auto matchinfo = matchinfoOf(argv[0]);
    // Expects the blob and one weight per column. The sum is made in 64 bits so that a huge column
    // count cannot wrap around to a small one. A blob too short to hold the count goes on to
    // rank(), which refuses it.
    if (matchinfo.size() >= 2 &&
        static_cast<std::uint64_t>(argc) != 1 + static_cast<std::uint64_t>(matchinfo[1])) {
        sqlite3_result_error(context, kWrongCount, -1);
        return;
    }
    std::vector<double> weights;
    for (int i = 1; i < argc; ++i) weights.push_back(sqlite3_value_double(argv[i]));
    auto score = CustomFuntions::rank(matchinfo, weights);
    if (!score) {
        sqlite3_result_error(context, "invalid matchinfo blob passed to function rank()", -1);
        return;
    }
    sqlite3_result_double(context, *score);
}

void okapiFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (argc < 3) {
        sqlite3_result_error(context, "wrong number of arguments to function okapi_bm25f()", -1);
        return;
    }
    std::vector<double> weights;
    // The last two arguments are the bonus and the ord, and those between them and the blob are
    // weights: with five arguments, argv[1] and argv[2] are weights, argv[3] is the bonus and
    // argv[4] the ord.
    for (int i = 1; i < argc - 2; ++i) weights.push_back(sqlite3_value_double(argv[i]));
    auto score =
        CustomFuntions::okapiBM25F(matchinfoOf(argv[0]), weights, sqlite3_value_double(argv[argc - 2]),
                                   sqlite3_value_double(argv[argc - 1]));
    if (!score) {
        sqlite3_result_error(context, "invalid matchinfo blob passed to function okapi_bm25f()", -1);
        return;
    }
    sqlite3_result_double(context, *score);
}

// Most names are plain ASCII, which has no marks to remove: they are given back as they are, without
// a copy, since a search may fold every name of the catalogue.
void removeDiacriticsFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    // NULL, numbers and blobs are handed back with their type unchanged.
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_value(context, argv[0]);
        return;
    }
    const auto* bytes = sqlite3_value_text(argv[0]);
    const std::string_view text(reinterpret_cast<const char*>(bytes),
                                static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        sqlite3_result_value(context, argv[0]);
        return;
    }
    // A C++ exception must not unwind through SQLite's C code, so running out of memory while
    // folding is reported as an SQL error.
    try {
        const auto folded = StringUtils::removeAllAccents(std::string(text)).value_or("");
        // SQLITE_TRANSIENT makes SQLite take its own copy, which it needs because `folded` is
        // destroyed at the end of this block.
        sqlite3_result_text(context, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    }
}

}  // namespace

// Applies the spherical law of cosines to degrees and returns kilometres. Two points on the
// equator one degree of longitude apart give 6378.1 * 0.01745327, about 111.32 km.
double CustomFuntions::distance(double lat1, double lon1, double lat2, double lon2) {
    const double k = kDegreesToRadians;
    double cosine = std::sin(lat1 * k) * std::sin(lat2 * k) +
                    std::cos(lat1 * k) * std::cos(lat2 * k) * std::cos(lon2 * k - lon1 * k);
    // Rounding can push the cosine of two (nearly) identical points past 1,
    // where acos has no value.
    cosine = std::clamp(cosine, -1.0, 1.0);
    return kEarthRadiusKm * std::acos(cosine);
}

std::optional<double> CustomFuntions::rank(const std::vector<std::uint32_t>& matchinfo,
                                           const std::vector<double>& weights) {
    if (matchinfo.size() < 2) return std::nullopt;
    const std::uint64_t phrases = matchinfo[0];
    const std::uint64_t columns = matchinfo[1];
    // Two phrases and five columns need 2 + 3 * 2 * 5 = 32 words. A longer blob is accepted and
    // its remainder ignored.
    if (weights.size() != columns || matchinfo.size() < 2 + 3 * phrases * columns) return std::nullopt;
    double score = 0;
    for (std::uint64_t i = 0; i < phrases; ++i) {
        for (std::uint64_t j = 0; j < columns; ++j) {
            // The triples are stored phrase by phrase, and column by column within a phrase: with
            // five columns, phrase 1 and column 2 start at 2 + 3 * (5 + 2) = 23.
            const std::uint64_t at = 2 + 3 * (i * columns + j);
            const std::uint32_t hitsInRow = matchinfo[at];
            const std::uint32_t hitsInAllRows = matchinfo[at + 1];
            // Each term is this row's share of the hits in all rows: 2 hits out of 8 with a weight
            // of 4 add 1. The test on the total also keeps the division from meeting a zero.
            if (hitsInRow > 0 && hitsInAllRows > 0) {
                score += static_cast<double>(hitsInRow) / hitsInAllRows * weights[j];
            }
        }
    }
    return score;
}

std::optional<double> CustomFuntions::okapiBM25F(const std::vector<std::uint32_t>& matchinfo,
                                                 const std::vector<double>& weights, double bonus,
                                                 double ord) {
    // Layout "pcxnal": p, c, 3 values per phrase and column, n, c averages, c lengths.
    if (matchinfo.size() < 2) return std::nullopt;
    const std::uint64_t phrases = matchinfo[0];
    const std::uint64_t columns = matchinfo[1];
    // Position of the row count, behind the triples. Two phrases and three columns put it at 2 +
    // 18 = 20, the averages at 21 to 23 and this row's lengths at 24 to 26, so 27 words are
    // needed.
    const std::uint64_t rowsAt = 2 + 3 * phrases * columns;
    if (matchinfo.size() < rowsAt + 1 + 2 * columns) return std::nullopt;

    const double rows = matchinfo[rowsAt];
    double averageLength = 0;
    double rowLength = 0;
    for (std::uint64_t j = 0; j < columns; ++j) {
        averageLength += matchinfo[rowsAt + 1 + j];
        rowLength += matchinfo[rowsAt + 1 + columns + j];
    }
    // These values are divisors below. The early result of 0 leaves out the bonus and the ord as
    // well.
    if (rows == 0 || averageLength == 0 || rowLength == 0) return 0.0;

    const double epsilon = 1.0 / (rows * averageLength);
    const double k = 1.2 * (0.25 + 0.75 * averageLength / rowLength);
    double sum = 0;
    for (std::uint64_t i = 0; i < phrases; ++i) {
        for (std::uint64_t j = 0; j < columns; ++j) {
            const std::uint64_t at = 2 + 3 * (i * columns + j);
            const double termFrequency = matchinfo[at];
            const double documentFrequency = matchinfo[at + 2];
            double idf = std::log((rows - documentFrequency + 0.5) / (documentFrequency + 0.5));
            // The logarithm turns negative once a phrase occurs in more than half of the rows: 8
            // of 10 gives log(2.5 / 8.5). The tiny positive epsilon then stands in, so a common
            // phrase does not lower the score.
            if (idf < 0) idf = epsilon;
            // Columns beyond the given weights count for nothing, whereas rank() refuses a list of
            // the wrong length.
            const double weight = j < weights.size() ? weights[j] : 0.0;
            // The fraction approaches 2.2 as the term frequency grows, so each further repetition
            // adds less.
            sum += idf * (2.2 * termFrequency / (termFrequency + k) + 1) * weight;
        }
    }
    // A larger ord lowers the score, but ever more slowly: 27 takes off 3 and 1000 takes off 10.
    return sum + bonus - std::cbrt(ord);
}

// Each registration stands to the left of `&& ok`, so it is attempted even after an earlier one
// failed, and the result is true only when all succeeded. rank takes six arguments, the blob and
// five weights, so it serves tables of five columns. The -1 admits any number, which is why
// okapiFunction checks the count itself.
bool CustomFuntions::addCustomFunctions(ZKXDatabase& database) {
    bool ok = database.makeFunction("distance", 4, true, distanceFunction);
    ok = database.makeFunction("rank", 6, true, rankFunction) && ok;
    ok = database.makeFunction("okapi_bm25f", -1, true, okapiFunction) && ok;
    return ok;
}

bool CustomFuntions::addSchemaFunctions(ZKXDatabase& database) {
    return database.makeFunction("remove_diacritics", 1, true, removeDiacriticsFunction);
}

bool CustomFuntions::addCustomFunctions(ZKXDatabaseQueue& queue) {
    // The block writes this variable by reference, so the result relies on inDatabase having run
    // it before returning.
    bool ok = false;
    queue.inDatabase([&](ZKXDatabase& db) { ok = addCustomFunctions(db); });
    return ok;
}

void CustomFuntions::addPragmas(ZKXDatabaseQueue& queue) {
    queue.inDatabase([](ZKXDatabase& db) {
        for (const char* pragma : {"PRAGMA synchronous = NORMAL;", "PRAGMA journal_mode = WAL;"}) {
            // A pragma runs when it is stepped; its answer row is not needed.
            if (auto result = db.executeQuery(pragma)) {
                result->next();
                result->close();
            }
        }
    });
}
