/*
 * Stateless helpers for chart answers: a ready-made error, a text replacement on image addresses
 * and a stable sort by position.
 */
#include "services/ZKXChartSongs.h"

#include <algorithm>

#include "ZKXDataProvider/StringUtils.h"
#include "platform/Utils.h"

namespace ZKXChartSongs {

namespace {

// Entries that are not objects also get -1, so positions 3, missing, 1 sort as missing, 1, 3.
double positionOf(const nlohmann::json& entry) {
    if (!entry.is_object()) return -1;
    auto position = entry.find("position");
    return position != entry.end() && position->is_number() ? position->get<double>() : -1;
}

}  // namespace

platform::Error emptyChartError() {
    return Utils::errorWithDomain(kEmptyDataDomain, kEmptyDataCode, "No itunes Info");
}

std::string largeImageURL(const std::string& imageURL) {
    return StringUtils::replacingOccurrences(imageURL, "170x170", "400x400");
}

void sortByPosition(nlohmann::json& entries) {
    // A value that is not an array, such as null or an object, is left untouched.
    if (!entries.is_array()) return;
    std::stable_sort(entries.begin(), entries.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
        return positionOf(a) < positionOf(b);
    });
}

}  // namespace ZKXChartSongs
