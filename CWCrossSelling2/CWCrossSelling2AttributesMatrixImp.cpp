/*
 * Decides which attribute keys each kind of ping carries, from a matrix held in memory and
 * mirrored in a property list file. Stored, received and built-in matrices all pass through
 * apply(), which checks the shape, compares the id with the built-in one and only then replaces
 * identifier_ and attributes_. Lookups read attributes_ alone. The file is written after a
 * successful update and when an outdated matrix is replaced, not on an ordinary load.
 */
#include "CWCrossSelling2/CWCrossSelling2AttributesMatrixImp.h"

#include <cmath>

#include "CWCrossSelling2/CWCrossSelling2Files.h"
#include "platform/storage/PropertyListFile.h"

namespace {

// Keys listed as 0 are kept: the stored file carries them as the service defined them.
constexpr const char* kBuiltInMatrixText = R"({"mx":{"data":[{
"pi":{"ab":1,"pri":1,"a":1,"ai":1,"at":1,"c":1,"dm":1,"dp":1,"dt":1,"g":1,"i":1,"k":1,"l":1,"lc":1,"m":0,"mb":0,"mt":0,"oi":1,"ot":1,"ou":1,"p":1,"q":1,"s":1,"tk":0,"to":1,"ts":1,"u":1,"tt":0},
"ps":{"pri":1,"a":1,"ai":1,"at":1,"c":1,"dm":1,"dp":0,"dt":1,"g":1,"i":1,"k":1,"l":1,"lc":1,"m":0,"mb":0,"mt":0,"oi":0,"ot":0,"ou":0,"p":1,"q":0,"s":1,"tk":0,"to":0,"ts":1,"u":0,"tt":0},
"pu":{"ab":1,"a":1,"ai":1,"at":1,"c":1,"dm":1,"dp":0,"dt":1,"g":1,"i":1,"k":1,"l":1,"lc":1,"m":0,"mb":0,"mt":0,"oi":1,"ot":1,"ou":1,"p":1,"q":1,"s":1,"tk":1,"to":1,"ts":1,"u":1,"tt":0},
"pt":{"a":1,"ai":1,"at":1,"c":0,"dm":0,"dp":0,"dt":0,"g":1,"i":1,"k":1,"l":0,"lc":0,"m":1,"mb":1,"mt":1,"oi":0,"ot":0,"ou":0,"p":1,"q":0,"s":1,"tk":0,"to":0,"ts":1,"u":0,"tt":1},
"pk":{"a":1,"ai":0,"at":0,"c":0,"dm":0,"dp":0,"dt":0,"g":1,"i":1,"k":1,"l":0,"lc":0,"m":0,"mb":0,"mt":0,"oi":0,"ot":0,"ou":1,"p":1,"q":0,"s":1,"tk":1,"to":0,"ts":1,"u":0,"tt":0},
"pg":{"a":1,"ai":1,"at":1,"c":1,"dm":1,"dp":0,"dt":1,"g":1,"i":1,"k":1,"l":1,"lc":1,"m":0,"mb":0,"mt":0,"oi":0,"ot":0,"ou":0,"p":1,"q":0,"s":1,"tk":0,"to":0,"ts":1,"u":0,"tt":0,"gi":1}
}],"id":5}})";

// The whole-number value of a stored number or flag, as the matrix reads its entries; none for
// anything else.
std::optional<std::int64_t> integerValue(const nlohmann::json& value) {
    // Flags count as numbers, so an entry stored as true carries its key just as 1 does.
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_unsigned()) return static_cast<std::int64_t>(value.get<std::uint64_t>());
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // The bound lies just under the largest 64-bit value, about 9.22e18, since casting a
        // larger double is undefined. Fractions are cut off: 1.7 reads as 1.
        if (std::isfinite(number) && std::abs(number) < 9.2e18) return static_cast<std::int64_t>(number);
    }
    return std::nullopt;
}

}  // namespace

