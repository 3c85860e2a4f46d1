/*
 * Cleans up and compares text and turns a search text into SQL statements. Accents go by way of a
 * table of ready results for plain Latin text, with ICU's normalizers for the rest. Both statement
 * builders swap apostrophes for spaces, split the text with splitWords() and put the user's words
 * into the argument list, so that the SQL itself holds only fixed pieces and "?" marks; arguments
 * have to be added in the order of their marks.
 */
#include "ZKXDataProvider/StringUtils.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <array>
#include <vector>

#include "ZKXDataProvider/ZKXSearchStatements.h"

namespace {

icu::UnicodeString fromUTF8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUTF8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

// The pieces of `text` between the separators "-", "/", " " and "_",
// empty pieces included.
std::vector<std::string> splitWords(std::string_view text) {
    // Starts with one piece, so the empty text gives one empty word and "a--b" gives "a", "" and
    // "b". The separators are ASCII, which never occurs inside a longer UTF-8 character, so going
    // byte by byte is enough.
    std::vector<std::string> words(1);
    for (char c : text) {
        if (c == '-' || c == '/' || c == ' ' || c == '_') {
            words.emplace_back();
        } else {
            words.back() += c;
        }
    }
    return words;
}

// The backslashes work only with ESCAPE '\' in the statement: "50%" becomes "%50\%%".
std::string containsPattern(std::string_view text) {
    return "%" + StringUtils::escapeLikePattern(text) + "%";
}

// A phrase token of a full-text match expression. The full-text syntax has
// no escape for a double quote inside a phrase, so quotes are dropped (the
// tokenizer treats them as separators anyway).
std::string phraseToken(std::string_view word, bool prefix) {
    std::string token = "\"";
    for (char c : word) {
        if (c != '"') token += c;
    }
    return token + (prefix ? "*\"" : "\"");
}

}  // namespace

namespace {

// Splits each letter into base and marks, drops the non-spacing marks and joins the rest again:
// "é" becomes "e". Letters without such a split, like "ø" and "ł", stay as they are, and the text
// comes back unchanged when ICU reports an error.
std::string withoutMarks(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return text;
    icu::UnicodeString decomposed = nfd->normalize(fromUTF8(text), status);
    if (U_FAILURE(status)) return text;
    icu::UnicodeString stripped;
    for (int32_t i = 0; i < decomposed.length();) {
        UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) stripped.append(c);
        i += U16_LENGTH(c);
    }
    // Needed for more than leftover accents: NFD also takes Korean syllables apart into letters
    // that are not marks, and these must be joined again.
    icu::UnicodeString composed = nfc->normalize(stripped, status);
    if (U_FAILURE(status)) return text;
    return toUTF8(composed);
}

// The code points below U+0250 (ASCII and the Latin letters of Western and Central Europe) hold no
// combining mark and none of them composes with the next one, so a text made of them alone loses
// its marks one code point at a time: a search folds every station name it reads, and most are
// made of these.
constexpr char32_t kLatinEnd = 0x250;

const std::array<std::string, kLatinEnd>& latinWithoutMarks() {
    // Built on first use; the language runs this initializer once even with several threads
    // calling. The index is the code point, so entry 0xE9 ("é") holds "e".
    static const auto table = [] {
        std::array<std::string, kLatinEnd> folded;
        for (char32_t c = 0; c < kLatinEnd; ++c) {
            std::string utf8;
            icu::UnicodeString(static_cast<UChar32>(c)).toUTF8String(utf8);
            folded[c] = c < 0x80 ? utf8 : withoutMarks(utf8);
        }
        return folded;
    }();
    return table;
}

// The text without its marks when it is made of those code points only.
std::optional<std::string> latinTextWithoutMarks(std::string_view text) {
    const auto& table = latinWithoutMarks();
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            result += static_cast<char>(byte);
            continue;
        }
        // Two-byte forms of U+0080 to U+024F: lead bytes 0xC2 to 0xC9.
        if (byte < 0xC2 || byte > 0xC9 || i + 1 >= text.size()) return std::nullopt;
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        result += table[((byte & 0x1Fu) << 6) | (next & 0x3Fu)];
        ++i;
    }
    return result;
}

}  // namespace

std::optional<std::string> StringUtils::removeAllAccents(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    if (auto latin = latinTextWithoutMarks(*text)) return latin;
    return withoutMarks(*text);
}

