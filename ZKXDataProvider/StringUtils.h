#pragma once
// Text helpers: replacement of every occurrence, and those of the station
// searches (accent folding, the apostrophe swap, stop words, and builders of
// the global searches' statements). Statements are
// built with bound values only: the user's text never becomes SQL or
// full-text syntax.
//
// (These would sit beside Utils::errorWithDomain, but C++ cannot add members
// to platform's Utils class, so they have a class of their own.)
//
// Thread-safe: pure functions. Nothing throws apart from allocation failure.

#include <optional>
#include <string>
#include <string_view>

#include "ZKXDataProvider/database/ZKXDatabase.h"

// A statement and the values for its "?" placeholders, in order.
struct ZKXSQLStatement {
    std::string sql;
    ZKXDatabaseArguments arguments;
};

class StringUtils {
public:
    // A copy of `text` with every occurrence of `from` (not empty), left to
    // right and not overlapping, replaced by `to`.
    static std::string replacingOccurrences(std::string_view text, std::string_view from,
                                            std::string_view to);
    // A copy without diacritical marks (canonical decomposition, marks
    // removed, recomposed); case and width stay. None for none.
    static std::optional<std::string> removeAllAccents(const std::optional<std::string>& text);
    // Whether `text` contains `part` when both are compared without case and diacritical marks
    // (as a list's filter matches); an empty part is in every text.
    static bool containsIgnoringCaseAndDiacritics(std::string_view text, std::string_view part);
    // Every "'" replaced by " ".
    static std::string replaceSingleQuote(std::string_view text);
    // White space and line breaks (Unicode White_Space) removed at both ends.
    static std::string trimWhiteSpace(std::string_view text);
    // `text` as the inside of a LIKE pattern with escape character "\": "%",
    // "_" and "\" match themselves.
    static std::string escapeLikePattern(std::string_view text);

    // Whether the word is, ignoring case, one of the words that say nothing
    // about a station ("radio", "FM", "kbps", ... in several languages).
    static bool isStopWord(std::string_view word);
    // False for a text that is empty or made of blanks only.
    static bool shouldSearch(std::string_view text);

    // Stations whose name contains the folded text, or whose search terms
    // contain its words: the text's words split at "-", "/", " " and "_"; a
    // word other than "radio" and " " adds "search_terms like %word%", joined
    // by "or" for the first word of the split and "and" for the others; first
    // 50 by ord.
    static ZKXSQLStatement createSqlQueryToGlobalSearch(std::string_view text);
    // The ranked full-text search for the text's words (stop words left out;
    // the whole text when no word is left), each a quoted phrase token, the
    // last one a prefix; stations of the country named `currentCountryName`
    // (the settings store's current country, which this layer cannot read)
    // earn the bonus.
    static ZKXSQLStatement createFTSQueryToGlobalSearch(std::string_view text,
                                                        const std::string& currentCountryName);
};
