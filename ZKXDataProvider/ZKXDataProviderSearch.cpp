#include "ZKXDataProvider/StringUtils.h"
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/ZKXSearchStatements.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"

namespace {

std::size_t codePoints(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text) count += (c & 0xC0) != 0x80;
    return count;
}

// The text as one phrase of the trigram index: a substring match, whatever
// the text holds (quotes doubled, no operators).
std::string trigramPhrase(const std::string& text) {
    std::string phrase = "\"";
    for (char c : text) {
        phrase += c;
        if (c == '"') phrase += '"';
    }
    return phrase + "\"";
}

}  // namespace

std::vector<std::shared_ptr<ENTRadio>> ZKXDataProvider::SQLSearchByTerms(const std::string& terms) {
    std::string text = replaceSingleQuote(removeAllAccents(terms).value_or(""));
    text = StringUtils::trimWhiteSpace(text);
    const std::string pattern = "%" + StringUtils::escapeLikePattern(text) + "%";
    auto& wrapper = ZKXDatabaseWrapper::sharedInstance();

    // A selective text (few names hold its trigrams) is looked for among the
    // trigram index's candidates; any other text by walking the stations in
    // ord order, which soon meets 50 names that hold a common text. Both
    // check the folded name with the same LIKE, so they find the same stations.
    auto search = [&]() -> ZKXDatabaseRows {
        auto walk = [&] {
            const auto version = wrapper.executeQueryWithFormat(ZKXSearchStatements::kSchemaVersionQuery, {});
            const bool storesFoldedNames =
                !version.empty() && ZKXRowValue::integer(version.front(), "user_version") >=
                                        ZKXSearchStatements::kFoldedNamesVersion;
            return wrapper.executeQueryWithFormat(storesFoldedNames
                                                      ? ZKXSearchStatements::kLocalSearch
                                                      : ZKXSearchStatements::kLocalSearchFoldingNames,
                                                  {pattern});
        };
        if (codePoints(text) < 3) return walk();
        auto found = wrapper.executeQueryWithFormat(ZKXSearchStatements::kLocalSearchCandidates,
                                                    {trigramPhrase(text)});
        const auto candidates =
            found.empty() ? std::nullopt : ZKXRowValue::integer(found.front(), "candidates");
        if (candidates == 0) return {};
        if (candidates && *candidates < ZKXSearchStatements::kLocalSearchCandidateLimit) {
            return wrapper.executeQueryWithFormat(
                ZKXSearchStatements::kLocalSearchAmongCandidates,
                {ZKXRowValue::text(found.front(), "ids").value_or("[]"), pattern});
        }
        return walk();
    };
    ZKXDatabaseRows rows;
    wrapper.inOneTrip([&] { rows = search(); });
    return radiosFromRows(rows);
}

std::optional<std::string> ZKXDataProvider::removeAllAccents(const std::optional<std::string>& text) {
    return StringUtils::removeAllAccents(text);
}

std::string ZKXDataProvider::replaceSingleQuote(const std::string& text) {
    return StringUtils::replaceSingleQuote(text);
}

std::vector<std::shared_ptr<ENTRadio>> ZKXDataProvider::FTSSearchRadios(
    const std::optional<std::string>& country, const std::optional<std::string>& terms) {
    auto rows = ZKXDatabaseWrapper::sharedInstance().executeQueryWithFormat(
        ZKXSearchStatements::kFullTextSearch, {country.value_or(""), terms.value_or("")});
    return radiosFromRows(rows);
}