CWCrossSelling2AttributesMatrixImp::CWCrossSelling2AttributesMatrixImp() {
    // The class is final, so this virtual call in the constructor reaches the class's own
    // loadMatrix().
    loadMatrix();
}

nlohmann::json CWCrossSelling2AttributesMatrixImp::builtInMatrix() {
    return nlohmann::json::parse(kBuiltInMatrixText);
}

std::filesystem::path CWCrossSelling2AttributesMatrixImp::localStoragePath() {
    return CWCrossSelling2Files::folder();
}

std::filesystem::path CWCrossSelling2AttributesMatrixImp::localMatrixPath() {
    return CWCrossSelling2Files::file(CWCrossSelling2Files::kMatrix);
}

bool CWCrossSelling2AttributesMatrixImp::loadMatrix() {
    if (auto stored = platform::PropertyListFile::read(localMatrixPath());
        stored && apply(*stored, kMatrixKey))
        return true;
    // Reached when the file gives no usable matrix; the built-in one is then used in memory and
    // the file is left as it is.
    return apply(builtInMatrix(), kMatrixKey);
}

bool CWCrossSelling2AttributesMatrixImp::updateWithDictionary(const nlohmann::json& dictionary,
                                                              const std::string& mxKey) {
    // A dictionary without a matrix changes neither memory nor file.
    if (!apply(dictionary, mxKey)) return false;
    saveMatrix();
    return true;
}

// Both failing checks come before any member is assigned, so false leaves the current matrix in
// force.
bool CWCrossSelling2AttributesMatrixImp::apply(const nlohmann::json& dictionary, const std::string& mxKey) {
    if (!dictionary.is_object()) return false;
    auto matrix = dictionary.find(mxKey);
    if (matrix == dictionary.end() || !matrix->is_object()) return false;
    auto id = matrix->find("id");
    // A missing or unreadable id counts as 0 and is therefore older than the built-in matrix.
    const std::int64_t identifier = id == matrix->end() ? 0 : integerValue(*id).value_or(0);
    if (identifier < kBuiltInIdentifier) {
        // A matrix older than the library's gives way to the library's, for good.
        if (!apply(builtInMatrix(), kMatrixKey)) return false;
        saveMatrix();
        return true;
    }
    identifier_ = identifier;
    auto data = matrix->find("data");
    // Only the first element of "data" is read. A matrix with a valid id but no such element is
    // still accepted, with no attributes at all.
    const bool hasEntries =
        data != matrix->end() && data->is_array() && !data->empty() && data->front().is_object();
    attributes_ = hasEntries ? data->front() : nlohmann::json::object();
    return true;
}

void CWCrossSelling2AttributesMatrixImp::saveMatrix() const {
    // Writes the shape apply() reads back, with the entries wrapped again as the single element of
    // "data". Anything else the received matrix held is not kept.
    platform::PropertyListFile::write(
        localMatrixPath(),
        {{kMatrixKey, {{"id", identifier_}, {"data", nlohmann::json::array({attributes_})}}}});
}

std::vector<std::string> CWCrossSelling2AttributesMatrixImp::attributeKeysForPingType(
    const std::string& pingType, const nlohmann::json& baseAttributes) {
    // An empty matrix is given another chance from the file or the built-in text before the
    // lookup.
    if (attributes_.empty()) loadMatrix();
    std::vector<std::string> keys;
    auto entry = attributes_.find(pingType);
    // An unknown kind returns here, before "mx" could be added.
    if (entry == attributes_.end() || !entry->is_object()) return keys;
    for (const auto& [key, carried] : entry->items()) {
        // With the built-in matrix "pk" yields a, g, i, k, ou, p, s, tk and ts, in the sorted
        // order of the JSON object; keys listed as 0 are left out.
        if (integerValue(carried) == 1) keys.push_back(key);
    }
    // "mx" depends on the caller's base attributes, not on the kind's entry.
    if (baseAttributes.is_object() && baseAttributes.contains(kMatrixKey)) keys.push_back(kMatrixKey);
    return keys;
}
