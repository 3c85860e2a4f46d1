/*
 * Builds a ping by picking the matrix's keys out of a larger attribute set, and converts pings to
 * and from their archived form, checking the shape on the way back.
 */
#include "CWCrossSelling2/CWCrossSelling2Ping.h"

#include <array>
#include <utility>

#include "CWCrossSelling2/CWCrossSelling2AttributesMatrix.h"

std::optional<std::string> CWCrossSelling2Ping::identifierFromType(int type) {
    static constexpr std::array<const char*, 6> kIdentifiers = {"pi", "ps", "pu", "pt", "pk", "pg"};
    // The check guards the array index: kind 4 reads index 3, "pt", while 0 and 7 give none.
    if (type < kInitial || type > kGoal) return std::nullopt;
    return kIdentifiers[static_cast<std::size_t>(type - kInitial)];
}

std::shared_ptr<CWCrossSelling2Ping> CWCrossSelling2Ping::pingFromType(
    int type, const nlohmann::json& baseAttributes, CWCrossSelling2AttributesMatrix& matrix,
    std::string cookies) {
    auto identifier = identifierFromType(type);
    if (!identifier) return nullptr;
    auto ping = std::make_shared<CWCrossSelling2Ping>();
    for (const auto& key : matrix.attributeKeysForPingType(*identifier, baseAttributes)) {
        // If the matrix lists "a" and "x" and the base holds only "a" = 5, the ping carries "a" =
        // 5 and "x" = null.
        auto value = baseAttributes.find(key);
        ping->attributes[key] = value == baseAttributes.end() ? nlohmann::json() : *value;
    }
    // Set after the loop, so it wins over a listed "p", and before the identifier is moved away.
    ping->attributes["p"] = *identifier;
    ping->identifier = std::move(*identifier);
    ping->cookies = std::move(cookies);
    ping->pingType = type;
    return ping;
}

platform::KeyedArchive::Object CWCrossSelling2Ping::archived() const {
    return {kClassName, {{"identifier", identifier}, {"attributes", attributes}}};
}

// Empty attributes are refused; a ping made by pingFromType has at least "p" and passes.
std::shared_ptr<CWCrossSelling2Ping> CWCrossSelling2Ping::fromArchived(
    const platform::KeyedArchive::Object& object) {
    if (object.className != kClassName) return nullptr;
    auto identifier = object.values.find("identifier");
    auto attributes = object.values.find("attributes");
    if (identifier == object.values.end() || !identifier->is_string() || attributes == object.values.end() ||
        !attributes->is_object() || attributes->empty()) {
        return nullptr;
    }
    auto ping = std::make_shared<CWCrossSelling2Ping>();
    ping->identifier = identifier->get<std::string>();
    ping->attributes = *attributes;
    return ping;
}