bool StringUtils::containsIgnoringCaseAndDiacritics(std::string_view text, std::string_view part) {
    // Case folded before the marks go, so that a capital with an accent folds as its small letter.
    const auto folded = [](std::string_view piece) {
        icu::UnicodeString unicode = fromUTF8(piece);
        // Full case folding also turns "ß" into "ss", so "STRASSE" finds "Straße".
        unicode.foldCase();
        return fromUTF8(removeAllAccents(toUTF8(unicode)).value_or(""));
    };
    const icu::UnicodeString needle = folded(part);
    // The empty test is needed because indexOf() does not find an empty needle; a part made of
    // marks alone ends up here too.
    return needle.isEmpty() || folded(text).indexOf(needle) >= 0;
}

// Goes on behind each match, so "aaa" with "aa" replaced by "b" gives "ba" and inserted text is
// not searched again. An empty `from` would match at the same place for ever.
std::string StringUtils::replacingOccurrences(std::string_view text, std::string_view from,
                                              std::string_view to) {
    std::string result;
    std::size_t start = 0;
    for (std::size_t found; (found = text.find(from, start)) != std::string_view::npos;
         start = found + from.size()) {
        result.append(text, start, found - start).append(to);
    }
    result.append(text, start);
    return result;
}

std::string StringUtils::replaceSingleQuote(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c == '\'') c = ' ';
    }
    return result;
}

std::string StringUtils::trimWhiteSpace(std::string_view text) {
    icu::UnicodeString unicode = fromUTF8(text);
    int32_t start = 0;
    int32_t end = unicode.length();
    while (start < end && u_isUWhiteSpace(unicode.char32At(start))) start = unicode.moveIndex32(start, 1);
    // Here end lies one past the last character, so the step back comes before the look; blank
    // text ends with start equal to end and gives the empty text.
    while (end > start) {
        int32_t previous = unicode.moveIndex32(end, -1);
        if (!u_isUWhiteSpace(unicode.char32At(previous))) break;
        end = previous;
    }
    return toUTF8(icu::UnicodeString(unicode, start, end - start));
}

std::string StringUtils::escapeLikePattern(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

bool StringUtils::isStopWord(std::string_view word) {
    static const char* const kStopWords[] = {"radio",  "FM",     "AM",     "unknown", "DAB",    "kbps",
                                             "MHz",    "rádio",  "无线电", "radyo",   "Радио",  "Радіо",
                                             "ラジオ", "라디오", "rádió",  "रेडियो",   "Útvarp", "Rozhlas",
                                             "راديو",  "电台",   "電台"};
    const icu::UnicodeString candidate = fromUTF8(word);
    for (const char* stopWord : kStopWords) {
        // Ignores case but not accents, which is why "radio" and "rádio" both stand in the list;
        // the whole word has to match.
        if (candidate.caseCompare(fromUTF8(stopWord), U_FOLD_CASE_DEFAULT) == 0) return true;
    }
    return false;
}

bool StringUtils::shouldSearch(std::string_view text) {
    for (char c : text) {
        if (c != ' ') return true;
    }
    return false;
}

ZKXSQLStatement StringUtils::createSqlQueryToGlobalSearch(std::string_view text) {
    const std::string folded = replaceSingleQuote(removeAllAccents(std::string(text)).value_or(""));
    ZKXSQLStatement statement{ZKXSearchStatements::kGlobalSearchSelect, {}};
    statement.sql += "name like ? ESCAPE '\\'";
    statement.arguments.emplace_back(containsPattern(folded));
    const auto words = splitWords(folded);
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "radio" || words[i] == " ") continue;
        // The text "jazz fm" gives the name test, "or" the test for "jazz", "and" the test for
        // "fm". SQL binds "and" tighter, so a station matches by its name or by having both words
        // in its search terms.
        statement.sql += i == 0 ? " or " : " and ";
        statement.sql += "search_terms like ? ESCAPE '\\'";
        statement.arguments.emplace_back(containsPattern(words[i]));
    }
    statement.sql += " ORDER BY ord LIMIT 50";
    return statement;
}

ZKXSQLStatement StringUtils::createFTSQueryToGlobalSearch(std::string_view text,
                                                          const std::string& currentCountryName) {
    const std::string plain = replaceSingleQuote(text);
    std::vector<std::string> taken;
    for (const auto& word : splitWords(plain)) {
        if (!word.empty() && !isStopWord(word)) taken.push_back(word);
    }
    // A text of stop words alone, such as "radio", is searched as it stands instead of leaving the
    // match expression empty.
    if (taken.empty()) taken.push_back(plain);
    std::string terms;
    for (std::size_t i = 0; i < taken.size(); ++i) {
        if (i > 0) terms += ' ';
        // For "Radio Jazz Paris" the words left are "Jazz" and "Paris", and the terms become
        // "Jazz" "Paris*" with the quotes included.
        terms += phraseToken(taken[i], i + 1 == taken.size());
    }
    return {std::string(ZKXSearchStatements::kFullTextSearch) + ";", {currentCountryName, terms}};
}
